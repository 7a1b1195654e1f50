/*
 * Tests DisplayFile, which sends a text file to the caller and the local screen. Control-R,
 * control-F and control-K codes are replaced by board, caller and door values, which
 * FillCodeValues sets beforehand. Other control bytes pause, wait for Enter or hang up, while
 * screen clears are dropped and other escape sequences pass through. The tests also cover tab
 * stops, paging by page length, missing files and the ANS/ASC name choice. Each parameterised case
 * pairs a file's content with exactly what reaches the caller after the file is shown.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "door/screens/display_file.h"
#include "door/screens/screens.h"
#include "door/support/door_harness.h"
#include "shared/io_error.h"

namespace zvk {
namespace {

using test::DoorHarness;
using test::DoorHarnessOptions;

constexpr platform::Millis kSecond = 1000;
constexpr char kName[] = "C:\\ZARVIK\\SCREEN.ANS";

// The caller's record and the door values the codes show.
void FillCodeValues(DoorHarness& harness) {
  Door& door = harness.door;
  ExitInfo& record = door.exitInfo->Record();
  UserView user = record.ExitUser();
  const std::size_t at = ExitInfo::kUserOffset;
  // Flag set 0 at 0x81 prints "X------X" for ^FH, lowest bit first; set 3 at 0x0F prints
  // "XXXX----" for ^FK.
  user.SetUserFlags(0, 0x81);
  user.SetUserFlags(3, 0x0F);
  // 70000 keeps only its low 16 bits, 70000 - 65536 = 4464, which ^FL prints.
  record.SetU32(at + user_field::kCredit, 70000);
  // -5 shows as ^FU and ^KM.
  record.SetI16(at + user_field::kElapsed, -5);
  record.SetU32(at + user_field::kTodayK, 65536 + 100);
  record.SetU16(at + user_field::kFileGroup, 3);
  record.SetU16(at + user_field::kMsgGroup, 4);
  record.SetU8(at + user_field::kSex, 2);
  record.SetU8(at + user_field::kProtocol, 'Z');
  record.SetStr(at + user_field::kHandle, 35, "Jay");
  record.SetStr(at + user_field::kLastDate, 8, "03-13-96");
  record.SetU16(2, 1234);  // total calls
  record.SetStr(6, 35, "Previous Caller");
  record.SetU16(1293, 90);   // time limit
  record.SetU16(1305, 500);  // download limit
  door.verification.chosenNumber = "555-123-4567";
  door.verification.otherNumber = "555-765-4321";
  // Thursday: call-backs from 18:00 to 19:59.
  for (int slot = 37; slot <= 40; ++slot) {
    // Four half-hour slots on day 5, so ^RH prints 18:00 and ^Ri 20:00, the end of the last slot.
    door.SetUpValues().config.SetCallbackHours(5, slot, true);
  }
}

struct CodeCase {
  std::string file;
  std::string shown;
};

// Names each parameterised case by its file text in test output.
void PrintTo(const CodeCase& c, std::ostream* out) {
  *out << testing::PrintToString(c.file);
}

class DisplayCodesTest : public testing::TestWithParam<CodeCase> {};

TEST_P(DisplayCodesTest, PrintsTheValueOfEachCode) {
  DoorHarness harness;
  FillCodeValues(harness);
  harness.WriteFile(kName, GetParam().file);
  // Only what is sent after this point is compared, leaving out what the harness sent before.
  const std::size_t before = harness.ToCaller().size();

  DisplayFile(harness.door, kName, 0);

  EXPECT_EQ(harness.ToCaller().substr(before), GetParam().shown);
}

// The last case holds letters the ^R table does not have, and they print unchanged.
INSTANTIATE_TEST_SUITE_P(
    ControlR, DisplayCodesTest,
    testing::Values(CodeCase{"\x12"
                             "A|\x12"
                             "B|\x12"
                             "C|\x12"
                             "D",
                             "System Operator|Noname BBS|Somewhere, Earth|System Operator"},
                    CodeCase{"\x12"
                             "F|\x12"
                             "M|\x12"
                             "N|\x12"
                             "O",
                             "John Smith|10|Springfield, Il|John"},
                    CodeCase{"\x12"
                             "K \x12"
                             "L",
                             "9:05a 03-14-96"},
                    CodeCase{"From \x12"
                             "H to \x12"
                             "i.",
                             "From 18:00 to 20:00."},
                    CodeCase{"\x12"
                             "E\x12"
                             "J",
                             "\x12"
                             "E\x12"
                             "J"}));

INSTANTIATE_TEST_SUITE_P(
    ControlF, DisplayCodesTest,
    testing::Values(CodeCase{"\x06H", "X------X"}, CodeCase{"\x06I/\x06K", "--------/XXXX----"},
                    CodeCase{"\x06"
                             "A, \x06"
                             "b, \x06"
                             "3",
                             "John Smith, Springfield, Il, Jay"},
                    CodeCase{"\x06!\x06'\x06#\x06*\x06+", "ZFemale334"},
                    // 32-bit fields show their low 16 bits as a signed number.
                    CodeCase{"\x06L \x06U", "4464 -5"},
                    CodeCase{"\x06"
                             "D/\x06"
                             "E",
                             "555-123-4567/555-765-4321"},
                    CodeCase{"\x06O \x06W \x06[ \x06"
                             "F",
                             "10 John 500 03-13-96"},
                    // A code not in the table prints both characters as they were.
                    CodeCase{"\x06Z\x06z\x06\x06", "\x06Z\x06z\x06\x06"}));

// Once the number is classed, the explanation screens show the number the
// modem will dial; the record's own form stays for the log and the notices.
TEST(DisplayCodesCallbackTest, ControlFDShowsTheDialFormOnceTheNumberIsClassed) {
  DoorHarness harness;
  FillCodeValues(harness);
  // The callback's dial form replaces the chosen number for ^FD; ^FE still shows the other number.
  harness.door.verification.callback = CallbackNumber{"555-123-4567", "9,1-555-123-4567", false};
  harness.WriteFile(kName,
                    "\x06"
                    "D/\x06"
                    "E");
  const std::size_t before = harness.ToCaller().size();

  DisplayFile(harness.door, kName, 0);

  EXPECT_EQ(harness.ToCaller().substr(before), "9,1-555-123-4567/555-765-4321");
}

// ^K/ becomes a clear to end of line; ^K? is unknown and passes through.
INSTANTIATE_TEST_SUITE_P(
    ControlK, DisplayCodesTest,
    testing::Values(CodeCase{"\x0B"
                             "1 \x0B"
                             "A \x0B"
                             "B \x0B"
                             "F",
                             "1 1234 Previous Caller 0"},
                    CodeCase{"\x0BI \x0BJ", "09:05 03-14-96"},
                    CodeCase{"\x0BL\x0BN\x0BP", "000000"},
                    CodeCase{"\x0BM \x0BO \x0BQ \x0BR \x0BT \x0BW", "-5 60 85 2400 600 1"},
                    CodeCase{"a\x0B/b", "a\x1B[Kb"}, CodeCase{"\x0B?", "\x0B?"}));

// The length 8 keeps the NUL byte inside the string, and every byte of it passes unchanged.
INSTANTIATE_TEST_SUITE_P(
    OtherBytes, DisplayCodesTest,
    testing::Values(CodeCase{std::string("a\0b\x02\x1C\x7F\xFF"
                                         "c",
                                         8),
                             std::string("a\0b\x02\x1C\x7F\xFF"
                                         "c",
                                         8)},
                    CodeCase{"Line\r\nNext", "Line\r\nNext"},
                    // A code at the very end prints its control character.
                    CodeCase{"end\x12", "end\x12"},
                    // Ctrl-Z ends a DOS text: an editor's record after it is not shown.
                    CodeCase{"Shown\x1ASAUCE00", "Shown"},
                    CodeCase{"\x1B[2J\x1B[1;33mHello", "\x1B[1;33mHello"},
                    CodeCase{"\x1B[0J\x1B[s\x1B"
                             "7",
                             "\x1B[0J\x1B[s\x1B"
                             "7"}));

// The clear-screen sequences are dropped, while 1;33 still turns the text bright yellow:
// foreground 14 for the caller and attribute 0x0E on the local screen.
TEST(DisplayFileTest, NeverClearsTheScreenButPassesColoursOn) {
  DoorHarness harness;
  PrintLine(harness.door, "Keep me");
  harness.WriteFile(kName, "\x1B[2J\x1B[1;33mHello\x1B[2J");

  DisplayFile(harness.door, kName, 0);

  EXPECT_EQ(harness.ToCaller().find("\x1B[2J"), std::string::npos);
  EXPECT_EQ(harness.Caller().Row(1), "Keep me");
  EXPECT_EQ(harness.Caller().Row(2), "Hello");
  EXPECT_EQ(harness.Caller().ColourAt(1, 2).foreground, 14);
  EXPECT_EQ(harness.LocalRow(1), "Keep me");
  EXPECT_EQ(harness.LocalAttribute(1, 2), 0x0E);
}

TEST(DisplayFileTest, CutsLongSequencesAtFiftyCharacters) {
  DoorHarness harness;
  const std::string digits(60, '1');
  harness.WriteFile(kName, "\x1B[" + digits + "m");
  const std::size_t before = harness.ToCaller().size();

  DisplayFile(harness.door, kName, 0);

  // The caller gets all 60 digits, cut only into pieces; the local screen, given an incomplete
  // first piece, prints it as text.
  EXPECT_EQ(harness.ToCaller().substr(before), "\x1B[" + digits + "m");
  // Sent as two pieces, the first of which is no complete sequence: the
  // local screen shows it as it is.
  EXPECT_EQ(harness.LocalRow(1), "\x1B[" + digits + "m");
}

TEST(DisplayFileTest, TabMovesToTheNextLocalColumnThatIsAMultipleOfEight) {
  DoorHarness harness;
  harness.WriteFile(kName, "ab\tc\td\r\n1234567\tx");

  DisplayFile(harness.door, kName, 0);

  // Tabs stop at the next 1-based column that is a multiple of 8: "ab" ends at 2 so "c" lands at
  // 8; after "1234567" the cursor is already at 8, so "x" goes to 16.
  EXPECT_EQ(harness.LocalRow(1), "ab     c       d");
  EXPECT_EQ(harness.LocalRow(2), "1234567        x");
  EXPECT_EQ(harness.Caller().Row(1), "ab     c       d");
}

TEST(DisplayFileTest, CtrlWPausesTwoSeconds) {
  DoorHarness harness;
  harness.clock.SetNow({1996, 3, 14, 9, 5, 7, 50, 4});
  harness.WriteFile(kName,
                    "a\x17"
                    "b");
  const platform::Millis start = harness.clock.Monotonic();

  DisplayFile(harness.door, kName, 0);

  const platform::Millis paused = harness.clock.Monotonic() - start;
  EXPECT_GE(paused, kSecond);
  // The pause is accepted anywhere from one to two seconds.
  EXPECT_LE(paused, 2 * kSecond);
  EXPECT_EQ(harness.Caller().Row(1), "ab");
}

TEST(DisplayFileTest, CtrlAWaitsForEnterFromEitherSide) {
  for (const bool fromCaller : {true, false}) {
    DoorHarness harness;
    harness.WriteFile(kName,
                      "Press Enter\x01"
                      "Done");
    std::string shownBeforeEnter;
    // Taken at 4 s, after "xy" but before Enter, to show the text stops at the wait.
    harness.clock.Schedule(4 * kSecond, [&] { shownBeforeEnter = harness.Caller().Row(1); });
    if (fromCaller) {
      harness.CallerTypesAt(kSecond, "xy");
      harness.CallerTypesAt(5 * kSecond, "\r");
    } else {
      harness.LocalKeysAt(kSecond, "xy");
      harness.LocalKeysAt(5 * kSecond, "\r");
    }
    const platform::Millis start = harness.clock.Monotonic();

    DisplayFile(harness.door, kName, 0);

    EXPECT_GE(harness.clock.Monotonic() - start, 5 * kSecond);
    EXPECT_EQ(shownBeforeEnter, "Press Enter");
    // "xy" does not end the wait; only the CR at 5 s does, and it is not echoed.
    EXPECT_EQ(harness.Caller().Row(1), "Press EnterDone");
  }
}

TEST(DisplayFileTest, ControlXAndControlKXHangUp) {
  for (const std::string file : {"bye\x18", "bye\x0BX"}) {
    DoorHarness harness;
    harness.WriteFile(kName, file);

    DisplayFile(harness.door, kName, 0);

    // Both forms lower DTR once and drop the carrier, after "bye" has been delivered.
    EXPECT_EQ(harness.line.DtrDrops(), 1);
    EXPECT_FALSE(harness.line.Carrier());
    const std::string& sent = harness.line.FromDoor();
    EXPECT_EQ(sent.substr(sent.size() - 3), "bye");
  }
}

std::string Lines(int first, int last) {
  std::string text;
  for (int line = first; line <= last; ++line) {
    text += "Line " + std::to_string(line) + "\r\n";
  }
  return text;
}

// The pause comes right after the CR that completes a page, before its LF.
constexpr char kPause[] = "\r\n[Paused] - Continue? (y/n): ";

std::string PageEndingAt(int first, int last) {
  // The page's last line ends with CR alone; its LF follows the answer, which is why the tests
  // join pages with "\n".
  return Lines(first, last - 1) + "Line " + std::to_string(last) + "\r" + kPause;
}

TEST(DisplayFilePagingTest, PausesAfterLine23AndThenEvery23Lines) {
  DoorHarness harness;
  harness.WriteFile(kName, Lines(1, 60));
  // A key other than n or N continues, so "x" and "Y" both answer their prompts.
  harness.CallerTypesAt(kSecond, "x");
  harness.CallerTypesAt(2 * kSecond, "Y");

  // A page length of 24 gives 23 lines per page.
  DisplayFile(harness.door, kName, 24);

  EXPECT_EQ(harness.CallerPlainText(),
            PageEndingAt(1, 23) + "\n" + PageEndingAt(24, 46) + "\n" + Lines(47, 60));
  // The prompt is cleared away.
  EXPECT_EQ(harness.Caller().Text().find("Paused"), std::string::npos);
  // The 60 lines end on the screen's bottom row.
  EXPECT_EQ(harness.Caller().Row(24), "Line 60");
}

TEST(DisplayFilePagingTest, AnsweringNStopsTheDisplay) {
  for (const std::string answer : {"n", "N"}) {
    DoorHarness harness;
    harness.WriteFile(kName, Lines(1, 60));
    harness.CallerTypesAt(kSecond, "y");
    harness.CallerTypesAt(2 * kSecond, answer);

    DisplayFile(harness.door, kName, 24);

    EXPECT_EQ(harness.CallerPlainText(), PageEndingAt(1, 23) + "\n" + PageEndingAt(24, 46));
    EXPECT_EQ(harness.Caller().Text().find("Paused"), std::string::npos);
  }
}

TEST(DisplayFilePagingTest, APageLengthOfZeroNeverPauses) {
  DoorHarness harness;
  harness.WriteFile(kName, Lines(1, 100));
  DisplayFile(harness.door, kName, 0);
  EXPECT_EQ(harness.CallerPlainText(), Lines(1, 100));
}

TEST(DisplayFileTest, AMissingFileIsAnIoError) {
  DoorHarness harness;
  try {
    DisplayFile(harness.door, "C:\\ZARVIK\\NOWHERE.ANS", 0);
    FAIL() << "no error";
  } catch (const IoError& error) {
    // DOS error 2, file not found.
    EXPECT_EQ(error.Number(), 2);
  }
  EXPECT_FALSE(DisplayFileExists(harness.door, "C:\\ZARVIK\\NOWHERE.ANS"));
}

TEST(DisplayFileTest, NamesFollowTheCallersKind) {
  DoorHarness colour;
  EXPECT_EQ(DisplayFileName(colour.door, "C:\\ZARVIK\\TUTOR1"), "C:\\ZARVIK\\TUTOR1.ANS");
  DoorHarness plain({.ansiCaller = false});
  EXPECT_EQ(DisplayFileName(plain.door, "C:\\ZARVIK\\TUTOR1"), "C:\\ZARVIK\\TUTOR1.ASC");
  // A lower-case file on disk is found by its upper-case name.
  plain.WriteFile("C:\\ZARVIK\\tutor1.asc", "x");
  EXPECT_TRUE(DisplayFileExists(plain.door, "C:\\ZARVIK\\TUTOR1.ASC"));
}

}  // namespace
}  // namespace zvk
