/*
 * Builds the 256-entry CRC-32 table at compile time and shares it with a one-byte step; TextCrc
 * runs that step over each character, starting from kCrc32Start.
 */
#include "shared/crc32.h"

#include <cstddef>

namespace zvk {
namespace {

constexpr std::array<std::uint32_t, 256> BuildTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::size_t index = 0; index < table.size(); ++index) {
    auto value = static_cast<std::uint32_t>(index);
    for (int bit = 0; bit < 8; ++bit) {
      // One shift per bit: when a 1 drops off the low end, the reflected polynomial is folded back
      // in.
      value = (value & 1u) ? (value >> 1) ^ 0xEDB88320u : value >> 1;
    }
    table[index] = value;
  }
  return table;
}

constexpr std::array<std::uint32_t, 256> kTable = BuildTable();

}  // namespace

const std::array<std::uint32_t, 256>& Crc32Table() {
  return kTable;
}

std::uint32_t Crc32Update(std::uint32_t crc, std::uint8_t byte) {
  return kTable[(crc ^ byte) & 0xFFu] ^ (crc >> 8);
}

std::uint32_t TextCrc(std::string_view text) {
  std::uint32_t crc = kCrc32Start;
  for (char c : text) {
    crc = Crc32Update(crc, static_cast<std::uint8_t>(c));
  }
  return crc;
}

}  // namespace zvk
