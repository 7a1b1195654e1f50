// Small builders for the files of a scratch BBS board: USERS.BBS records and
// the LOCDIAL.DAT local-call table, written as the byte images the BBS and the
// utility write.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "door/records/user_record.h"

namespace zvk::test {

struct BoardUser {
  std::string name;
  std::string dataPhone;
  std::string voicePhone;
  bool deleted = false;
};

// A user record holding the given fields; the other bytes are filled with a
// pattern, as records of a real user file carry data the door does not read.
UserRecord MakeUserRecord(const BoardUser& user);

// The image of a USERS.BBS file.
std::string UsersFileImage(std::span<const BoardUser> users);

struct LocalCall {
  std::string match;
  std::string replace;
};

// The image of a LOCDIAL.DAT file. The bytes after each text are filled with
// stale characters, as the utility leaves them, which readers must ignore.
std::string LocalCallTableImage(std::span<const LocalCall> entries);

}  // namespace zvk::test
