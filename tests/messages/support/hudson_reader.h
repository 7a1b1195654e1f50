// An independent reader of Hudson message bases, written from the published
// RemoteAccess / QuickBBS layout, for checking what the writer stored.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zvk::testing {

struct HudsonInfoCounts {
  std::uint16_t lowMsg = 0;
  std::uint16_t highMsg = 0;
  std::uint16_t totalMsgs = 0;
  std::array<std::uint16_t, 200> totalOnBoard{};  // [0] is board 1
};

struct HudsonStoredMessage {
  std::string rawHeader;  // the 187 bytes
  std::uint16_t msgNum = 0;
  std::uint16_t startBlock = 0;
  std::uint16_t numBlocks = 0;
  std::uint8_t msgAttr = 0;
  std::uint8_t netAttr = 0;
  std::uint8_t board = 0;
  std::string postTime;
  std::string postDate;
  std::string whoTo;
  std::string whoFrom;
  std::string subject;
  std::vector<std::uint8_t> blockLengths;
  std::string text;  // the blocks' characters joined
};

struct HudsonIndexEntry {
  std::uint16_t msgNum = 0;
  std::uint8_t board = 0;
};

struct HudsonBaseContents {
  HudsonInfoCounts info;
  std::vector<HudsonStoredMessage> messages;  // in MSGHDR.BBS order
  std::vector<HudsonIndexEntry> index;
  std::vector<std::string> toIndex;  // names of MSGTOIDX.BBS
  std::size_t textBlocks = 0;
  std::string rawText;  // all of MSGTXT.BBS
};

// Reads the base in directory (file names in any case); throws when a file is missing.
HudsonBaseContents ReadHudsonBase(const std::string& directory);
// The inconsistencies found: index and headers disagreeing, text outside
// MSGTXT.BBS or shared by two messages, counters that do not match the headers.
std::vector<std::string> CheckHudsonBase(const HudsonBaseContents& base);

}  // namespace zvk::testing
