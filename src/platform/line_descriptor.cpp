/*
 * Implements what every descriptor-based line shares: Transmit codes the door's bytes into
 * gathered_, which goes out in blocks, while Receive, Status and InputReady pull whatever the
 * input descriptor holds into received_ without blocking and hand it out one byte at a time. End
 * of file, a failed read or write, a SIGHUP, or output that stalls past kOutputStallLimit sets
 * hungUp_. After that nothing more is read or written, and the default carrier reads as lost. Most
 * calls do nothing until Open has succeeded, and Close writes what is gathered before it detaches.
 * Subclasses supply setup, wire coding, carrier, DTR and discarding through the virtual hooks.
 */
#include "platform/line_descriptor.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "platform/end_signals.h"

namespace zvk::platform {
namespace {

// Each read takes at most this many bytes, and fewer when less room is left below kInputLimit.
constexpr std::size_t kReadChunk = 4096;
// PurgeInput reads at most this many chunks, so a caller who never stops
// sending cannot hold it.
constexpr int kPurgeReads = 64;

bool WouldBlock(int error) {
  return error == EAGAIN || error == EWOULDBLOCK;
}

}  // namespace

// Receive's wait ends as soon as a byte is queued or the line has hung up. InputReady is asked
// first because its read is what can set hungUp_.
class DescriptorLine::ByteOrHangUp final : public InputSource {
 public:
  explicit ByteOrHangUp(DescriptorLine& line) : line_(line) {}
  bool InputReady() override { return line_.InputReady() || line_.hungUp_; }
  int PollDescriptor() const override { return line_.PollDescriptor(); }

 private:
  DescriptorLine& line_;
};

class DescriptorLine::RoomForOutput final : public InputSource {
 public:
  explicit RoomForOutput(int fd) : fd_(fd) {}
  // A zero-timeout poll for POLLOUT, so this source is ready when the output descriptor can take
  // bytes rather than when input arrives.
  bool InputReady() override {
    pollfd watched{fd_, POLLOUT, 0};
    return poll(&watched, 1, 0) > 0;
  }
  int PollDescriptor() const override { return fd_; }
  bool PollsForOutput() const override { return true; }

 private:
  int fd_;
};

DescriptorLine::DescriptorLine(Clock& clock, int inputDescriptor, int outputDescriptor)
    : clock_(clock), input_(inputDescriptor), output_(outputDescriptor) {}

bool DescriptorLine::Open() {
  // A second Open on an open line does not call Attach again; a fresh Open clears an earlier
  // hang-up.
  if (open_) {
    return true;
  }
  hungUp_ = false;
  open_ = Attach();
  return open_;
}

void DescriptorLine::Close() {
  if (!open_) {
    return;
  }
  // Gathered output is written while the descriptors are still set up, before Detach restores
  // them; unread input is dropped so a later Open starts empty.
  WriteGathered();
  Detach();
  open_ = false;
  received_.clear();
  receivedPosition_ = 0;
}

void DescriptorLine::Transmit(std::string_view bytes) {
  if (!open_ || hungUp_) {
    return;
  }
  // With UTF-8 on, the CP437 bytes become UTF-8 first, and the subclass's wire coding is applied
  // to that text.
  if (utf8_) {
    std::string text;
    AppendCp437AsUtf8(bytes, text);
    EncodeOutput(text, gathered_);
  } else {
    EncodeOutput(bytes, gathered_);
  }
  // For example, 4000 gathered bytes plus a 200-byte Transmit make 4200, and the whole block is
  // written now; smaller amounts wait for Flush, Drain, Close or Receive.
  if (gathered_.size() >= kOutputBlock) {
    WriteGathered();
  }
}

int DescriptorLine::Receive() {
  int byte = kNoCarrier;
  // Takes a queued byte first, then tries a read (and loops to take what it got), then checks the
  // carrier. Only when nothing came and the carrier holds does it wait, for up to kReceiveRecheck,
  // and look again.
  while (open_) {
    if (TakeReceived(byte)) {
      return byte;
    }
    if (ReadAvailable()) {
      continue;
    }
    if (!CarrierDetect()) {
      return kNoCarrier;
    }
    // Output is written before waiting, so the caller sees any prompt they are expected to answer.
    WriteGathered();
    ByteOrHangUp wake(*this);
    InputSource* source = &wake;
    clock_.WaitForInput({&source, 1}, kReceiveRecheck);
  }
  return kNoCarrier;
}

LineStatus DescriptorLine::Status() {
  if (!open_) {
    return {};
  }
  // Reads first, so dataWaiting counts bytes that arrived since the last call.
  ReadAvailable();
  return {receivedPosition_ < received_.size(), CarrierDetect()};
}

void DescriptorLine::SetDtr(bool raised) {
  if (open_) {
    ChangeDtr(raised);
  }
}

void DescriptorLine::Flush() {
  if (open_) {
    WriteGathered();
  }
}

void DescriptorLine::Drain() {
  if (!open_) {
    return;
  }
  WriteGathered();
  // On a hung-up line WriteGathered has dropped the block, so there is nothing to wait for.
  if (!hungUp_) {
    WaitUntilSent();
  }
}

void DescriptorLine::PurgeInput() {
  if (!open_) {
    return;
  }
  // The system's queue is emptied first. Then up to kPurgeReads reads discard what still arrives:
  // at most 64 × 4096 = 262144 bytes before it stops.
  DiscardSystemInput();
  for (int reads = 0; reads < kPurgeReads; ++reads) {
    received_.clear();
    receivedPosition_ = 0;
    if (!ReadAvailable()) {
      break;
    }
  }
  received_.clear();
  receivedPosition_ = 0;
}

void DescriptorLine::PurgeOutput() {
  // The gathered block is dropped even when the line is not open.
  gathered_.clear();
  if (open_) {
    DiscardSystemOutput();
  }
}

bool DescriptorLine::InputReady() {
  // Reads only when the queue is empty, so a queued byte answers without a system call.
  if (receivedPosition_ < received_.size()) {
    return true;
  }
  ReadAvailable();
  return receivedPosition_ < received_.size();
}

int DescriptorLine::PollDescriptor() const {
  // -1 after hang-up or Close, so a wait stops polling a descriptor that will give nothing more.
  return open_ && !hungUp_ ? input_ : -1;
}

void DescriptorLine::DecodeInput(std::span<const std::uint8_t> received, std::string& typed) {
  typed.append(reinterpret_cast<const char*>(received.data()), received.size());
}

void DescriptorLine::EncodeOutput(std::string_view text, std::string& wire) {
  wire.append(text);
}

// Written without blocking, so a caller who stops reading cannot hold the
// door in write(); the descriptor's own mode is put back at once, since
// programs the door starts share it.
ssize_t DescriptorLine::WriteSome(const char* data, std::size_t length) {
  const int flags = fcntl(output_, F_GETFL);
  const bool switched =
      flags >= 0 && (flags & O_NONBLOCK) == 0 && fcntl(output_, F_SETFL, flags | O_NONBLOCK) == 0;
  const ssize_t count = write(output_, data, length);
  // errno is saved across the restoring fcntl, so the caller sees write's own error.
  const int error = errno;
  if (switched) {
    fcntl(output_, F_SETFL, flags);
  }
  errno = error;
  return count;
}

void DescriptorLine::SetDescriptors(int inputDescriptor, int outputDescriptor) {
  input_ = inputDescriptor;
  output_ = outputDescriptor;
}

// Reads what has arrived, without blocking; true when something was read.
// A SIGHUP (the terminal or the BBS saying the caller is gone) is a hang-up.
bool DescriptorLine::ReadAvailable() {
  if (open_ && HangUpSignalled()) {
    hungUp_ = true;
  }
  const std::size_t unread = received_.size() - receivedPosition_;
  // Reading stops once kInputLimit unread bytes are held. With 4000 unread, the next read asks for
  // only 96 bytes.
  if (!open_ || hungUp_ || unread >= kInputLimit) {
    return false;
  }
  pollfd watched{input_, POLLIN, 0};
  if (poll(&watched, 1, 0) <= 0) {
    return false;
  }
  std::array<std::uint8_t, kReadChunk> chunk{};
  const ssize_t count = read(input_, chunk.data(), std::min(chunk.size(), kInputLimit - unread));
  if (count > 0) {
    // Bytes already taken are cut from the front only when new ones arrive, so received_ holds
    // just the unread part plus the new chunk.
    received_.erase(0, receivedPosition_);
    receivedPosition_ = 0;
    const std::span<const std::uint8_t> bytes{chunk.data(), static_cast<std::size_t>(count)};
    // With UTF-8 on, the subclass's decoding runs first, and its result is turned from UTF-8 into
    // CP437.
    if (utf8_) {
      std::string typed;
      DecodeInput(bytes, typed);
      utf8Decoder_.Decode(typed, received_);
    } else {
      DecodeInput(bytes, received_);
    }
    return true;
  }
  // A count of 0 is end of file. EINTR and would-block are not hang-ups; they only mean nothing
  // was read this time.
  if (count == 0 || (errno != EINTR && !WouldBlock(errno))) {
    hungUp_ = true;
  }
  return false;
}

bool DescriptorLine::TakeReceived(int& byte) {
  if (receivedPosition_ >= received_.size()) {
    return false;
  }
  byte = static_cast<std::uint8_t>(received_[receivedPosition_++]);
  return true;
}

// Writes the whole gathered block, waiting while the descriptor is full. On a
// line that has hung up the block is dropped: nobody is there to read it.
void DescriptorLine::WriteGathered() {
  std::size_t written = 0;
  while (written < gathered_.size() && !hungUp_) {
    const ssize_t count = WriteSome(gathered_.data() + written, gathered_.size() - written);
    ++statistics_.writeCalls;
    if (count > 0) {
      written += static_cast<std::size_t>(count);
      statistics_.bytesWritten += static_cast<std::uint64_t>(count);
    } else if (count < 0 && errno == EINTR) {
      continue;
    } else if (count < 0 && WouldBlock(errno)) {
      // Waits up to kOutputStallLimit (60 s) for room; a connection that takes nothing in that
      // time counts as the caller gone.
      if (!WaitWritable()) {
        hungUp_ = true;
      }
    } else {
      hungUp_ = true;
    }
  }
  // Cleared whether the block was written or dropped on hang-up.
  gathered_.clear();
}

// False when the connection took nothing for kOutputStallLimit, or failed.
bool DescriptorLine::WaitWritable() {
  RoomForOutput room(output_);
  InputSource* source = &room;
  if (!clock_.WaitForInput({&source, 1}, kOutputStallLimit)) {
    return false;
  }
  // Polled again because the wait can also end on an error or hang-up condition with no room,
  // which revents without POLLOUT shows.
  pollfd watched{output_, POLLOUT, 0};
  return poll(&watched, 1, 0) > 0 && (watched.revents & POLLOUT) != 0;
}

}  // namespace zvk::platform
