// The one-time code: six digits, every code equally likely, compared whole.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <set>
#include <string>

#include "texting/text_code.h"

namespace zvk::texting {
namespace {

// A random source that hands out the given 32-bit draws, high byte first;
// false once they are used up.
RandomBytes Draws(std::deque<std::uint32_t> draws) {
  return [draws](std::span<std::uint8_t> bytes) mutable {
    if (draws.empty() || bytes.size() != 4) {
      return false;
    }
    const std::uint32_t draw = draws.front();
    draws.pop_front();
    for (std::size_t i = 0; i < 4; ++i) {
      bytes[i] = static_cast<std::uint8_t>(draw >> (24 - 8 * i));
    }
    return true;
  };
}

// 2^32 is not a multiple of 10^6: the draws from 4,294,000,000 on would make
// the codes up to 967295 come up once more often than the rest, so they are
// drawn again.
TEST(TextCodeTest, DrawsPastTheLastWholeRangeAreDrawnAgain) {
  const struct {
    std::deque<std::uint32_t> draws;
    std::optional<std::string> code;
  } cases[] = {
      {{0}, "000000"},
      {{1234}, "001234"},
      {{4'293'999'999}, "999999"},
      {{4'294'000'000, 7}, "000007"},
      {{0xFFFF'FFFF, 4'294'000'000, 999'999'999}, "999999"},
      {{4'294'967'295}, std::nullopt},  // rejected, and the source then fails
      {{}, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MakeTextCode(Draws(c.draws)), c.code) << (c.code ? *c.code : "none");
  }
}

TEST(TextCodeTest, TheKernelSourceGivesSixDigitsThatVaryInEveryPlace) {
  std::set<char> seen[kTextCodeDigits];
  for (int i = 0; i < 2000; ++i) {
    const std::optional<std::string> code = MakeTextCode();
    ASSERT_TRUE(code);
    ASSERT_EQ(code->size(), kTextCodeDigits);
    for (std::size_t at = 0; at < kTextCodeDigits; ++at) {
      ASSERT_TRUE((*code)[at] >= '0' && (*code)[at] <= '9') << *code;
      seen[at].insert((*code)[at]);
    }
  }
  for (const std::set<char>& digits : seen) {
    EXPECT_EQ(digits.size(), 10u);
  }
}

TEST(TextCodeTest, OnlyTheWholeCodeIsTheCode) {
  const struct {
    std::string_view typed;
    bool same;
  } cases[] = {
      {"042917", true},   {"042918", false}, {"142917", false}, {"04291", false},
      {"0429170", false}, {"", false},       {"42917", false},  {"042 17", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SameTextCode("042917", c.typed), c.same) << c.typed;
  }
}

}  // namespace
}  // namespace zvk::texting
