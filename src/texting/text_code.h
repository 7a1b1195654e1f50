// The one-time code a caller receives by text message: six decimal digits
// drawn uniformly from the kernel's random source, and the comparison of what
// the caller typed with it, which takes the same time wherever they differ.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zvk::texting {

inline constexpr std::size_t kTextCodeDigits = 6;

// Fills the bytes with random ones; false when the source failed.
using RandomBytes = std::function<bool(std::span<std::uint8_t>)>;

// The kernel's random source (getrandom), retried when a signal interrupts it.
bool KernelRandomBytes(std::span<std::uint8_t> bytes);

// A new code, leading zeros kept; nothing when the random source failed.
// Every code is equally likely: a drawn number at or above the largest
// multiple of 10^6 that 32 bits hold is thrown away and drawn again, so that
// no code comes up more often than another.
std::optional<std::string> MakeTextCode(const RandomBytes& random = KernelRandomBytes);

// True when typed is the code. Every digit of the code is looked at whatever
// the others gave, so the time taken says nothing about how much was right.
bool SameTextCode(std::string_view code, std::string_view typed);

}  // namespace zvk::texting
