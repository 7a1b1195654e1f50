// The SysOp's notices about a verification: a text file written under a name
// of its own in the door's home directory (nodes writing notices at once never
// share one), posted as one message from "Callback Manager" to the SysOp and
// deleted again. Record text in them (numbers, names) is shown with its
// control characters in caret form, so it cannot break the message's lines.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "door/startup/door_context.h"
#include "shared/config_record.h"

namespace zvk {

enum class NoticeKind { kError, kNotice };

struct SysOpNotice {
  NoticeKind kind = NoticeKind::kError;
  std::string subject;
  std::vector<std::string> body;
};

// The whole text of the notice file: the head line, an empty line, the body;
// every line ended by CR LF.
std::string NoticeText(const SysOpNotice& notice);

// Posts the notice through a scratch file of its own in HomePath, deleted
// whatever the posting gave (PostDoorText). A notice that cannot be written
// there is reported as a message the base refused, and the door goes on.
void PostSysOpNotice(Door& door, const SysOpNotice& notice);

// N1: the chosen number is not in the North American form.
SysOpNotice WrongFormatNotice(Door& door);
// N1 for a number holding characters the modem must not get.
SysOpNotice UndialableNumberNotice(Door& door);
// N2: a PHONENUM.CTL segment occurs in one of the numbers.
SysOpNotice BadNumberNotice(Door& door, std::string_view segment);
// N3: one of the numbers is in DIALED.DAT.
SysOpNotice PreviouslyCalledNotice(Door& door, std::string_view loggedNumber);
// N4: one of the numbers belongs to another user.
SysOpNotice DuplicateNumberNotice(Door& door, std::string_view otherUser);
// N5: a long-distance caller whom nobody may verify automatically.
SysOpNotice NoAutoVerifyNotice(Door& door);
// N5 for a caller on a line without a modem, who cannot be called back.
SysOpNotice NoModemNotice(Door& door);
// N6: a long-distance caller outside the call-back hours.
SysOpNotice OutOfHoursNotice(Door& door);
// The upgrade could not be written to EXITINFO.BBS (error says why): the
// caller keeps the old access and the number is not logged.
SysOpNotice UpgradeNotWrittenNotice(Door& door, std::string_view error);
// N7: every password try failed after the call-back. A try is a secret: the
// notice lists the length of each, never its text.
SysOpNotice PasswordFailuresNotice(Door& door, std::span<const std::size_t> tryLengths);
// A caller of the verification by text message left to the SysOp; why holds
// the lines that say what stopped the text.
SysOpNotice TextManualNotice(Door& door, std::vector<std::string> why);
// The verification by text message failed (why: a wrong code entered too
// often, an expired code, a text not sent) after the code went, or was to go,
// to sentTo; with the call-back's failure action.
SysOpNotice TextFailedNotice(Door& door, std::string why, std::string_view sentTo);

}  // namespace zvk
