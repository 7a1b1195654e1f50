// The telnet layer of a socket line: what the caller's client sends is freed
// of protocol commands, what the door sends has its 0FFh bytes escaped.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zvk::platform {

// Turns a telnet byte stream into the bytes the caller typed. Option
// negotiations (IAC WILL/WONT/DO/DONT x), subnegotiations (IAC SB ... IAC SE)
// and the other two-byte commands are dropped; IAC IAC is a 0FFh byte; CR NUL
// and CR LF (the client's ways of sending the Enter key) are a single CR. The
// state carries over between calls, so a command split across reads is still
// recognised.
class TelnetDecoder {
 public:
  void Decode(std::span<const std::uint8_t> received, std::string& typed);

 private:
  enum class State { kData, kAfterCr, kCommand, kOption, kSubnegotiation, kSubnegotiationIac };
  void Step(std::uint8_t byte, std::string& typed);

  State state_ = State::kData;
};

// Appends text to out with every 0FFh doubled.
void AppendTelnetEscaped(std::string_view text, std::string& out);

}  // namespace zvk::platform
