// The reflected CRC-32 of IEEE 802.3 and zlib (polynomial EDB88320h), as the
// BBS formats use it: started at FFFFFFFFh and, unlike zlib, not complemented
// at the end. The step and the table are shared with the message bases' name
// checksum.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace zvk {

inline constexpr std::uint32_t kCrc32Start = 0xFFFFFFFFu;

// The 256-entry table, computed at compile time.
const std::array<std::uint32_t, 256>& Crc32Table();

// One step: crc := table[(crc xor byte) and FFh] xor (crc shr 8).
std::uint32_t Crc32Update(std::uint32_t crc, std::uint8_t byte);

// The checksum of the text's bytes from FFFFFFFFh, not complemented; an empty
// text gives FFFFFFFFh. Letter case counts: callers upper-case first where a
// password or name must match without regard to case.
std::uint32_t TextCrc(std::string_view text);

}  // namespace zvk
