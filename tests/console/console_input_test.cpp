/*
 * Tests the console's input side on a remote or local rig driven by a fake clock. It covers single
 * keys from the caller or the local keyboard, line editing with echo on both screens, carrier
 * loss, the time limit, inactivity, reading a waiting key from chosen sides, waiting for Enter,
 * scoped switches and the dropping of typed-ahead keys. Keys are scheduled on the clock with
 * TypeAt or LocalKeysAt, so a wait returns only once the clock reaches them. Where the program
 * ends, ProgramEndOf catches the ending and returns its code, which these tests expect to be 0.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/support/console_rig.h"
#include "platform/keyboard.h"

namespace zvk::test {
namespace {

TEST(ConsoleReadKey, WaitsForTheCallerAfterSendingThePrompt) {
  ConsoleRig rig;
  rig.OpenRemote();
  rig.console.ConsoleWrite("Press a key: ");
  std::string shownWhileWaiting;
  // Runs at 2000 ms while the read is still waiting, to record what the caller saw before any key
  // was taken. The prompt's trailing blank does not show in Row.
  rig.clock.Schedule(2000, [&] { shownWhileWaiting = rig.line.Caller().Row(1); });
  rig.line.TypeAt(2000, "x");
  const platform::Millis start = rig.clock.Monotonic();
  EXPECT_EQ(rig.console.ConsoleReadKey(), 'x');
  EXPECT_EQ(shownWhileWaiting, "Press a key:");
  EXPECT_GE(rig.clock.Monotonic() - start, 2000);
  // The read returns no sooner than the key arrives and no later than one kSliceMillis after it,
  // which bounds how long a wait slice may last.
  EXPECT_LT(rig.clock.Monotonic() - start, 2000 + console::Console::kSliceMillis + 1);
}

TEST(ConsoleReadKey, TakesLocalKeysAndSkipsTheExtendedPrefix) {
  ConsoleRig rig;
  rig.OpenRemote();
  rig.LocalKeysAt(300, "k");
  EXPECT_EQ(rig.console.ConsoleReadKey(), 'k');
  rig.LocalKeysAt(100, "\x1B[A");  // up arrow: 0 then scan code H
  EXPECT_EQ(rig.console.ConsoleReadKey(), platform::scan::kUp);
  // From the caller, a lone ESC is returned as 0x1B and does not start an arrow.
  rig.line.TypeAt(100, "\x1B");
  EXPECT_EQ(rig.console.ConsoleReadKey(), 0x1B) << "the caller's ESC is a plain key";
}

TEST(ConsoleReadKey, LocalKeysWaitWhileTheLocalKeyboardIsOff) {
  ConsoleRig rig;
  rig.OpenRemote();
  rig.console.Switches().ConsoleLocalKeyboard = false;
  rig.LocalKeysAt(100, "s");
  rig.line.TypeAt(3000, "c");
  // The local "s" at 100 ms is passed over while the switch is off, and the caller's "c" at 3000
  // ms is returned instead.
  EXPECT_EQ(rig.console.ConsoleReadKey(), 'c');
  rig.console.Switches().ConsoleLocalKeyboard = true;
  // The local key was kept, not dropped, and is read once the keyboard is back on.
  EXPECT_EQ(rig.console.ConsoleReadKey(), 's');
}

TEST(ConsoleReadKey, LocalModeWithTheKeyboardOffWaitsWithoutSpinning) {
  ConsoleRig rig;
  rig.OpenLocal(0);  // no time left: the first pass ends the program
  rig.console.Switches().ConsoleLocalKeyboard = false;
  rig.keyboard.Feed("z");
  // The fed key cannot be taken with the keyboard off, so only the exhausted time ends the wait.
  EXPECT_EQ(ProgramEndOf([&] { rig.console.ConsoleReadKey(); }), 0);
  EXPECT_GT(rig.clock.TimeWaited(), 0) << "an untakeable key still gives up the slice";
}

struct LineCase {
  const char* name;
  int maximum;
  bool upperCase;
  std::string keys;
  std::string result;
};

TEST(ConsoleReadLine, EditsAndEchoesOnBothScreens) {
  // Tab adds five blanks, cut at the maximum: with a maximum of 4, "ab" becomes "ab  ". On a full
  // line tab is ignored, but backspace still works. Ctrl-Y removes the last word and the blank
  // before it, or the whole line if it holds one word. Ctrl-X clears the line. Control bytes, DEL,
  // ESC and bytes above 127 are dropped, backspace on an empty line does nothing, and the maximum
  // is capped at 80.
  const std::vector<LineCase> cases = {
      {"maximum 4", 4, false, "abcdef\r", "abcd"},
      {"tab to the maximum", 4, false, "ab\t\r", "ab  "},
      {"tab of five", 20, false, "ab\t\r", "ab     "},
      {"full line ignores tab", 2, false, "ab\tc\r", "ab"},
      {"ctrl-y deletes the last word", 20, false, "one two\x19\r", "one"},
      {"ctrl-y on one word", 20, false, "word\x19z\r", "z"},
      {"ctrl-x clears", 20, false, "abc\x18xy\r", "xy"},
      {"backspace", 20, false, "\babc\b\bz\r", "az"},
      {"full line takes backspace", 2, false, "abc\bd\r", "ad"},
      {"upper case", 20, true, "abC1z\r", "ABC1Z"},
      {"control and high bytes ignored", 20, false,
       "a\x01\x7F\xE9\x1B"
       "b\r",
       "ab"},
      {"empty line", 20, false, "\r", ""},
      {"maximum 0", 0, false, "abc\r", ""},
      {"never more than 80", 200, false, std::string(85, 'q') + "\r", std::string(80, 'q')},
  };
  for (const LineCase& c : cases) {
    // A fresh rig for each case, so the echo of one case cannot show on another's row.
    ConsoleRig rig;
    rig.OpenRemote();
    rig.line.TypeAt(1000, c.keys);
    EXPECT_EQ(rig.console.ConsoleReadLine(c.maximum, c.upperCase), c.result) << c.name;
    rig.line.Flush();
    const std::string shown = c.result.substr(0, std::min<std::size_t>(c.result.size(), 80));
    // Row and LocalRow drop trailing blanks, so blanks that tab added at the end are trimmed
    // before comparing.
    std::string trimmed = shown;
    while (!trimmed.empty() && trimmed.back() == ' ') {
      trimmed.pop_back();
    }
    EXPECT_EQ(rig.line.Caller().Row(1), trimmed) << c.name;
    EXPECT_EQ(rig.LocalRow(1), trimmed) << c.name;
    // An 80-character line fills the last column, so the cursor check is left out for that case.
    if (c.result.size() < 80) {
      EXPECT_EQ(rig.screen.WhereX(), static_cast<int>(c.result.size()) + 1)
          << c.name << ": the cursor stands after the line";
    }
    // Reading a line sends no line end of its own, even after Enter.
    EXPECT_EQ(rig.line.ToCaller().find("\r\n"), std::string::npos) << c.name << ": no line end";
  }
}

TEST(ConsoleReadLine, EchoCharacterHidesWhatIsTyped) {
  ConsoleRig rig;
  rig.OpenRemote();
  // With 0xFE as echo character, each typed key shows as that byte on both sides, while the
  // returned text is the real input, upper-cased.
  rig.console.Switches().ConsoleEchoChar = 0xFE;
  rig.line.TypeAt(500, "secret\r");
  EXPECT_EQ(rig.console.ConsoleReadLine(15, true), "SECRET");
  rig.line.Flush();
  EXPECT_EQ(rig.line.ToCaller(), std::string(6, '\xFE'));
  EXPECT_EQ(rig.LocalRow(1), std::string(6, '\xFE'));
  EXPECT_EQ(rig.line.Caller().ByteAt(6, 1), 0xFE);
}

TEST(ConsoleCarrier, LossEndsTheProgramWithALocalMessageOnly) {
  ConsoleRig rig;
  rig.OpenRemote();
  rig.console.ConsoleWriteLn("Menu", 1);
  // The carrier drops at 5000 ms, during the key wait that follows.
  rig.line.CallerHangsUpAt(5000);
  EXPECT_EQ(ProgramEndOf([&] { rig.console.ConsoleReadKey(); }), 0);
  EXPECT_FALSE(rig.console.State().ConsoleOnline);
  // WriteLn left the cursor at the start of row 2, and the message is on row 3, so a line end
  // comes before it. Attribute 12 is light red on black.
  EXPECT_EQ(rig.LocalRow(3), "* Lost Carrier!");
  EXPECT_EQ(rig.LocalAttribute(1, 3), 12);
  // Nothing about the loss is sent to the line.
  EXPECT_EQ(rig.line.FromDoor().find("Lost"), std::string::npos);
  EXPECT_TRUE(rig.line.Opened()) << "a dead line is neither flushed nor released";
  EXPECT_EQ(rig.screen.TextAttribute(), 0x07);
}

TEST(ConsoleCarrier, AnEmptyHandlerKeepsTheWaitGoing) {
  ConsoleRig rig;
  rig.OpenRemote();
  int lost = 0;
  // A handler of the test's own replaces the default, so the carrier loss no longer ends the
  // program, and the modem's bytes arrive as keys.
  rig.console.SetOnCarrierLost([&] { ++lost; });
  rig.line.CallerHangsUpAt(1000);
  rig.LocalKeysAt(5000, "y");
  std::string keys;
  while (keys.empty() || keys.back() != 'y') {
    keys.push_back(static_cast<char>(rig.console.ConsoleReadKey()));
  }
  EXPECT_EQ(keys, "\r\nNO CARRIER\r\ny") << "the modem's word, then the SysOp's key";
  EXPECT_GT(lost, 0);
  // Passing nullptr installs an empty function, which does nothing; it does not bring back the
  // default.
  rig.console.SetOnCarrierLost(nullptr);
  rig.LocalKeysAt(3000, "n");
  EXPECT_EQ(rig.console.ConsoleReadKey(), 'n') << "an empty function does nothing";
  // Only UseDefaultOnCarrierLost restores the ending. The carrier is still gone, so the next read
  // ends the program.
  rig.console.UseDefaultOnCarrierLost();
  EXPECT_EQ(ProgramEndOf([&] { rig.console.ConsoleReadKey(); }), 0);
}

struct TimeCase {
  std::int32_t timeLeft;
  std::string shown;
};

TEST(ConsoleTimeLeft, NoTimeLeftEndsTheFirstKeyWait) {
  // Negative time is shown with a minus sign as hours, minutes and seconds: -3725 seconds is 1 h 2
  // min 5 s, "-01:02:05".
  const std::vector<TimeCase> cases = {{0, "00:00:00"}, {-75, "-00:01:15"}, {-3725, "-01:02:05"}};
  for (const TimeCase& c : cases) {
    ConsoleRig rig;
    // The argument to OpenRemote is the time left. The key at 100 ms would end the wait, but the
    // time check comes first.
    rig.OpenRemote(c.timeLeft);
    rig.line.TypeAt(100, "a");
    EXPECT_EQ(ProgramEndOf([&] { rig.console.ConsoleReadKey(); }), 0);
    CallerTerminal& caller = rig.line.Caller();
    EXPECT_EQ(caller.Row(1), c.shown);
    EXPECT_EQ(caller.Row(3), "* Daily time limit has been exceeded!");
    // Foreground colour 12 is light red.
    EXPECT_EQ(caller.ColourAt(1, 3).foreground, 12);
    EXPECT_EQ(rig.LocalRow(1), c.shown);
    EXPECT_EQ(rig.LocalRow(3), "* Daily time limit has been exceeded!");
    EXPECT_FALSE(rig.line.Opened()) << "the caller is still there: the line is released";
  }
}

// True when the text appears anywhere in everything the caller has received so far.
bool Sent(ConsoleRig& rig, std::string_view text) {
  return rig.line.ToCaller().find(text) != std::string::npos;
}

// Every kind of key wait: a key, a key from either side, a line.
const std::vector<std::pair<const char*, std::function<void(console::Console&)>>> kKeyWaits = {
    {"ConsoleReadKey", [](console::Console& console) { console.ConsoleReadKey(); }},
    {"WaitKey", [](console::Console& console) { console.WaitKey(true, true); }},
    {"ConsoleReadLine", [](console::Console& console) { console.ConsoleReadLine(20, false); }},
};

TEST(ConsoleTimeLeft, TheTimeLimitEndsEveryKeyWait) {
  for (const auto& [name, wait] : kKeyWaits) {
    SCOPED_TRACE(name);
    ConsoleRig rig;
    // The key comes at 600 s, far past the bound checked below, and inactivity is switched off, so
    // only the time limit can end the wait.
    rig.OpenRemote(2);
    rig.console.SetInactivityLimit(0);
    rig.line.TypeAt(600'000, "\r");
    const platform::Millis start = rig.clock.Monotonic();
    EXPECT_EQ(ProgramEndOf([&] { wait(rig.console); }), 0);
    // The wait ends within 120 s plus one kKeyWaitMillis of its start.
    EXPECT_LE(rig.clock.Monotonic() - start, 120'000 + console::Console::kKeyWaitMillis);
    EXPECT_TRUE(Sent(rig, "* Daily time limit has been exceeded!"));
  }
}

TEST(ConsoleInactivity, ACallerWhoSendsNothingIsWarnedThenTreatedAsGone) {
  for (const auto& [name, wait] : kKeyWaits) {
    SCOPED_TRACE(name);
    ConsoleRig rig;
    rig.OpenRemote();
    // A limit of 3 with the checks below means no warning by 119 s, a warning by 121 s, and the
    // ending between 180 s and 180 s plus kKeyWaitMillis.
    rig.console.SetInactivityLimit(3);
    std::string warnedBy2m;
    // Starts true so that the check fails if the 119 s callback never ran.
    bool warnedBefore2m = true;
    rig.clock.Schedule(119'000, [&] { warnedBefore2m = Sent(rig, "still there"); });
    // A string, not a bool, so that a callback that never ran (empty) differs from one that found
    // no warning ("no").
    rig.clock.Schedule(121'000, [&] { warnedBy2m = Sent(rig, "still there") ? "yes" : "no"; });
    const platform::Millis start = rig.clock.Monotonic();
    EXPECT_EQ(ProgramEndOf([&] { wait(rig.console); }), 0);
    EXPECT_GE(rig.clock.Monotonic() - start, 180'000);
    EXPECT_LE(rig.clock.Monotonic() - start, 180'000 + console::Console::kKeyWaitMillis);
    EXPECT_FALSE(warnedBefore2m);
    EXPECT_EQ(warnedBy2m, "yes");
    EXPECT_TRUE(Sent(rig, "* Are you still there? Press a key within a minute to stay on line."));
    EXPECT_TRUE(Sent(rig, "* Inactivity time-out! Returning you to the BBS."));
    EXPECT_FALSE(rig.line.Opened()) << "the line is released as for a lost carrier";
  }
}

TEST(ConsoleInactivity, EachKeyStartsTheCountAgainAndZeroSwitchesItOff) {
  ConsoleRig rig;
  rig.OpenRemote();
  rig.console.SetInactivityLimit(5);
  // 290 s is short of the 5-minute limit, so the second key at another 290 s only comes in time if
  // the first key restarted the count.
  rig.line.TypeAt(290'000, "a");
  EXPECT_EQ(rig.console.ConsoleReadKey(), 'a');
  rig.line.TypeAt(290'000, "b");
  EXPECT_EQ(rig.console.ConsoleReadKey(), 'b');
  rig.console.SetInactivityLimit(0);
  // Only text sent after this point is searched for a warning.
  const std::size_t sent = rig.line.ToCaller().size();
  // An hour without keys brings no warning once the limit is 0.
  rig.line.TypeAt(3'600'000, "c");
  EXPECT_EQ(rig.console.ConsoleReadKey(), 'c');
  EXPECT_EQ(rig.line.ToCaller().find("still there", sent), std::string::npos);
}

struct TakeKeyCase {
  std::string name;
  std::string local;   // keys on the local keyboard
  std::string caller;  // bytes from the caller
  bool takeLocal;
  std::optional<console::ConsoleKey> taken;
};

// A menu's key from either side: local extended keys and the caller's ANSI
// arrows arrive as the PC's second codes; local keys stay when not taken.
TEST(ConsoleTakeKey, ReadsTheKeyThatWaitsFromTheSidesAsked) {
  using console::ConsoleKey;
  // The caller's ESC[b comes back as extended 'P', the PC's down-arrow code. Any other ESC[
  // sequence yields its last character as a plain key, and ESC before an ordinary character yields
  // that character. With both sides waiting, the local key wins; if local keys are not taken, the
  // caller's key is returned.
  const TakeKeyCase cases[] = {
      {"nothing waits", "", "", true, std::nullopt},
      {"local character", "q", "", true, ConsoleKey{'q', false}},
      {"local arrow", "\x1B[A", "", true, ConsoleKey{platform::scan::kUp, true}},
      {"local key first", "l", "c", true, ConsoleKey{'l', false}},
      {"local key not taken", "l", "c", false, ConsoleKey{'c', false}},
      {"caller's arrow", "", "\x1B[b", true, ConsoleKey{'P', true}},
      {"caller's other sequence", "", "\x1B[x", true, ConsoleKey{'x', false}},
      {"caller's plain escape", "", "\x1Bq", true, ConsoleKey{'q', false}},
  };
  for (const TakeKeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    ConsoleRig rig;
    rig.OpenRemote();
    // Both sides' keys arrive at 10 ms, and the 500 ms pause lets them in before TakeKey looks,
    // since TakeKey does not wait.
    rig.LocalKeysAt(10, c.local);
    rig.line.TypeAt(10, c.caller);
    rig.console.Pause(500);
    const std::optional<ConsoleKey> taken = rig.console.TakeKey(c.takeLocal, true);
    ASSERT_EQ(taken.has_value(), c.taken.has_value());
    if (taken) {
      EXPECT_EQ(taken->code, c.taken->code);
      EXPECT_EQ(taken->extended, c.taken->extended);
    }
  }
}

// The caller's Enter after the call-back: the local keyboard is switched off.
TEST(ConsoleWaitForEnter, DropsEveryOtherKeyFromTheSidesAsked) {
  ConsoleRig rig;
  rig.OpenRemote();
  // The local keyboard is off, and WaitForEnter(false, true) asks for the caller's side only.
  rig.console.Switches().ConsoleLocalKeyboard = false;
  rig.LocalKeysAt(1000, "\r");
  rig.line.TypeAt(2000, "x\x1B[A");
  rig.line.TypeAt(3000, "\r");
  rig.line.TypeAt(4000, "after");
  const platform::Millis start = rig.clock.Monotonic();
  rig.console.WaitForEnter(false, true);
  // The return falls between 3000 and 4000 ms. The caller's "x" and arrow at 2000 ms are dropped,
  // the Enter at 3000 ms ends the wait, and "after" is not yet reached.
  EXPECT_GE(rig.clock.Monotonic() - start, 3000);
  EXPECT_LT(rig.clock.Monotonic() - start, 4000);
  // TakeKey(true, false) looks at the local side only; the local Enter at 1000 ms was not consumed
  // by the wait.
  EXPECT_EQ(rig.console.TakeKey(true, false)->code, '\r') << "the local Enter stays";
}

// A screen that switches the console for a while gives the switches back on
// every way out, an ending of the program included.
TEST(ConsoleScopedSwitches, PutsTheSwitchesBackWhenTheScopeEndsByAnException) {
  ConsoleRig rig;
  rig.OpenRemote();
  rig.console.Switches().ConsoleEchoChar = '*';
  EXPECT_EQ(ProgramEndOf([&] {
              // A copy of the current switches, changed and then installed for the lifetime of
              // switches.
              console::ConsoleSwitches quiet = rig.console.Switches();
              quiet.ConsoleLocalOutput = false;
              quiet.ConsoleLocalKeyboard = false;
              quiet.ConsoleEchoChar = 0;
              const console::ScopedSwitches switches(rig.console, quiet);
              EXPECT_FALSE(rig.console.Switches().ConsoleLocalOutput);
              // ConsoleExit leaves the lambda by an exception that ProgramEndOf catches, so the
              // ScopedSwitches destructor runs on the way out.
              rig.console.ConsoleExit();
            }),
            0);
  EXPECT_TRUE(rig.console.Switches().ConsoleLocalOutput);
  EXPECT_TRUE(rig.console.Switches().ConsoleLocalKeyboard);
  EXPECT_EQ(rig.console.Switches().ConsoleEchoChar, '*');
}

TEST(ConsoleClearLine, SendsWhatWasWrittenAndDropsTheKeysTypedAhead) {
  ConsoleRig rig;
  rig.OpenRemote();
  rig.line.TypeAt(10, "typed ahead");
  // The typed-ahead bytes have arrived by the time Pause returns, so ClearLine has input to drop.
  rig.console.Pause(500);
  rig.console.ConsoleWrite("header");
  rig.console.ConsoleClearLine();
  // The header written just before ClearLine is still delivered; only the input is dropped.
  EXPECT_NE(rig.line.ToCaller().find("header"), std::string::npos);
  EXPECT_FALSE(rig.console.TakeKey(true, true).has_value());
}

}  // namespace
}  // namespace zvk::test
