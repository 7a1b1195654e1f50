// What a caller's telnet client sends: decoded in two pieces split anywhere it
// must give the same bytes as in one, and any text escaped for the wire must
// decode back to itself (Enter sent as CR LF or CR NUL reading as CR).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/telnet.h"

namespace {

std::string Decode(zvk::platform::TelnetDecoder& decoder, const std::string& wire) {
  std::string typed;
  decoder.Decode({reinterpret_cast<const std::uint8_t*>(wire.data()), wire.size()}, typed);
  return typed;
}

std::string WithoutEnterPairs(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    out.push_back(text[i]);
    if (text[i] == '\r' && i + 1 < text.size() && (text[i + 1] == '\n' || text[i + 1] == '\0')) {
      ++i;
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string wire(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = size == 0 ? 0 : data[0] % (size + 1);

  zvk::platform::TelnetDecoder whole;
  const std::string once = Decode(whole, wire);
  zvk::platform::TelnetDecoder split;
  std::string twice = Decode(split, wire.substr(0, cut));
  twice += Decode(split, wire.substr(cut));
  if (once != twice) {
    std::abort();
  }

  std::string escaped;
  zvk::platform::AppendTelnetEscaped(wire, escaped);
  zvk::platform::TelnetDecoder back;
  if (Decode(back, escaped) != WithoutEnterPairs(wire)) {
    std::abort();
  }
  return 0;
}
