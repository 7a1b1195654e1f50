// The caller on a terminal-like descriptor: the program's standard input and
// output (a tty, a pty, a pipe or a socketpair a BBS set up), or a serial
// device opened by name. A terminal is put in raw mode for as long as the line
// is open; a serial port with modem-control lines gives DTR and carrier detect.
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <optional>
#include <utility>

#include "platform/line_descriptor.h"
#include "platform/modem_words.h"
#include "platform/same_file.h"

namespace zvk::platform {
namespace {

// Raw mode on one terminal descriptor, undone by Restore (and destruction).
class RawTerminal {
 public:
  RawTerminal() = default;
  RawTerminal(const RawTerminal&) = delete;
  RawTerminal& operator=(const RawTerminal&) = delete;
  ~RawTerminal() { Restore(); }

  // Sets raw mode when fd is a terminal; a port with modem lines also ignores
  // the carrier in the driver (so the port stays usable for dialling after the
  // caller has gone) and keeps DTR up when closed.
  void Enter(int fd, bool modemLines) {
    termios settings{};
    if (!isatty(fd) || tcgetattr(fd, &settings) != 0) {
      return;
    }
    saved_ = settings;
    fd_ = fd;
    cfmakeraw(&settings);  // leaves the speed alone
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    if (modemLines) {
      settings.c_cflag |= CLOCAL;
      settings.c_cflag &= ~static_cast<tcflag_t>(HUPCL);
    }
    if (tcsetattr(fd, TCSANOW, &settings) != 0) {
      saved_.reset();
    }
  }

  void Restore() {
    if (saved_) {
      tcsetattr(fd_, TCSANOW, &*saved_);
      saved_.reset();
    }
  }

  bool Active() const { return saved_.has_value(); }

 private:
  int fd_ = -1;
  std::optional<termios> saved_;
};

void IgnoreSignal(int /*signal*/) {}

// While the line is open a hang-up of the terminal (SIGHUP) and a write to a
// closed pipe (SIGPIPE) must not end the program: they show as the carrier
// going away. A handler, not SIG_IGN, so programs started meanwhile get the
// default actions back. A SIGHUP handler the program installed itself (the
// door's end signals) is left in place.
class HangUpSignals {
 public:
  HangUpSignals() = default;
  HangUpSignals(const HangUpSignals&) = delete;
  HangUpSignals& operator=(const HangUpSignals&) = delete;
  ~HangUpSignals() { Restore(); }

  void Install() {
    if (installed_) {
      return;
    }
    struct sigaction action {};
    action.sa_handler = IgnoreSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGHUP, nullptr, &savedHangUp_);
    if (savedHangUp_.sa_handler == SIG_DFL) {
      sigaction(SIGHUP, &action, nullptr);
    }
    sigaction(SIGPIPE, &action, &savedPipe_);
    installed_ = true;
  }

  void Restore() {
    if (installed_) {
      sigaction(SIGHUP, &savedHangUp_, nullptr);
      sigaction(SIGPIPE, &savedPipe_, nullptr);
      installed_ = false;
    }
  }

 private:
  bool installed_ = false;
  struct sigaction savedHangUp_ {};
  struct sigaction savedPipe_ {};
};

bool HasModemLines(int fd) {
  int lines = 0;
  return isatty(fd) && ioctl(fd, TIOCMGET, &lines) == 0;
}

bool Valid(int fd) {
  return fd >= 0 && fcntl(fd, F_GETFD) >= 0;
}

class TerminalLine final : public DescriptorLine {
 public:
  // The caller on descriptors the program was given.
  TerminalLine(Clock& clock, int inputDescriptor, int outputDescriptor)
      : DescriptorLine(clock, inputDescriptor, outputDescriptor) {}
  // The caller on a serial device the line opens itself.
  TerminalLine(Clock& clock, std::string devicePath, bool namedModem)
      : DescriptorLine(clock, -1, -1),
        devicePath_(std::move(devicePath)),
        namedModem_(namedModem) {}

  // Known once the line is open: the device's modem-control lines are probed
  // then.
  bool HasModem() const override { return namedModem_ || modemLines_; }

  ~TerminalLine() override { Close(); }

 private:
  bool Attach() override {
    if (!devicePath_.empty() && !OpenDevice()) {
      return false;
    }
    const int input = InputDescriptor();
    const int output = OutputDescriptor();
    if (!Valid(input) || !Valid(output)) {
      CloseDevice();
      return false;
    }
    modemLines_ = HasModemLines(input);
    followsWords_ = namedModem_ && !modemLines_;
    words_ = {};
    inputMode_.Enter(input, modemLines_);
    if (output != input && !SameFile(input, output)) {
      outputMode_.Enter(output, HasModemLines(output));
    }
    signals_.Install();
    return true;
  }

  void Detach() override {
    inputMode_.Restore();
    outputMode_.Restore();
    signals_.Restore();
    CloseDevice();
  }

  bool CarrierDetect() override {
    if (HungUp()) {
      return false;
    }
    int lines = 0;
    if (modemLines_ && ioctl(InputDescriptor(), TIOCMGET, &lines) == 0) {
      return (lines & TIOCM_CD) != 0;
    }
    return !followsWords_ || words_.Carrier();
  }

  void DecodeInput(std::span<const std::uint8_t> received, std::string& typed) override {
    DescriptorLine::DecodeInput(received, typed);
    if (followsWords_) {
      words_.FromModem({reinterpret_cast<const char*>(received.data()), received.size()});
    }
  }

  void EncodeOutput(std::string_view text, std::string& wire) override {
    DescriptorLine::EncodeOutput(text, wire);
    if (followsWords_) {
      words_.ToModem(text);
    }
  }

  void ChangeDtr(bool raised) override {
    if (modemLines_) {
      int dtr = TIOCM_DTR;
      ioctl(InputDescriptor(), raised ? TIOCMBIS : TIOCMBIC, &dtr);
    }
  }

  void WaitUntilSent() override {
    if (modemLines_) {
      tcdrain(OutputDescriptor());
    }
  }

  void DiscardSystemInput() override {
    if (isatty(InputDescriptor())) {
      tcflush(InputDescriptor(), TCIFLUSH);
    }
  }

  void DiscardSystemOutput() override {
    if (isatty(OutputDescriptor())) {
      tcflush(OutputDescriptor(), TCOFLUSH);
    }
  }

  // Opened without waiting for carrier detect; the descriptor stays
  // inheritable so a program started with the line can be handed it.
  bool OpenDevice() {
    const int fd = open(devicePath_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
      return false;
    }
    if (!isatty(fd)) {
      close(fd);
      return false;
    }
    SetDescriptors(fd, fd);
    return true;
  }

  void CloseDevice() {
    if (!devicePath_.empty() && InputDescriptor() >= 0) {
      close(InputDescriptor());
      SetDescriptors(-1, -1);
    }
  }

  std::string devicePath_;
  bool namedModem_ = false;
  bool modemLines_ = false;
  // A named modem without a readable carrier line: carrier from its words.
  bool followsWords_ = false;
  ModemWords words_;
  RawTerminal inputMode_;
  RawTerminal outputMode_;
  HangUpSignals signals_;
};

}  // namespace

std::unique_ptr<Line> MakeStdioLine(Clock& clock, int inputDescriptor, int outputDescriptor) {
  return std::make_unique<TerminalLine>(clock, inputDescriptor, outputDescriptor);
}

std::unique_ptr<Line> MakeSerialLine(Clock& clock, std::string devicePath, bool namedModem) {
  return std::make_unique<TerminalLine>(clock, std::move(devicePath), namedModem);
}

}  // namespace zvk::platform
