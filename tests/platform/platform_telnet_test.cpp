/*
 * Tests for TelnetDecoder, which removes Telnet commands from received bytes and keeps only what
 * the caller typed, and for AppendTelnetEscaped. The decoder must carry its state across Decode
 * calls, because a command may arrive split over two reads.
 */
#include "platform/telnet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zvk::platform {
namespace {

using namespace std::string_literals;

std::string Decode(TelnetDecoder& decoder, const std::string& wire) {
  std::string typed;
  // The string's bytes are handed over as unsigned bytes, and the decoded text is appended to the
  // output.
  decoder.Decode({reinterpret_cast<const std::uint8_t*>(wire.data()), wire.size()}, typed);
  return typed;
}

struct DecodeCase {
  const char* name;
  std::string wire;
  std::string typed;
};

TEST(TelnetDecoder, StripsCommandsAndKeepsTheCallersBytes) {
  // IAC with WILL, WONT, DO or DONT drops its option byte too. A subnegotiation is dropped up to
  // IAC SE, doubled 0xFF inside it included. IAC IAC gives one 0xFF. CR NUL and CR LF become CR,
  // while a lone LF and a NUL stay. A command between CR and LF keeps the LF.
  const std::vector<DecodeCase> cases = {
      {"plain text", "Hello", "Hello"},
      {"negotiations",
       "a\xFF\xFB\x01"
       "b\xFF\xFC\x03"
       "c\xFF\xFD\x18"
       "d\xFF\xFE\x1F"
       "e",
       "abcde"},
      {"subnegotiation", "x\xFF\xFA\x18\x00VT100\xFF\xF0y"s, "xy"},
      {"0FFh inside a subnegotiation", "x\xFF\xFA\x18\xFF\xFF\x01\xFF\xF0y", "xy"},
      {"other commands",
       "a\xFF\xF1"
       "b\xFF\xF4"
       "c\xFF\xF6",
       "abc"},
      {"escaped 0FFh",
       "\xFF\xFF"
       "a\xFF\xFF",
       "\xFF"
       "a\xFF"},
      {"CR NUL", std::string("a\r\0b", 4), "a\rb"},
      {"CR LF", "a\r\nb", "a\rb"},
      {"lone CR", "a\rb", "a\rb"},
      {"CR CR LF", "\r\r\n", "\r\r"},
      {"lone LF", "a\nb", "a\nb"},
      {"CR then a command", "\r\xFF\xFB\x01\n", "\r\n"},
      {"NUL on its own", std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const DecodeCase& c : cases) {
    TelnetDecoder decoder;
    EXPECT_EQ(Decode(decoder, c.wire), c.typed) << c.name;
  }
}

TEST(TelnetDecoder, CommandsSplitAcrossReadsAreStillRemoved) {
  const std::string wire =
      "a\xFF\xFA\x18\x00VT100\xFF\xF0"
      "b\xFF\xFB\x01"
      "c\r\nd\xFF\xFF"
      "e"s;
  // Every split point, from 0 to the full length, cuts each command, the CR LF and the doubled
  // 0xFF at every byte.
  for (std::size_t cut = 0; cut <= wire.size(); ++cut) {
    TelnetDecoder decoder;
    std::string typed = Decode(decoder, wire.substr(0, cut));
    typed += Decode(decoder, wire.substr(cut));
    EXPECT_EQ(typed,
              "ab"
              "c\rd\xFF"
              "e")
        << "cut at " << cut;
  }
}

TEST(TelnetEscape, DoublesEvery0FFh) {
  std::string out = "x";
  AppendTelnetEscaped(
      "a\xFF\xFF"
      "b",
      out);
  EXPECT_EQ(out,
            "xa\xFF\xFF\xFF\xFF"
            "b");
}

}  // namespace
}  // namespace zvk::platform
