// ZARVIK --report over logs written line by line here: the counts per day,
// the waiting list, rotated files in any order, and lines it cannot read.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "door/startup/run_outcome.h"
#include "door/tools/log_report.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/support/scratch_dir.h"
#include "shared/config_record.h"

namespace zvk {
namespace {

// "· HH:MM:SS MM-DD-2026 [Node n]" + event, with its line end.
std::string Line(std::string_view date, std::string_view time, int node, std::string_view event) {
  // Line puts the event straight after the closing bracket, so each event passed in carries its
  // own leading " - ", as Start's does. Every line ends in CRLF.
  return "\xFA " + std::string(time) + " " + std::string(date) + "-2026 [Node " +
         std::to_string(node) + "]" + std::string(event) + "\r\n";
}

// The outcome is taken by value, so setting its caller here leaves the caller's copy untouched.
// The event text comes from ClosingEvent rather than being spelled out in the test.
std::string Closing(std::string_view date, std::string_view time, int node, RunOutcome outcome,
                    std::string caller) {
  outcome.caller = std::move(caller);
  return Line(date, time, node, ClosingEvent(outcome));
}

// Start writes the line that begins a run on a node. A second Start on the same node before any
// closing marks the earlier run as unclosed.
std::string Start(std::string_view date, std::string_view time, int node, std::string_view name) {
  return Line(date, time, node, " - " + std::string(name) + " ran Zarvik.");
}

// Finds the column for a (kind, variant) pair by its position in OutcomeMeasures(), so
// DayCounts::endings must be indexed in that same order. Endings without a variant use 0. An
// unknown pair fails the test and returns -1, which no expected count matches.
long long Count(const DayCounts& day, RunEnd kind, int variant = 0) {
  const std::vector<OutcomeMeasure>& measures = OutcomeMeasures();
  for (std::size_t i = 0; i < measures.size(); ++i) {
    if (measures[i].kind == kind && measures[i].variant == variant) {
      return day.endings[i];
    }
  }
  ADD_FAILURE() << "no such measure";
  return -1;
}

// Keeps the names in the order StillWaiting gives them, so one comparison checks both who waits
// and their order.
std::vector<std::string> WaitingNames(const LogReport& report) {
  std::vector<std::string> names;
  for (const WaitingCaller& caller : report.StillWaiting()) {
    names.push_back(caller.name);
  }
  return names;
}

class LogReportTest : public ::testing::Test {
 protected:
  // Two nodes' runs of two days, interleaved as on a real board.
  std::string TwoDays() const {
    // The header and the blank CRLF lines between runs are expected to count as neither runs nor
    // skipped lines, since the first test wants Skipped() to be 0. Bob on node 2 closes before Ann
    // on node 1. His kNoModem manual ending makes him the one caller left waiting.
    return "\xFE Zarvik Logfile - 12-01-2026\r\n\r\n" + Start("12-01", "09:00:00", 1, "Ann") +
           Start("12-01", "09:00:30", 2, "Bob") +
           Closing("12-01", "09:02:00", 2, RunOutcome::Manual(kNoModem, "555-111-2222"), "Bob") +
           "\r\n" + Closing("12-01", "09:05:00", 1, RunOutcome::Verified(1, 10, 50), "Ann") +
           "\r\n" + Start("12-02", "10:00:00", 1, "Cy") +
           Closing("12-02", "10:01:00", 1, RunOutcome::Refused(kPreviouslyCalled), "Cy") + "\r\n" +
           Start("12-02", "11:00:00", 2, "Dee") +
           Closing("12-02", "11:04:00", 2, RunOutcome::CallbackFailed("BUSY", 3), "Dee") + "\r\n";
  }
  // Each test gets its own directory, and Write returns the path of the file it creates there.
  test::ScratchDir scratch_;
};

TEST_F(LogReportTest, EachDayCountsItsRunsByHowTheyEnded) {
  // Two empty optionals mean no lower or upper date limit.
  LogReport report(std::nullopt, std::nullopt);
  ASSERT_TRUE(report.ReadFile(scratch_.Write("ZARVIK.LOG", TwoDays())));

  ASSERT_EQ(report.Days().size(), 2u);
  // Days are keyed by an int of the form YYYYMMDD: "12-01" in 2026 gives 20261201.
  const DayCounts& first = report.Days().at(20261201);
  EXPECT_EQ(first.runs, 2);
  // Verified(1, 10, 50) is expected under variant 1, which is its first argument.
  EXPECT_EQ(Count(first, RunEnd::kVerified, 1), 1);
  EXPECT_EQ(Count(first, RunEnd::kManual, kNoModem), 1);
  const DayCounts& second = report.Days().at(20261202);
  EXPECT_EQ(second.runs, 2);
  EXPECT_EQ(Count(second, RunEnd::kRefused, kPreviouslyCalled), 1);
  EXPECT_EQ(Count(second, RunEnd::kCallbackFailed), 1);
  EXPECT_EQ(report.Total().runs, 4);
  EXPECT_EQ(report.Skipped(), 0);
  ASSERT_EQ(report.StillWaiting().size(), 1u);
  // Time is kept as HHMMSS in an int, so "09:02:00" becomes 90200.
  const WaitingCaller bob = report.StillWaiting()[0];
  EXPECT_EQ(bob.name, "Bob");
  EXPECT_EQ(bob.number, "555-111-2222");
  EXPECT_EQ(bob.node, 2);
  EXPECT_EQ(bob.date, 20261201);
  EXPECT_EQ(bob.time, 90200);
}

TEST_F(LogReportTest, SinceAndUntilLimitTheDaysCounted) {
  const std::string log = scratch_.Write("ZARVIK.LOG", TwoDays());
  // Both bounds are inclusive: 20261201..20261202 keeps both days, while a since after the last
  // day leaves none.
  const struct {
    std::optional<int> since, until;
    std::vector<int> days;
  } cases[] = {
      {20261202, std::nullopt, {20261202}},
      {std::nullopt, 20261201, {20261201}},
      {20261201, 20261202, {20261201, 20261202}},
      {20261203, std::nullopt, {}},
  };
  for (const auto& c : cases) {
    LogReport report(c.since, c.until);
    ASSERT_TRUE(report.ReadFile(log));
    std::vector<int> days;
    // The expected vectors are ascending, so this relies on Days() iterating in date order.
    for (const auto& [date, counts] : report.Days()) {
      days.push_back(date);
    }
    EXPECT_EQ(days, c.days);
  }
}

// A caller left to the SysOp who later passes a call-back waits no more; one
// who was verified before being left there still waits.
TEST_F(LogReportTest, CallersVerifiedLaterLeaveTheWaitingList) {
  // Ann is left to the SysOp at 09:00 and verified at 09:20, so she leaves the list. Cy is
  // verified at 09:30 but left at 09:40, so he still waits. Bob is left twice and is listed once.
  // The order follows each caller's latest waiting run: Cy at 09:40 comes before Bob at 09:50,
  // even though Bob was first left at 09:10.
  const std::string log =
      Closing("12-01", "09:00:00", 1, RunOutcome::Manual(kLongDistance, "1-555"), "Ann") +
      Closing("12-01", "09:10:00", 2, RunOutcome::Manual(kNoModem, "555-2"), "Bob") +
      Closing("12-01", "09:20:00", 1, RunOutcome::Verified(3, 10, 50), "Ann") +
      Closing("12-01", "09:30:00", 3, RunOutcome::Verified(1, 10, 50), "Cy") +
      Closing("12-01", "09:40:00", 3, RunOutcome::Manual(kNoModem, "555-3"), "Cy") +
      Closing("12-01", "09:50:00", 2, RunOutcome::Manual(kNoModem, "555-4"), "Bob");
  LogReport report(std::nullopt, std::nullopt);
  ASSERT_TRUE(report.ReadFile(scratch_.Write("ZARVIK.LOG", log)));
  EXPECT_EQ(WaitingNames(report), (std::vector<std::string>{"Cy", "Bob"}));
  // The latest of Bob's two runs is the one listed.
  EXPECT_EQ(report.StillWaiting()[1].number, "555-4");
}

// Rotated copies read in any order give the same report, and a verification
// in a newer file takes a caller off the list of an older one.
TEST_F(LogReportTest, RotatedFilesCountTheSameInAnyOrder) {
  // Bob's wrong-password closing has no Start line, yet it still counts as a run. The three runs
  // are Ann on 12-01, Bob, and Ann on 12-02.
  const std::string older = scratch_.Write(
      "ZARVIK.LOG.1",
      Start("12-01", "09:00:00", 1, "Ann") +
          Closing("12-01", "09:01:00", 1, RunOutcome::Manual(kLongDistance, "1-555"), "Ann") +
          Closing("12-01", "09:02:00", 2, RunOutcome::WrongPassword(3), "Bob"));
  const std::string newer = scratch_.Write(
      "ZARVIK.LOG", Start("12-02", "09:00:00", 1, "Ann") +
                        Closing("12-02", "09:09:00", 1, RunOutcome::Verified(3, 10, 50), "Ann"));
  // Reading newer first means Ann's 12-02 verification is seen before her 12-01 manual ending. The
  // list must still come out empty, so waiting is settled by the runs' dates, not by the order the
  // files are read.
  for (const auto& order : {std::vector{older, newer}, std::vector{newer, older}}) {
    // A fresh report for each order, so counts from one pass cannot leak into the other.
    LogReport report(std::nullopt, std::nullopt);
    for (const std::string& file : order) {
      ASSERT_TRUE(report.ReadFile(file));
    }
    EXPECT_EQ(report.Total().runs, 3);
    EXPECT_EQ(report.Total().unclosed, 0);
    EXPECT_EQ(Count(report.Total(), RunEnd::kWrongPassword), 1);
    EXPECT_TRUE(report.StillWaiting().empty());
  }
}

TEST_F(LogReportTest, UnreadableLinesAreSkippedAndCountedNeverStopping) {
  // The four skipped lines are: the 1996 line with no node, the hand-written note, the unknown
  // "went fishing" ending, and the final line cut off without its line end. Only Ann's and Bob's
  // closings count, which gives 2 runs.
  const std::string log =
      "\xFA 09:00:00 12-01-1996 - Old Caller ran Zarvik.\r\n"  // an older version's line
      "hand-written note\r\n" +
      Closing("12-01", "09:01:00", 1, RunOutcome::WrongPassword(2), "Ann") +
      Line("12-01", "09:02:00", 1, " - Run ended: went fishing; caller: \"X\"") +
      Closing("12-01", "09:03:00", 2, RunOutcome::Refused(kOutOfHours), "Bob") +
      "\xFA 09:04:00 12-01-2026 [Node 2] - Run ended: verified in col";  // torn
  LogReport report(std::nullopt, std::nullopt);
  ASSERT_TRUE(report.ReadFile(scratch_.Write("ZARVIK.LOG", log)));
  EXPECT_EQ(report.Skipped(), 4);
  EXPECT_EQ(report.Total().runs, 2);

  std::ostringstream text;
  WriteReportText(report, text);
  // Only the text report states the skipped count.
  EXPECT_NE(text.str().find("\n4 lines not understood were skipped.\n"), std::string::npos);
}

// A node that starts a run while its last one never wrote a closing line: the
// last one was killed, and counts as a run without one.
TEST_F(LogReportTest, ARunWithoutAClosingLineIsCountedOnItsNode) {
  // Ann's run on node 1 is never closed; Cy's Start on the same node at 09:30 turns it into the
  // one unclosed run. Runs are therefore 3: Ann, Bob and Cy. Dee is still open when reading ends,
  // so she is neither counted nor unclosed. If the last line were taken as a Start, Dee's run
  // would become a second unclosed one.
  const std::string log =
      Start("12-01", "09:00:00", 1, "Ann") + Start("12-01", "09:00:10", 2, "Bob") +
      Closing("12-01", "09:01:00", 2, RunOutcome::Simple(RunEnd::kQuit), "Bob") +
      Start("12-01", "09:30:00", 1, "Cy") +
      Closing("12-01", "09:31:00", 1, RunOutcome::Simple(RunEnd::kExempt), "Cy") +
      Start("12-01", "09:40:00", 2, "Dee") +  // still running when the log was read
      // A number's text cannot pass for the start of a run.
      Line("12-01", "09:40:01", 2, " - User chose number: 1 ran Zarvik.");
  LogReport report(std::nullopt, std::nullopt);
  ASSERT_TRUE(report.ReadFile(scratch_.Write("ZARVIK.LOG", log)));
  EXPECT_EQ(report.Total().unclosed, 1);
  EXPECT_EQ(report.Total().runs, 3);
}

TEST_F(LogReportTest, TextAndCsvShowTheSameTable) {
  LogReport report(std::nullopt, std::nullopt);
  ASSERT_TRUE(report.ReadFile(scratch_.Write("ZARVIK.LOG", TwoDays())));
  std::ostringstream text;
  WriteReportText(report, text);
  // Each date gets a right-aligned column, followed by a Total column. Rows are the run count and
  // then one row per measure.
  EXPECT_NE(
      text.str().find("                                   2026-12-01 2026-12-02      Total\n"
                      "Runs                                        2          2          4\n"
                      "Verified: Local Verified                    1          0          1\n"),
      std::string::npos)
      << text.str();
  EXPECT_NE(text.str().find("Waiting for manual verification:\n"
                            "  Date        Time      Node  Name                                 "
                            "Number\n"
                            "  2026-12-01  09:02:00     2  Bob                                  "
                            "555-111-2222\n"),
            std::string::npos)
      << text.str();

  // CSV rows end in CRLF and measure names are quoted, while dates and counts are not.
  std::ostringstream csv;
  WriteReportCsv(report, csv);
  const std::string table = csv.str();
  EXPECT_TRUE(table.starts_with("Date,\"Runs\",\"Verified: Local Verified\",")) << table;
  // 2026-12-01 had 2 runs, one of them verified locally, so the next measures read 0.
  EXPECT_NE(table.find("\r\n2026-12-01,2,1,0,0,"), std::string::npos) << table;
  // The three ways a text fails follow "Call-back failed"; the five ways a
  // text leaves the caller to the SysOp follow "Manual verification: no modem".
  EXPECT_TRUE(table.ends_with(
      "\r\nTotal,4,1,0,0,0,0,0,0,1,0,0,1,0,0,0,0,0,0,0,0,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0\r\n"))
      << table;
}

TEST_F(LogReportTest, WithoutFilesTheConfiguredLogIsReadAndWrongOptionsAreRefused) {
  // ZRVK points at the scratch directory, which has no config yet, and the program path given does
  // not exist, so the report cannot find a log and returns 1.
  platform::Environment environment;
  const platform::FileSystem files;
  std::ostringstream out;
  std::ostringstream err;
  // No ZARVIK.CFG anywhere: the report says so.
  environment.Set("ZRVK", scratch_.Path());
  EXPECT_EQ(RunLogReport({}, files, environment, "/nowhere/ZARVIK", out, err), 1);
  EXPECT_NE(err.str().find("name the log file instead"), std::string::npos) << err.str();

  ConfigRecord config;
  config.SetLogFileName(scratch_ / "NODES.LOG");
  // With the config saved in the ZRVK directory and naming NODES.LOG, the same call with --csv
  // reads that log and returns 0.
  ASSERT_EQ(config.Save(files, scratch_ / "ZARVIK.Cfg"), platform::dos::kOk);
  scratch_.Write("NODES.LOG", TwoDays());
  EXPECT_EQ(RunLogReport({"--csv"}, files, environment, "/nowhere/ZARVIK", out, err), 0);
  EXPECT_NE(out.str().find("\r\nTotal,4,"), std::string::npos) << out.str();

  // Each of these is refused with exit code 2: --since with no date, a date in month-day-year
  // order, a malformed date, and an unknown option.
  for (const std::vector<std::string>& wrong : {std::vector<std::string>{"--since"},
                                                {"--since", "12-01-2026"},
                                                {"--until", "2026-02-30x"},
                                                {"--frobnicate"}}) {
    EXPECT_EQ(RunLogReport(wrong, files, environment, "", out, err), 2) << wrong[0];
  }
  // A named log file that does not exist returns 1, the same as a missing config.
  EXPECT_EQ(RunLogReport({scratch_ / "missing.log"}, files, environment, "", out, err), 1);
}

}  // namespace
}  // namespace zvk
