/*
 * Removes telnet commands one byte at a time in Step. The parser state lives in state_, so Decode
 * can be fed arbitrary chunks. Outgoing text only has its 0FFh bytes doubled.
 */
#include "platform/telnet.h"

namespace zvk::platform {
namespace {

constexpr std::uint8_t kIac = 0xFF;
constexpr std::uint8_t kDont = 0xFE;
constexpr std::uint8_t kWill = 0xFB;
constexpr std::uint8_t kSb = 0xFA;
constexpr std::uint8_t kSe = 0xF0;
constexpr std::uint8_t kCr = '\r';

}  // namespace

void TelnetDecoder::Decode(std::span<const std::uint8_t> received, std::string& typed) {
  for (const std::uint8_t byte : received) {
    Step(byte, typed);
  }
}

void TelnetDecoder::Step(std::uint8_t byte, std::string& typed) {
  switch (state_) {
    // The CR itself was already passed on. A following NUL or LF is swallowed, and any other byte
    // is handled as data. Example: CR LF 'a' gives CR 'a'.
    case State::kAfterCr:
      state_ = State::kData;
      if (byte == 0 || byte == '\n') {
        return;
      }
      [[fallthrough]];
    case State::kData:
      if (byte == kIac) {
        state_ = State::kCommand;
      } else {
        typed.push_back(static_cast<char>(byte));
        if (byte == kCr) {
          state_ = State::kAfterCr;
        }
      }
      return;
    case State::kCommand:
      if (byte == kIac) {
        typed.push_back(static_cast<char>(kIac));
        state_ = State::kData;
      } else if (byte >= kWill && byte <= kDont) {
        state_ = State::kOption;
      } else if (byte == kSb) {
        state_ = State::kSubnegotiation;
      } else {
        state_ = State::kData;
      }
      return;
    case State::kOption:
      state_ = State::kData;
      return;
    case State::kSubnegotiation:
      if (byte == kIac) {
        state_ = State::kSubnegotiationIac;
      }
      return;
    case State::kSubnegotiationIac:
      // Only IAC SE ends a subnegotiation; IAC followed by any other byte goes back to skipping.
      state_ = byte == kSe ? State::kData : State::kSubnegotiation;
      return;
  }
}

void AppendTelnetEscaped(std::string_view text, std::string& out) {
  for (const char c : text) {
    out.push_back(c);
    if (static_cast<std::uint8_t>(c) == kIac) {
      out.push_back(c);
    }
  }
}

}  // namespace zvk::platform
