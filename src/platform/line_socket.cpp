// The caller on a socket the BBS handed over (the DOOR32 way): the connection
// is telnet, carrier is the connection being open, and lowering DTR drops it.
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include "platform/line_descriptor.h"
#include "platform/telnet.h"

namespace zvk::platform {
namespace {

class SocketLine final : public DescriptorLine {
 public:
  SocketLine(Clock& clock, int descriptor) : DescriptorLine(clock, descriptor, descriptor) {}
  ~SocketLine() override { Close(); }

 private:
  // The descriptor must be a connected stream socket. Small blocks go out at
  // once (no Nagle delay): the line gathers its output itself.
  bool Attach() override {
    const int fd = InputDescriptor();
    int type = 0;
    socklen_t length = sizeof type;
    if (fd < 0 || getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_STREAM) {
      return false;
    }
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);  // fails harmlessly on non-TCP
    return true;
  }

  // The descriptor stays open: it is the BBS's.
  void Detach() override {}

  void DecodeInput(std::span<const std::uint8_t> received, std::string& typed) override {
    telnet_.Decode(received, typed);
  }

  void EncodeOutput(std::string_view text, std::string& wire) override {
    AppendTelnetEscaped(text, wire);
  }

  ssize_t WriteSome(const char* data, std::size_t length) override {
    return send(OutputDescriptor(), data, length, MSG_NOSIGNAL | MSG_DONTWAIT);
  }

  void ChangeDtr(bool raised) override {
    if (!raised && !HungUp()) {
      shutdown(OutputDescriptor(), SHUT_RDWR);
      MarkHungUp();
    }
  }

  TelnetDecoder telnet_;
};

}  // namespace

std::unique_ptr<Line> MakeSocketLine(Clock& clock, int descriptor) {
  return std::make_unique<SocketLine>(clock, descriptor);
}

}  // namespace zvk::platform
