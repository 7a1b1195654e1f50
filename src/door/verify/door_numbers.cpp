/*
 * Gathers the home and user-file paths, the caller's name, and the data and voice phones of the
 * EXITINFO.BBS record as the number checks' inputs.
 */
#include "door/verify/door_numbers.h"

namespace zvk {

NumberFiles NumberFilesOf(const Door& door) {
  return {door.caller.homePath, door.config.UserFilePath()};
}

CallerNumbers CallerNumbersOf(const Door& door) {
  const ConstUserView user = door.exitInfo->Record().ExitUser();
  return {door.caller.callerName, user.UserDataPhone(), user.UserVoicePhone()};
}

}  // namespace zvk
