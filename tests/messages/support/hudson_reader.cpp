/*
 * Loads a Hudson message base from its five files into HudsonBaseContents and checks it for
 * consistency. ReadHudsonBase decodes the fixed-size records of MSGINFO, MSGHDR, MSGIDX and
 * MSGTOIDX and joins each header's text blocks from MSGTXT. CheckHudsonBase then compares the
 * headers with both index lists record by record, tracks which message claims each text block, and
 * recounts the totals kept in MSGINFO. Reading only throws for a missing file or a short MSGINFO,
 * so other damage loads and shows up as problem texts.
 */
#include "messages/support/hudson_reader.h"

#include <map>
#include <stdexcept>

#include "messages/support/base_files.h"

namespace zvk::testing {
namespace {

// Reads a base file matched without regard to case, and throws when it is absent.
std::string Need(const std::string& directory, const std::string& name) {
  auto bytes = ReadFileIgnoringCase(directory, name);
  if (!bytes) {
    throw std::runtime_error(name + " is missing");
  }
  return *bytes;
}

HudsonStoredMessage ParseHeader(const std::string& raw, const std::string& text) {
  HudsonStoredMessage message;
  message.rawHeader = raw;
  message.msgNum = Le16(raw, 0);
  message.startBlock = Le16(raw, 8);
  message.numBlocks = Le16(raw, 10);
  message.msgAttr = static_cast<std::uint8_t>(raw[24]);
  message.netAttr = static_cast<std::uint8_t>(raw[25]);
  message.board = static_cast<std::uint8_t>(raw[26]);
  // Each Pascal field takes a length byte plus its capacity, so the fields lie back to back. The
  // time at 27 takes 6 bytes and the date at 33 takes 9. The names at 42 and 78 take 36 each, and
  // the subject at 114 takes 73, ending at 187.
  message.postTime = PascalString(raw, 27, 5);
  message.postDate = PascalString(raw, 33, 8);
  message.whoTo = PascalString(raw, 42, 35);
  message.whoFrom = PascalString(raw, 78, 35);
  message.subject = PascalString(raw, 114, 72);
  // Each text block is 256 bytes: a length byte, then up to 255 characters. A start block of 3
  // with 2 blocks reads bytes 768–1279. A block that would run past the end of MSGTXT stops the
  // joining, leaving the text short.
  for (std::size_t block = message.startBlock;
       block < static_cast<std::size_t>(message.startBlock) + message.numBlocks; ++block) {
    if ((block + 1) * 256 > text.size()) {
      break;
    }
    const auto length = static_cast<std::uint8_t>(text[block * 256]);
    message.blockLengths.push_back(length);
    message.text += text.substr(block * 256 + 1, length);
  }
  return message;
}

}  // namespace

HudsonBaseContents ReadHudsonBase(const std::string& directory) {
  HudsonBaseContents base;
  const std::string info = Need(directory, "msginfo.bbs");
  // Three counters plus 200 board counters, at 2 bytes each, make 406 bytes.
  if (info.size() < 406) {
    throw std::runtime_error("MSGINFO.BBS is too short");
  }
  base.info.lowMsg = Le16(info, 0);
  base.info.highMsg = Le16(info, 2);
  base.info.totalMsgs = Le16(info, 4);
  for (std::size_t board = 0; board < 200; ++board) {
    base.info.totalOnBoard[board] = Le16(info, 6 + 2 * board);
  }
  base.rawText = Need(directory, "msgtxt.bbs");
  // A trailing partial block is not counted.
  base.textBlocks = base.rawText.size() / 256;
  const std::string headers = Need(directory, "msghdr.bbs");
  // Records are 187 bytes in MSGHDR, 3 bytes (number, board) in MSGIDX and 36 bytes (a
  // 35-character Pascal name) in MSGTOIDX. A partial record at the end of any of these files is
  // ignored.
  for (std::size_t at = 0; at + 187 <= headers.size(); at += 187) {
    base.messages.push_back(ParseHeader(headers.substr(at, 187), base.rawText));
  }
  const std::string index = Need(directory, "msgidx.bbs");
  for (std::size_t at = 0; at + 3 <= index.size(); at += 3) {
    base.index.push_back({Le16(index, at), static_cast<std::uint8_t>(index[at + 2])});
  }
  const std::string toIndex = Need(directory, "msgtoidx.bbs");
  for (std::size_t at = 0; at + 36 <= toIndex.size(); at += 36) {
    base.toIndex.push_back(PascalString(toIndex, at, 35));
  }
  return base;
}

std::vector<std::string> CheckHudsonBase(const HudsonBaseContents& base) {
  std::vector<std::string> problems;
  auto problem = [&](const std::string& text) { problems.push_back(text); };
  if (base.index.size() != base.messages.size() || base.toIndex.size() != base.messages.size()) {
    problem("record counts differ: " + std::to_string(base.messages.size()) + " headers, " +
            std::to_string(base.index.size()) + " index, " + std::to_string(base.toIndex.size()) +
            " to-index");
  }
  // owner[block] holds the index of the header that first claimed the block, or -1 if none has. A
  // second claimant is reported as sharing it.
  std::vector<int> owner(base.textBlocks, -1);
  std::map<int, int> perBoard;
  int active = 0;
  std::uint16_t highest = 0;
  for (std::size_t i = 0; i < base.messages.size(); ++i) {
    const auto& message = base.messages[i];
    const std::string which = "message " + std::to_string(message.msgNum);
    // Records beyond the shorter list are not compared, since the count mismatch above already
    // reports them.
    if (i < base.index.size() &&
        (base.index[i].msgNum != message.msgNum || base.index[i].board != message.board)) {
      problem(which + ": index record disagrees");
    }
    if (i < base.toIndex.size() && base.toIndex[i] != message.whoTo) {
      problem(which + ": to-index name disagrees");
    }
    if (i > 0 && message.msgNum <= base.messages[i - 1].msgNum) {
      problem(which + ": numbers not rising");
    }
    if (message.numBlocks == 0 ||
        static_cast<std::size_t>(message.startBlock) + message.numBlocks > base.textBlocks) {
      problem(which + ": text blocks outside MSGTXT.BBS");
    }
    // The loop stops at textBlocks so owner is never indexed past its size, even for the messages
    // just reported as out of range.
    for (std::size_t block = message.startBlock;
         block < std::min<std::size_t>(base.textBlocks, message.startBlock + message.numBlocks);
         ++block) {
      if (owner[block] != -1) {
        problem(which + ": text block " + std::to_string(block) + " shared");
      }
      owner[block] = static_cast<int>(i);
    }
    highest = std::max(highest, message.msgNum);
    // Headers with bit 0 of msgAttr set are left out of TotalMsgs and the board counts. Every
    // header still counts toward HighMsg.
    if ((message.msgAttr & 0x01) == 0) {
      ++active;
      ++perBoard[message.board];
    }
  }
  if (base.info.highMsg != highest) {
    problem("HighMsg " + std::to_string(base.info.highMsg) + ", highest header " +
            std::to_string(highest));
  }
  if (base.info.totalMsgs != active) {
    problem("TotalMsgs " + std::to_string(base.info.totalMsgs) + ", headers " +
            std::to_string(active));
  }
  // Only boards 1 to 200 are compared. A header naming board 0 or a board above 200 is counted
  // above but never checked.
  for (int board = 1; board <= 200; ++board) {
    const int counted = perBoard.count(board) != 0 ? perBoard[board] : 0;
    if (base.info.totalOnBoard[board - 1] != counted) {
      problem("TotalOnBoard[" + std::to_string(board) + "] " +
              std::to_string(base.info.totalOnBoard[board - 1]) + ", headers " +
              std::to_string(counted));
    }
  }
  return problems;
}

}  // namespace zvk::testing
