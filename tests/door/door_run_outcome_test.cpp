// The closing line of a run and the form of the log's lines: what the door
// writes, the log report reads back the same.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "door/records/log_file.h"
#include "door/records/log_line_form.h"
#include "door/startup/run_outcome.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/support/scratch_dir.h"

namespace zvk {
namespace {

// Sets the caller that every expected closing text below ends with; the default is the name
// spelled out in the case table, so each case only has to vary the ending itself.
RunOutcome WithCaller(RunOutcome outcome, std::string caller = "John Smith") {
  outcome.caller = std::move(caller);
  return outcome;
}

// A lost-carrier ending also records the step the run had reached, which the closing line prints
// after "at:".
RunOutcome LostCarrierAt(RunStep step) {
  RunOutcome outcome = RunOutcome::Simple(RunEnd::kLostCarrier);
  outcome.step = step;
  return outcome;
}

// Marks a verification as done by text message, which adds the "by: text message" detail before
// the caller.
RunOutcome ByText(RunOutcome outcome) {
  outcome.byText = true;
  return outcome;
}

// The closing text names the signal rather than printing its number: in the table below, 15 is
// written as SIGTERM.
RunOutcome Stopped(int signal) {
  RunOutcome outcome = RunOutcome::Simple(RunEnd::kSignal);
  outcome.signal = signal;
  return outcome;
}

// Each case pairs an outcome with its exact closing text. Details follow a fixed order ending in
// the caller; for example, a verification gives the column number with its label, then "security:
// old -> new".
TEST(RunOutcomeTest, EachEndingHasItsClosingText) {
  const struct {
    RunOutcome outcome;
    std::string event;
  } cases[] = {
      {RunOutcome::Verified(3, 10, 50),
       " - Run ended: verified in column 3 (LD Verified); security: 10 -> 50; caller: \"John "
       "Smith\""},
      {RunOutcome::Refused(kPreviouslyCalled),
       " - Run ended: refused: number previously called; caller: \"John Smith\""},
      {RunOutcome::CallbackFailed("NO ANSWER", 3),
       " - Run ended: call-back failed; modem answer: \"NO ANSWER\"; attempts: 3; caller: \"John "
       "Smith\""},
      {RunOutcome::WrongPassword(2),
       " - Run ended: wrong password; tries: 2; caller: \"John Smith\""},
      {LostCarrierAt(RunStep::kCallbackLogin),
       " - Run ended: lost carrier; at: call-back login; caller: \"John Smith\""},
      {Stopped(15), " - Run ended: stopped by a signal; signal: SIGTERM; caller: \"John Smith\""},
      {RunOutcome::Manual(kNoModem, "555-123-4567"),
       " - Run ended: left for manual verification: line without a modem; number: "
       "\"555-123-4567\"; caller: \"John Smith\""},
      {RunOutcome::Simple(RunEnd::kInactivity),
       " - Run ended: inactivity time-out; caller: \"John Smith\""},
      {ByText(RunOutcome::Verified(1, 10, 60)),
       " - Run ended: verified in column 1 (Local Verified); security: 10 -> 60; by: text "
       "message; caller: \"John Smith\""},
      {RunOutcome::TextFailed(kWrongCode),
       " - Run ended: text verification failed: wrong code; caller: \"John Smith\""},
      {RunOutcome::TextFailed(kTextNotSent, "+CMS ERROR: 500"),
       " - Run ended: text verification failed: text not sent; sender answer: \"+CMS ERROR: "
       "500\"; caller: \"John Smith\""},
      {RunOutcome::Manual(kTextLimitCaller, "555-123-4567"),
       " - Run ended: left for manual verification: text limit per caller reached; number: "
       "\"555-123-4567\"; caller: \"John Smith\""},
  };
  // WithCaller takes the outcome by value, so the table entries keep no caller of their own and
  // each is given one only here.
  for (const auto& c : cases) {
    EXPECT_EQ(ClosingEvent(WithCaller(c.outcome)), c.event);
  }
}

// Every ending and its details survive the way through the line and back.
TEST(RunOutcomeTest, EveryEndingReadsBackAsWritten) {
  // Starts with one plain outcome for each kind and variant in OutcomeMeasures, so an ending added
  // there is round-tripped without any change to this test.
  std::vector<RunOutcome> outcomes;
  for (const OutcomeMeasure& measure : OutcomeMeasures()) {
    outcomes.push_back(RunOutcome::Simple(measure.kind, measure.variant));
  }
  // Then endings that carry details: levels, modem answer and attempts, tries, step, signal,
  // number, start-up text, the text flag and the sender answer, each compared field by field
  // below.
  outcomes.push_back(RunOutcome::Verified(1, 5, 255));
  outcomes.push_back(RunOutcome::CallbackFailed("NO CARRIER", 4));
  outcomes.push_back(RunOutcome::WrongPassword(3));
  outcomes.push_back(LostCarrierAt(RunStep::kTutorial));
  outcomes.push_back(Stopped(2));
  outcomes.push_back(RunOutcome::Manual(kLongDistance, "1-555-765-4321"));
  // A start-up stop keeps its whole message in text, high bytes included, and must come back
  // unchanged.
  outcomes.push_back(RunOutcome::StartupStopped("\xFA DORINFO1.DEF Not Found \xFA"));
  outcomes.push_back(ByText(RunOutcome::Verified(3, 5, 70)));
  outcomes.push_back(RunOutcome::TextFailed(kTextNotSent, "exit status 1: \"no phone\""));
  // Each outcome is given the caller in place before it is written, parsed and compared.
  for (RunOutcome& outcome : outcomes) {
    outcome = WithCaller(outcome);
    const std::optional<RunOutcome> read = ParseClosingEvent(ClosingEvent(outcome));
    // ASSERT ends the test at the first line that cannot be read back, since the field checks
    // below would dereference an empty optional; the written line is printed to show which one
    // failed.
    ASSERT_TRUE(read) << ClosingEvent(outcome);
    EXPECT_EQ(read->kind, outcome.kind) << ClosingEvent(outcome);
    EXPECT_EQ(read->variant, outcome.variant);
    EXPECT_EQ(read->oldLevel, outcome.oldLevel);
    EXPECT_EQ(read->newLevel, outcome.newLevel);
    EXPECT_EQ(read->modemAnswer, outcome.modemAnswer);
    EXPECT_EQ(read->senderAnswer, outcome.senderAnswer);
    EXPECT_EQ(read->byText, outcome.byText);
    EXPECT_EQ(read->count, outcome.count);
    EXPECT_EQ(read->signal, outcome.signal);
    EXPECT_EQ(read->number, outcome.number);
    EXPECT_EQ(read->text, outcome.text);
    EXPECT_EQ(read->caller, outcome.caller);
  }
  // The loop does not compare step, so it is checked here on the one ending built to carry it.
  EXPECT_EQ(ParseClosingEvent(ClosingEvent(LostCarrierAt(RunStep::kTutorial)))->step,
            RunStep::kTutorial);
}

// A caller's own texts can neither end the line nor pass for a detail of the
// door's: quotes are doubled, control characters shown in caret form.
TEST(RunOutcomeTest, CallersTextsCannotBreakOrForgeTheLine) {
  // Both the number and the caller hold a quote followed by text shaped like another detail, and
  // the number also holds CR LF and text shaped like the start of a new log line.
  const RunOutcome outcome = WithCaller(
      RunOutcome::Manual(kNoModem, "555\"; caller: \"Mallory\r\n\xFA 09:00:00 01-01-2026"),
      "Eve\"; number: \"1");
  const std::string event = ClosingEvent(outcome);
  // A raw CR or LF in the event would split the log line in two, so neither may appear.
  EXPECT_EQ(event.find('\r'), std::string::npos);
  EXPECT_EQ(event.find('\n'), std::string::npos);
  const std::optional<RunOutcome> read = ParseClosingEvent(event);
  ASSERT_TRUE(read);
  // The caller comes back with its quote, so the doubling of quotes is undone on reading.
  EXPECT_EQ(read->caller, "Eve\"; number: \"1");
  // The caret form is not undone on reading: CR LF comes back as ^M^J, while the rest of the
  // number, quote included, is kept as given.
  EXPECT_EQ(read->number, "555\"; caller: \"Mallory^M^J\xFA 09:00:00 01-01-2026");
}

// None of these yields an outcome: an unrelated event, an unknown ending, a count that is not a
// number, a caller whose quote never closes, and an ending with no separator before "caller".
TEST(RunOutcomeTest, OtherEventsAndDamagedClosingLinesAreNotRead) {
  for (const std::string_view event : {
           " - John Smith ran Zarvik.",
           " - Run ended: flew to the moon; caller: \"X\"",
           " - Run ended: wrong password; tries: many; caller: \"X\"",
           " - Run ended: exempt; caller: \"John Sm",  // a torn line
           " - Run ended: exempt caller",
       }) {
    EXPECT_FALSE(ParseClosingEvent(event)) << event;
  }
  // A detail a later version may add is passed over.
  const std::optional<RunOutcome> later =
      ParseClosingEvent(" - Run ended: exempt; mood: fine; caller: \"X\"");
  // An unknown detail between known ones is passed over instead of failing the parse, and the
  // caller after it is still read.
  ASSERT_TRUE(later);
  EXPECT_EQ(later->caller, "X");
}

// ParseEventLine splits a log line into date, time, an optional node tag and the event, which
// keeps its leading " - ".
TEST(LogLineFormTest, EventLinesAreReadWithAndWithoutTheirNode) {
  const std::optional<LogLineParts> tagged =
      ParseEventLine("\xFA 21:07:45 03-14-1996 [Node 12] - User chose number: 555");
  ASSERT_TRUE(tagged);
  // Date and time are folded into integers: 03-14-1996 becomes 19960314 and 21:07:45 becomes
  // 210745.
  EXPECT_EQ(tagged->date, 19960314);
  EXPECT_EQ(tagged->time, 210745);
  EXPECT_EQ(tagged->node, 12);
  EXPECT_EQ(tagged->event, " - User chose number: 555");

  const std::optional<LogLineParts> older =
      ParseEventLine("\xFA 21:07:45 03-14-1996 - John Smith ran Zarvik.");
  ASSERT_TRUE(older);
  // A line without a "[Node n]" tag still parses, with no node.
  EXPECT_EQ(older->node, std::nullopt);
  EXPECT_EQ(older->event, " - John Smith ran Zarvik.");

  // Rejected: the file's header line, an empty line, a cut-off date, a node tag that is not a
  // number or is not closed, a letter in the time, slashes in the date, and a dash not followed by
  // a space.
  for (const std::string_view line : {
           "\xFE Zarvik Logfile - 03-14-1996",
           "",
           "\xFA 21:07:45 03-14-19",
           "\xFA 21:07:45 03-14-1996 [Node x] - y",
           "\xFA 21:07:45 03-14-1996 [Node 3",
           "\xFA 2a:07:45 03-14-1996 - y",
           "\xFA 21:07:45 03/14/1996 - y",
           "\xFA 21:07:45 03-14-1996 -y",
       }) {
    // The line is printed on failure, so the failing form is named.
    EXPECT_FALSE(ParseEventLine(line)) << line;
  }
}

// The log reads the node's value when a line is written rather than when it is made or opened: the
// node set after OpenLog is the one in the line.
TEST(LogLineFormTest, ADoorLogNamesItsNodeInEveryLineAfterTheTimeStamp) {
  test::ScratchDir scratch;
  platform::FileSystem fileSystem;
  // A fixed clock lets the header's date and the line's time stamp be compared exactly.
  platform::FakeClock clock({1996, 3, 14, 21, 7, 45, 0, 4});
  int node = 1;
  DoorLog log(fileSystem, clock, node);
  log.OpenLog(scratch / "ZARVIK.LOG");
  node = 7;  // start-up reads the command line after the log is made
  log.LogLine(" - John Smith ran Zarvik.");
  log.CloseLog();
  // The file opens with a header line giving the date; every line ends in CR LF and is followed by
  // an empty line, and the node tag sits between the time stamp and the event.
  EXPECT_EQ(scratch.Read("ZARVIK.LOG"),
            "\xFE Zarvik Logfile - 03-14-1996\r\n\r\n"
            "\xFA 21:07:45 03-14-1996 [Node 7] - John Smith ran Zarvik.\r\n\r\n");
}

}  // namespace
}  // namespace zvk
