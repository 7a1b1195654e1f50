// The common part of the lines that talk through file descriptors: output
// gathered into blocks, input read without blocking into a queue, hang-up
// (end of file, EIO, a reset connection) seen as the loss of the carrier.
// Each kind of line fills in how it sets up and restores its descriptors,
// what carrier and DTR mean for it, and how bytes are coded on the wire.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/cp437.h"
#include "platform/line.h"

namespace zvk::platform {

class DescriptorLine : public Line {
 public:
  // Output is written when this much has been gathered.
  static constexpr std::size_t kOutputBlock = 4096;
  // Received bytes not yet read by the door are held up to this many; beyond
  // it the line stops reading and the rest waits in the system (a flood from
  // the caller cannot grow the door).
  static constexpr std::size_t kInputLimit = 4096;
  // How long the line waits for the connection to take output before it
  // counts the caller as gone (a caller who stops reading).
  static constexpr Millis kOutputStallLimit = 60000;

  bool Open() final;
  void Close() final;
  void Transmit(std::string_view bytes) final;
  int Receive() final;
  LineStatus Status() final;
  void SetDtr(bool raised) final;
  void Flush() final;
  void Drain() final;
  void PurgeInput() final;
  void PurgeOutput() final;
  LineStatistics Statistics() const final { return statistics_; }

  bool InputReady() final;
  int PollDescriptor() const final;

  // The caller's terminal speaks UTF-8: the door's CP437 output is sent as
  // UTF-8 and what the caller types is read back as CP437.
  void SetCallerUtf8(bool utf8) { utf8_ = utf8; }

 protected:
  DescriptorLine(Clock& clock, int inputDescriptor, int outputDescriptor);
  // A final class calls Close() in its destructor, while its own parts exist.
  ~DescriptorLine() override = default;

  // Prepares the descriptors (raw mode, signal handling); false when the line
  // cannot be used.
  virtual bool Attach() = 0;
  // Restores what Attach changed.
  virtual void Detach() = 0;
  // Received bytes into the caller's bytes, and the door's bytes onto the wire.
  virtual void DecodeInput(std::span<const std::uint8_t> received, std::string& typed);
  virtual void EncodeOutput(std::string_view text, std::string& wire);
  virtual ssize_t WriteSome(const char* data, std::size_t length);
  // Carrier detect; by default the connection is up until it hangs up.
  virtual bool CarrierDetect() { return !hungUp_; }
  virtual void ChangeDtr(bool /*raised*/) {}
  // Returns when the written bytes have left the machine (a serial port's
  // transmit buffer).
  virtual void WaitUntilSent() {}
  // Discards what the system holds for the descriptors.
  virtual void DiscardSystemInput() {}
  virtual void DiscardSystemOutput() {}

  void SetDescriptors(int inputDescriptor, int outputDescriptor);
  int InputDescriptor() const { return input_; }
  int OutputDescriptor() const { return output_; }
  void MarkHungUp() { hungUp_ = true; }
  bool HungUp() const { return hungUp_; }

 private:
  // How long Receive waits between looks at a carrier it cannot poll.
  static constexpr Millis kReceiveRecheck = 1000;

  // What Receive waits for: a byte, or the hang-up that means none will come.
  class ByteOrHangUp;
  // What a blocked write waits for: room in the connection for output.
  class RoomForOutput;

  bool ReadAvailable();
  bool TakeReceived(int& byte);
  void WriteGathered();
  bool WaitWritable();

  Clock& clock_;
  int input_;
  int output_;
  bool open_ = false;
  bool hungUp_ = false;
  bool utf8_ = false;
  Utf8Decoder utf8Decoder_;
  std::string gathered_;
  // Received bytes; those before receivedPosition_ have been read.
  std::string received_;
  std::size_t receivedPosition_ = 0;
  LineStatistics statistics_;
};

}  // namespace zvk::platform
