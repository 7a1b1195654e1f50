// Reading back what a Hudson board or a JAM base holds, for the SysOp: every
// message's header and text, in the base's own order. Nothing is written and
// nothing is locked, so a listing can run beside a BBS that is posting.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "door/messages/message.h"
#include "platform/file_system.h"

namespace zvk {

struct ListedMessage {
  std::uint32_t number = 0;
  int board = 0;        // Hudson only
  std::string written;  // "MM-DD-YY HH:MM" (Hudson) or "YYYY-MM-DD HH:MM:SS" (JAM)
  bool deleted = false;
  // The message as it was posted: sender, receiver, subject, date and time,
  // the private and local attributes, kludges and text (CP437, lines ended by
  // CR). A JAM message's kludges come back from its header subfields, as
  // "\x01PID: ZARVIK 0.50"; a Hudson message keeps them in its text.
  Message message;
};

struct MessageListing {
  std::string kind;      // "Hudson" or "JAM"
  std::string location;  // the directory or the base path
  std::uint32_t activeMessages = 0;
  std::vector<ListedMessage> messages;
  std::vector<std::string> problems;  // damage found while reading
};

// Whether a listing reads the messages' texts (a JAM text file can be large;
// counting messages needs only the headers).
enum class ListedParts { kHeadersOnly, kHeadersAndTexts };

// The Hudson base in directory (file names in any case). board 0 lists every
// board. Returns nothing when MSGINFO.BBS or MSGHDR.BBS cannot be read.
std::optional<MessageListing> ListHudsonBoard(const platform::FileSystem& fileSystem,
                                              const std::string& directory, int board,
                                              ListedParts parts = ListedParts::kHeadersAndTexts);

// The JAM base at basePath (directory and base name, no extension). Returns
// nothing when the .JHR file cannot be read or has no JAM signature.
std::optional<MessageListing> ListJamBase(const platform::FileSystem& fileSystem,
                                          const std::string& basePath,
                                          ListedParts parts = ListedParts::kHeadersAndTexts);

// The whole file at path; nothing when it cannot be opened or read.
std::optional<std::vector<std::uint8_t>> ReadFileBytes(const platform::FileSystem& fileSystem,
                                                       std::string_view path);

}  // namespace zvk
