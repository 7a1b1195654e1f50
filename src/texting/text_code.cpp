/*
 * Makes the digit codes sent by text and compares a typed code with one. A 32-bit draw, read
 * big-endian from the random bytes, is kept only below kUsableDraws. Its remainder modulo
 * kCodeRange is then written as zero-padded digits, so 4271 becomes "004271".
 */
#include "texting/text_code.h"

#include <sys/random.h>

#include <cerrno>

namespace zvk::texting {
namespace {

constexpr std::uint64_t kCodeRange = 1'000'000;  // 10^kTextCodeDigits
// The draws below this are used; it is the largest multiple of kCodeRange a
// 32-bit draw can reach, so each code has the same number of draws.
constexpr std::uint64_t kUsableDraws = (std::uint64_t{1} << 32) / kCodeRange * kCodeRange;

std::optional<std::uint32_t> Draw(const RandomBytes& random) {
  std::uint8_t bytes[4] = {};
  if (!random(bytes)) {
    return std::nullopt;
  }
  return static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
         static_cast<std::uint32_t>(bytes[2]) << 8 | static_cast<std::uint32_t>(bytes[3]);
}

}  // namespace

bool KernelRandomBytes(std::span<std::uint8_t> bytes) {
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    // getrandom may fill fewer bytes than asked or be interrupted, so it is called until the span
    // is full.
    const ssize_t got = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    filled += static_cast<std::size_t>(got);
  }
  return true;
}

std::optional<std::string> MakeTextCode(const RandomBytes& random) {
  for (;;) {
    const std::optional<std::uint32_t> draw = Draw(random);
    if (!draw) {
      return std::nullopt;
    }
    if (*draw >= kUsableDraws) {
      continue;
    }
    std::string code(kTextCodeDigits, '0');
    std::uint32_t value = *draw % kCodeRange;
    for (std::size_t at = kTextCodeDigits; at-- > 0; value /= 10) {
      code[at] = static_cast<char>('0' + value % 10);
    }
    return code;
  }
}

bool SameTextCode(std::string_view code, std::string_view typed) {
  // Every byte of code is compared without stopping early, so the time taken does not depend on
  // where a typed code differs; a length difference alone sets a bit.
  unsigned difference = code.size() == typed.size() ? 0u : 1u;
  for (std::size_t i = 0; i < code.size(); ++i) {
    const char other = i < typed.size() ? typed[i] : '\0';
    difference |= static_cast<unsigned char>(code[i] ^ other);
  }
  return difference == 0;
}

}  // namespace zvk::texting
