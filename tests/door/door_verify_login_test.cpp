// The password check after the call-back and the access upgrade it leads to,
// with EXITINFO.BBS, DIALED.DAT, the log and the message base read back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "door/support/verification_rig.h"
#include "door/verify/callback_login.h"
#include "shared/io_error.h"

namespace zvk {
namespace {

using test::MessageBody;
using test::VerificationRig;
using Events = std::vector<std::string>;

// Printed after each rejected try except the last, so the tests count it to learn how many retries
// the door offered.
constexpr char kWrong[] = "  Wrong, Please try again.\r\n";
constexpr char kWelcomeBack[] =
    "\r\n  Welcome back. Your security access is now being upgraded.\r\n";
constexpr char kFailed[] =
    "\r\n  Sorry, you have failed all your password attempts. We will now\r\n"
    "  terminate the connection. Please call back and try again.\r\n\r\n\r\n";

// Counts overlapping matches, since each search restarts one character past the last hit:
// Count("aaa", "aa") is 2.
std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

bool Has(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

// The third field picks the grid column: the tests below show that a local number follows the
// kLocalVerified settings and the other number the kLdVerified ones, so one dial string with a
// different third field is enough.
const CallbackNumber kLocalNumber{"555-1234", "555-1234", true};
const CallbackNumber kLongDistanceNumber{"555-1234", "1-555-1234", false};

class CallbackLoginTest : public ::testing::Test {
 protected:
  // Welcome posting is off for every fixture test, so the message base holds only what a test
  // expects and EverythingOnDisk sees no welcome text.
  CallbackLoginTest() { rig_.config.SetPostWelcomeMessage(false); }

  // Queues one answer per try, each sent with a carriage return when the password prompt appears,
  // before Run starts the door. The call always uses kLocalNumber, so fixture tests set
  // kLocalVerified options. Returns what the harness reports for the run.
  std::optional<int> Login(const std::vector<std::string>& tries) {
    for (const std::string& typed : tries) {
      rig_.harness.CallerAnswers(std::string(VerificationRig::kPasswordPrompt), typed + "\r");
    }
    return rig_.harness.Run([this] { RunCallbackLogin(door_, kLocalNumber); });
  }

  // Every file the door may have written, as one text.
  std::string EverythingOnDisk() const {
    // Joins the log, EXITINFO.BBS, DIALED.DAT and both message base files, so one search shows
    // whether a typed password reached any of them.
    const test::DoorHarness& harness = rig_.harness;
    return harness.LogText() + harness.ReadFile(VerificationRig::kExitInfo) + rig_.NumberLogText() +
           harness.ReadFile("C:\\RA\\MSGBASE\\MSGTXT.BBS") +
           harness.ReadFile("C:\\RA\\MSGBASE\\MSGHDR.BBS");
  }

  // The record is kept in onDisk_ rather than a local so the returned view has a record to read
  // from after this returns; a second call replaces it.
  ConstUserView UserOnDisk() {
    onDisk_ = rig_.ExitInfoOnDisk();
    return std::as_const(onDisk_).ExitUser();
  }

  VerificationRig rig_;
  // Binds to the rig's door, which works only because rig_ is declared, and so built, before this
  // member.
  Door& door_ = rig_.door;
  ExitInfo onDisk_;
};

TEST_F(CallbackLoginTest, TheRightPasswordAtTheSecondTryUpgrades) {
  // The local column, because Login dials kLocalNumber.
  rig_.config.SetNewSecurityLevel(GridColumn::kLocalVerified, 100);

  EXPECT_EQ(Login({"hunter2", "secret"}), 0);

  const std::string shown = rig_.Shown();
  // The first field is 20 blanks, then one '\xFE' per typed character, 7 for "hunter2", then the
  // rejection and the second prompt.
  EXPECT_TRUE(Has(shown, "  (Attempt #1) Please enter your password: " + std::string(20, ' ') +
                             std::string(7, '\xFE') + "\r\n" + kWrong +
                             "  (Attempt #2) Please enter your password: "));
  // The second try is right, so exactly one rejection is shown.
  EXPECT_EQ(Count(shown, kWrong), 1u);
  EXPECT_TRUE(Has(shown, kWelcomeBack));
  EXPECT_TRUE(Has(shown, "  Now returning to Noname BBS ... "));
  // The field: coloured blanks, the cursor back at their start.
  EXPECT_TRUE(Has(rig_.harness.ToCaller(), "\x1B[s" + std::string(20, ' ') + "\x1B[u"));
  EXPECT_EQ(rig_.LogEvents(), Events{" - Security access upgraded."});
  EXPECT_EQ(UserOnDisk().UserSecurity(), 100);
  // The DIALED.DAT entry: the 10-character name padded with 30 spaces to column 40, then the voice
  // number; then 40 spaces and the data number. The numbers come from the caller's record, not
  // from the number the door dialled.
  EXPECT_EQ(rig_.NumberLogText(), "John Smith" + std::string(30, ' ') + "555-765-4321\r\n" +
                                      std::string(40, ' ') + "555-123-4567\r\n");
  const std::string disk = EverythingOnDisk();
  // Since passwords compare upper-cased, the wrong try is checked in both cases and the right one
  // in its compared form.
  EXPECT_FALSE(Has(disk, "hunter2"));
  EXPECT_FALSE(Has(disk, "HUNTER2"));
  EXPECT_FALSE(Has(disk, "SECRET"));
  // The caller stays on line.
  EXPECT_TRUE(rig_.harness.line.Carrier());
  EXPECT_EQ(rig_.harness.line.DtrDrops(), 0);
}

// A new configuration updates security and flags with no level set (0): the
// caller keeps the level, and gets the flags, group and subscription.
TEST_F(CallbackLoginTest, ALevelOfZeroKeepsTheCallersLevelAndTheLogSaysSo) {
  // Fixed so the subscription date is predictable: 1996-12-15 plus 30 days is 1997-01-14, written
  // as "01-14-97".
  rig_.harness.clock.SetNow({1996, 12, 15, 10, 0, 0, 0, 0});
  rig_.config.SetUpdateSecurityFlags(GridColumn::kLocalVerified, true);
  rig_.config.SetNewSecurityLevel(GridColumn::kLocalVerified, 0);
  // Flag string 1 maps to UserFlags(0); eight X's set all eight bits, giving 0xFF.
  rig_.config.SetLocalVerifiedFlags(1, "XXXXXXXX");
  rig_.config.SetNewUserGroup(GridColumn::kLocalVerified, 9);
  rig_.config.SetSubscriptionDays(GridColumn::kLocalVerified, 30);

  EXPECT_EQ(Login({"secret"}), 0);

  const ConstUserView user = UserOnDisk();
  // The level stays as the harness set it because the configured level is 0, while flags, group
  // and date still change.
  EXPECT_EQ(user.UserSecurity(), test::DoorHarness::kSecurity);
  EXPECT_EQ(user.UserFlags(0), 0xFF);
  EXPECT_EQ(user.UserGroup(), 9);
  EXPECT_EQ(user.UserSubDate(), "01-14-97");
  EXPECT_EQ(rig_.LogEvents(),
            (Events{" - Security access upgraded.",
                    " - Security level kept at " + std::to_string(test::DoorHarness::kSecurity) +
                        ": no new level is set for Local Verified callers."}));
}

TEST_F(CallbackLoginTest, ThreeWrongTriesFailAndHangUp) {
  // Lock-out with no warning: the failure changes the account but posts no message to the SysOp.
  rig_.config.SetActionFailedPassword(AccountAction::kLockOut);
  rig_.config.SetWarnFailedPassword(false);

  // A failed check still returns 0; the failure shows in the screen, log, record and line instead.
  EXPECT_EQ(Login({"one", "two", "three"}), 0);

  const std::string shown = rig_.Shown();
  EXPECT_EQ(Count(shown, kWrong), 2u);
  // The last try is followed by the failure text, not by kWrong, so three tries show two
  // rejections; "three" echoes as 5 masks.
  EXPECT_TRUE(Has(shown, "(Attempt #3) Please enter your password: " + std::string(20, ' ') +
                             std::string(5, '\xFE') + "\r\n" + kFailed));
  EXPECT_FALSE(Has(shown, "Welcome back"));
  EXPECT_EQ(rig_.LogEvents(), Events{" - User failed password check."});
  // Lock-out sets the security level to 0.
  EXPECT_EQ(UserOnDisk().UserSecurity(), 0);
  EXPECT_EQ(rig_.NumberLogText(), "");
  EXPECT_TRUE(rig_.Messages().empty());
  // Exactly one DTR drop ends the call.
  EXPECT_EQ(rig_.harness.line.DtrDrops(), 1);
  EXPECT_FALSE(rig_.harness.line.Carrier());
}

TEST_F(CallbackLoginTest, PasswordsCompareUpperCasedOnTheirFirstSixteenCharacters) {
  struct Case {
    std::string password;  // as the BBS stored it
    std::string typed;
    bool accepted;
  };
  // A try is accepted when its first 16 characters, a-z upper-cased, equal the stored password: a
  // trailing space or a missing letter fails, extra characters past 16 are ignored, and digits and
  // punctuation compare as typed.
  const Case cases[] = {
      {"SECRET", "secret", true},
      {"SECRET", "SeCrEt", true},
      {"SECRET", "secret ", false},
      {"SECRET", "secre", false},
      {"ABCDEFGHIJKLMNOP", "abcdefghijklmnopqrst", true},
      {"ABCDEFGHIJKLMNOP", "abcdefghijklmno", false},
      {"P4SS-W0RD!", "p4ss-w0rd!", true},
  };
  for (const Case& c : cases) {
    VerificationRig rig;
    rig.SetPassword(c.password);
    rig.config.SetPasswordTries(1);
    rig.config.SetWarnFailedPassword(false);
    rig.harness.CallerAnswers(std::string(VerificationRig::kPasswordPrompt), c.typed + "\r");

    EXPECT_EQ(rig.harness.Run([&] { RunCallbackLogin(rig.door, kLongDistanceNumber); }), 0);

    EXPECT_EQ(Has(rig.Shown(), "Welcome back"), c.accepted) << c.typed;
    EXPECT_FALSE(Has(rig.Shown(), kWrong));
  }
}

TEST_F(CallbackLoginTest, NoOrOneTryLetsTheFirstTryDecide) {
  // A try count of 0 behaves like 1: the first wrong answer ends the check.
  for (const int tries : {0, 1}) {
    VerificationRig rig;
    rig.config.SetPasswordTries(static_cast<std::uint8_t>(tries));
    // With the warning on, the failure posts one SysOp message that gives the length of attempt 1,
    // 4 for "nope".
    rig.config.SetWarnFailedPassword(true);
    rig.harness.CallerAnswers(std::string(VerificationRig::kPasswordPrompt), "nope\r");

    EXPECT_EQ(rig.harness.Run([&] { RunCallbackLogin(rig.door, kLongDistanceNumber); }), 0);

    EXPECT_TRUE(Has(rig.Shown(), kFailed));
    const auto messages = rig.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(Has(MessageBody(messages[0]), "             Attempt #1: 4 characters\r\n\r\n"));
  }
}

TEST_F(CallbackLoginTest, ACarrierLostWhileTypingEndsWithoutAnAction) {
  // Lock-out is configured, yet a lost carrier leaves the level as it was and writes no log line.
  rig_.config.SetActionFailedPassword(AccountAction::kLockOut);
  rig_.harness.CallerHangsUpAfter(std::string(VerificationRig::kPasswordPrompt));

  EXPECT_EQ(rig_.harness.Run([this] { RunCallbackLogin(door_, kLocalNumber); }), 0);

  EXPECT_EQ(rig_.LogEvents(), Events{});
  EXPECT_EQ(UserOnDisk().UserSecurity(), test::DoorHarness::kSecurity);
}

// The comment holds the right try as it was compared: a-z upper-cased, cut to
// 16 characters.
TEST_F(CallbackLoginTest, PasswordToCommentStoresTheRightTryAsCompared) {
  struct Case {
    std::string password;  // as the BBS stored it
    std::string typed;
    std::string comment;
  };
  const Case cases[] = {
      {"SECRET", "Secret", "[ Zarvik 0.50] User Password: \"SECRET\""},
      {"ABCDEFGHIJKLMNOP", "abcdefghijklmnopqrst",
       "[ Zarvik 0.50] User Password: \"ABCDEFGHIJKLMNOP\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    VerificationRig rig;
    rig.SetPassword(c.password);
    rig.config.SetPasswordToComment(true);
    rig.config.SetPostWelcomeMessage(false);
    // A wrong try comes first, so the comment must hold the try that succeeded, not the first one
    // typed.
    for (const std::string& typed : {std::string("wrong"), c.typed}) {
      rig.harness.CallerAnswers(std::string(VerificationRig::kPasswordPrompt), typed + "\r");
    }

    EXPECT_EQ(rig.harness.Run([&] { RunCallbackLogin(rig.door, kLongDistanceNumber); }), 0);

    const ExitInfo onDisk = rig.ExitInfoOnDisk();
    EXPECT_EQ(onDisk.ExitUser().UserComment(), c.comment);
  }
}

TEST_F(CallbackLoginTest, WithoutPasswordToCommentTheCommentStays) {
  // Saved to disk before the run, so the on-disk check reads the comment the door started with.
  door_.exitInfo->Record().ExitUser().SetUserComment("Met at the user group");
  rig_.SaveRecord();
  rig_.config.SetPasswordToComment(false);

  EXPECT_EQ(Login({"secret"}), 0);

  EXPECT_EQ(UserOnDisk().UserComment(), "Met at the user group");
}

TEST_F(CallbackLoginTest, HangUpAfterUpgradeFollowsTheColumnOfTheCall) {
  struct Case {
    bool localCall;
    bool hangUpLocal;
    bool hangUpLd;
    bool hangsUp;
  };
  // Each case turns on hang-up in only one column; the call's column decides, and the other
  // column's setting is ignored.
  for (const Case& c : {Case{true, true, false, true}, Case{true, false, true, false},
                        Case{false, false, true, true}, Case{false, true, false, false}}) {
    VerificationRig rig;
    rig.config.SetHangUpAfterUpgrade(GridColumn::kLocalVerified, c.hangUpLocal);
    rig.config.SetHangUpAfterUpgrade(GridColumn::kLdVerified, c.hangUpLd);
    rig.config.SetNewSecurityLevel(GridColumn::kLocalVerified, 20);
    rig.config.SetNewSecurityLevel(GridColumn::kLdVerified, 20);
    rig.config.SetPostWelcomeMessage(false);
    rig.harness.CallerAnswers(std::string(VerificationRig::kPasswordPrompt), "secret\r");

    EXPECT_EQ(rig.harness.Run([&] {
      RunCallbackLogin(rig.door, c.localCall ? kLocalNumber : kLongDistanceNumber);
    }),
              0);

    const std::string shown = rig.Shown();
    if (c.hangsUp) {
      // On hang-up the farewell follows the welcome-back text in place of "Now returning to ...".
      EXPECT_TRUE(Has(shown, std::string(kWelcomeBack) +
                                 " Since verification is now complete, Zarvik will terminate the "
                                 "connection.\r\n Please call Noname BBS again soon!\r\n"));
      EXPECT_EQ(rig.LogEvents(),
                (Events{" - Security access upgraded.", " - Connection terminated."}));
      EXPECT_FALSE(rig.harness.line.Carrier());
    } else {
      EXPECT_TRUE(Has(shown, std::string(kWelcomeBack) + "  Now returning to Noname BBS ... "));
      EXPECT_EQ(rig.LogEvents(), Events{" - Security access upgraded."});
      EXPECT_TRUE(rig.harness.line.Carrier());
    }
  }
}

TEST_F(CallbackLoginTest, TheWelcomeMessageIsPostedInTheCallersLanguage) {
  struct Case {
    std::vector<std::string> files;
    int language;
    std::string posted;  // the file whose text arrives; empty: none
  };
  // WELCOME.<language> is posted when present, otherwise WELCOME.0; language 0 with only
  // WELCOME.2, or no file at all, posts nothing.
  const Case cases[] = {
      {{"WELCOME.3", "WELCOME.0"}, 3, "WELCOME.3"},
      {{"WELCOME.0"}, 2, "WELCOME.0"},
      {{"WELCOME.2"}, 0, ""},
      {{}, 0, ""},
  };
  for (const Case& c : cases) {
    VerificationRig rig;
    rig.config.SetPostWelcomeMessage(true);
    rig.SetLanguage(c.language);
    for (const std::string& file : c.files) {
      // Each template holds %USERNAME%, which must come back filled with the caller's name while
      // the file stays unchanged.
      rig.harness.WriteFile("C:\\ZARVIK\\" + file, "This is " + file + " for %USERNAME%.\r\n");
    }
    rig.harness.CallerAnswers(std::string(VerificationRig::kPasswordPrompt), "secret\r");

    EXPECT_EQ(rig.harness.Run([&] { RunCallbackLogin(rig.door, kLongDistanceNumber); }), 0);

    const auto messages = rig.Messages();
    if (c.posted.empty()) {
      EXPECT_TRUE(messages.empty());
      continue;
    }
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(MessageBody(messages[0]), "This is " + c.posted + " for John Smith.\r\n");
    EXPECT_EQ(messages[0].subject, "Welcome to Noname BBS!");
    EXPECT_EQ(messages[0].whoFrom, "System Operator");
    EXPECT_EQ(messages[0].whoTo, "John Smith");
    EXPECT_EQ(messages[0].board, 1);
    // The template stays for the next caller.
    EXPECT_EQ(rig.harness.ReadFile("C:\\ZARVIK\\" + c.posted),
              "This is " + c.posted + " for %USERNAME%.\r\n");
  }
}

// The BBS reads the record back from the path. When another file was renamed
// over EXITINFO.BBS, or it was deleted, while the caller typed the password,
// the upgrade is not written into the file the door still holds open, and
// nothing claims it: no "upgraded" log line, no DIALED.DAT entry, no welcome.
TEST(ExitInfoReplacedTest, AnUpgradeIsNotClaimedForAFileTheBbsNoLongerReads) {
  enum class Change { kRenamedOver, kDeleted };
  // A same-sized replacement, so only the record's bytes, not its size, can show it was not
  // overwritten.
  const std::string kReplacement(ExitInfo::kSize, 'R');
  for (const Change change : {Change::kRenamedOver, Change::kDeleted}) {
    SCOPED_TRACE(change == Change::kRenamedOver ? "renamed over" : "deleted");
    VerificationRig rig;
    rig.config.SetPostWelcomeMessage(true);
    rig.config.SetNewSecurityLevel(GridColumn::kLocalVerified, 100);
    rig.harness.WriteFile("C:\\ZARVIK\\WELCOME.0", "Welcome, %USERNAME%.\r\n");
    // Both changes happen after the rig built the door and before Run, so the file the door holds
    // is no longer the one at the path.
    const std::string path = rig.harness.HostPath(VerificationRig::kExitInfo);
    if (change == Change::kRenamedOver) {
      rig.harness.WriteFile("C:\\RA\\EXITINFO.NEW", kReplacement);
      std::filesystem::rename(rig.harness.HostPath("C:\\RA\\EXITINFO.NEW"), path);
    } else {
      std::filesystem::remove(path);
    }
    rig.harness.CallerAnswers(std::string(VerificationRig::kPasswordPrompt), "secret\r");

    std::string endedWith;
    // The door's IoError escapes Run; if nothing is thrown, endedWith stays empty and the next
    // check fails, printing it.
    try {
      rig.harness.Run([&] { RunCallbackLogin(rig.door, kLocalNumber); });
    } catch (const IoError& error) {
      endedWith = error.what();
    }

    EXPECT_TRUE(Has(endedWith, "EXITINFO.BBS: no longer the file the door read")) << endedWith;
    EXPECT_TRUE(Has(rig.Shown(), "  Sorry, your new security access could not be saved."));
    if (change == Change::kRenamedOver) {
      // The renamed-in file must keep its 'R' bytes and the deleted path must stay absent: the
      // door writes to neither.
      EXPECT_EQ(rig.harness.ReadFile(VerificationRig::kExitInfo), kReplacement);
    } else {
      EXPECT_FALSE(std::filesystem::exists(path));
    }
    const Events events = rig.LogEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(events[0].starts_with(" - Security access could not be upgraded (")) << events[0];
    EXPECT_EQ(rig.NumberLogText(), "");
    const auto messages = rig.Messages();
    // Welcome posting is on and WELCOME.0 exists, yet the only message is the SysOp report.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].subject, "Upgrade Not Written");
    EXPECT_EQ(messages[0].whoTo, "System Operator");
    EXPECT_TRUE(Has(MessageBody(messages[0]),
                    "The caller was verified, but the upgrade could not be written:\r\n"
                    "cannot write " +
                        rig.harness.HostPath(VerificationRig::kExitInfo) +
                        ": no longer the file the door read at start-up"));
  }
}

class UpgradeAccessTest : public ::testing::Test {
 protected:
  // Distinct flag patterns, group 2 and an old date are saved, so each setting's effect on the
  // record shows on disk.
  UpgradeAccessTest() {
    UserView user = door_.exitInfo->Record().ExitUser();
    user.SetUserFlags(0, 0b01000010);
    user.SetUserFlags(1, 0b10101010);
    user.SetUserFlags(2, 0b11111111);
    user.SetUserFlags(3, 0b00000000);
    user.SetUserGroup(2);
    user.SetUserSubDate("01-01-96");
    rig_.SaveRecord();
  }

  ConstUserView UserOnDisk() {
    onDisk_ = rig_.ExitInfoOnDisk();
    return std::as_const(onDisk_).ExitUser();
  }

  // Offsets in EXITINFO.BBS that differ from the record before the upgrade.
  std::vector<std::size_t> ChangedBytes() {
    const ExitInfo after = rig_.ExitInfoOnDisk();
    std::vector<std::size_t> changed;
    for (std::size_t at = 0; at < ExitInfo::kSize; ++at) {
      if (after.U8(at) != rig_.original.U8(at)) {
        changed.push_back(at - ExitInfo::kUserOffset);
      }
    }
    return changed;
  }

  VerificationRig rig_;
  Door& door_ = rig_.door;
  ConfigRecord& config_ = rig_.config;
  ExitInfo onDisk_;
};

TEST_F(UpgradeAccessTest, FlagStringsSetClearOrKeepEachFlag) {
  config_.SetUpdateSecurityFlags(GridColumn::kLdVerified, true);
  config_.SetNewSecurityLevel(GridColumn::kLdVerified, 200);
  config_.SetLdVerifiedFlags(1, "X-......");
  config_.SetLdVerifiedFlags(2, "--------");
  // Per character, the first mapping to the lowest bit: '-' clears the bit, while '.', 'x' and '?'
  // leave a set bit set. 11111111 becomes 11011101 because positions 2 and 6 are '-'.
  config_.SetLdVerifiedFlags(3, ".-.x.-.?");
  config_.SetLdVerifiedFlags(4, "XXXXXXXX");

  UpgradeAccess(door_, GridColumn::kLdVerified);

  const ConstUserView user = UserOnDisk();
  EXPECT_EQ(user.UserSecurity(), 200);
  // "X-......" on 01000010: bit 0 set, bit 1 cleared, the rest kept, giving 01000001.
  EXPECT_EQ(user.UserFlags(0), 0b01000001);
  EXPECT_EQ(user.UserFlags(1), 0b00000000);
  EXPECT_EQ(user.UserFlags(2), 0b11011101);
  EXPECT_EQ(user.UserFlags(3), 0b11111111);
  EXPECT_EQ(rig_.harness.ReadFile(VerificationRig::kExitInfo).size(), ExitInfo::kSize);
}

TEST_F(UpgradeAccessTest, WithoutUpdateSecurityFlagsGroupAndSubscriptionStillChange) {
  rig_.harness.clock.SetNow({1996, 12, 15, 10, 0, 0, 0, 0});
  config_.SetUpdateSecurityFlags(GridColumn::kLocalVerified, false);
  config_.SetNewSecurityLevel(GridColumn::kLocalVerified, 200);
  config_.SetLocalVerifiedFlags(1, "XXXXXXXX");
  config_.SetNewUserGroup(GridColumn::kLocalVerified, 9);
  config_.SetSubscriptionDays(GridColumn::kLocalVerified, 30);

  UpgradeAccess(door_, GridColumn::kLocalVerified);

  const ConstUserView user = UserOnDisk();
  EXPECT_EQ(user.UserSecurity(), test::DoorHarness::kSecurity);
  EXPECT_EQ(user.UserFlags(0), 0b01000010);
  EXPECT_EQ(user.UserGroup(), 9);
  EXPECT_EQ(user.UserSubDate(), "01-14-97");
  // Only the group and the date's characters changed.
  for (const std::size_t at : ChangedBytes()) {
    // The group's two bytes and the eight bytes after kSubDate may change; the byte at kSubDate
    // itself must stay.
    EXPECT_TRUE((at >= user_field::kGroup && at < user_field::kGroup + 2) ||
                (at > user_field::kSubDate && at <= user_field::kSubDate + 8))
        << at;
  }
}

TEST_F(UpgradeAccessTest, NoSubscriptionDaysKeepTheDate) {
  config_.SetSubscriptionDays(GridColumn::kLdAutoUpgrade, 0);
  // Unlike a security level of 0, a group of 0 is written: the group goes from 2 to 0.
  config_.SetNewUserGroup(GridColumn::kLdAutoUpgrade, 0);

  UpgradeAccess(door_, GridColumn::kLdAutoUpgrade);

  EXPECT_EQ(UserOnDisk().UserSubDate(), "01-01-96");
  EXPECT_EQ(UserOnDisk().UserGroup(), 0);
}

}  // namespace
}  // namespace zvk
