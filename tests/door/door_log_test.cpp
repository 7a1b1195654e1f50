/*
 * Tests DoorLog, which appends timestamped lines to a log file through a platform::FileSystem and
 * a clock. The tests read the file back and check that only the first run writes the header, that
 * each CloseLog adds an empty line, and that all lines end in CR LF. They also check what happens
 * when a call fails: a torn write leaves no partial line, a lock that cannot be taken still lets
 * the line through, TryLogLine returns the error and keeps the line, and a bad path makes OpenLog
 * throw.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>

#include "door/records/log_file.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/support/faulty_file_calls.h"
#include "platform/support/scratch_dir.h"
#include "shared/io_error.h"

namespace zvk {
namespace {

TEST(DoorLogTest, TwoRunsGiveOneHeaderAndAnEmptyLineAfterEachRun) {
  test::ScratchDir scratch;
  platform::FileSystem fileSystem;
  platform::FakeClock clock({1996, 3, 14, 21, 7, 45, 0, 4});
  // ScratchDir's operator/ gives the full path of a file in the scratch directory, while Read
  // takes the bare name.
  const std::string name = scratch / "ZARVIK.LOG";

  // First run: OpenLog on a file that does not exist yet writes the header with the clock's date,
  // and CloseLog adds the empty line.
  DoorLog first(fileSystem, clock);
  first.OpenLog(name);
  first.LogLine(" - John Smith ran Zarvik.");
  first.CloseLog();

  // One day plus one second in milliseconds: 86,400,000 + 1,000. So 21:07:45 on 03-14-1996 becomes
  // 21:07:46 on 03-15-1996, as the second run's stamps show.
  clock.Advance(24 * 3600 * 1000 + 1000);
  DoorLog second(fileSystem, clock);
  // The file exists now, so this OpenLog adds no second header; the expected text holds just one.
  second.OpenLog(name);
  second.LogLine(" - Jane Doe ran Zarvik.");
  second.LogLine(" - User chose number: 555-123-4567");
  second.CloseLog();

  EXPECT_EQ(scratch.Read("ZARVIK.LOG"),
            "\xFE Zarvik Logfile - 03-14-1996\r\n"
            "\r\n"
            "\xFA 21:07:45 03-14-1996 - John Smith ran Zarvik.\r\n"
            "\r\n"
            "\xFA 21:07:46 03-15-1996 - Jane Doe ran Zarvik.\r\n"
            "\xFA 21:07:46 03-15-1996 - User chose number: 555-123-4567\r\n"
            "\r\n");
}

// A torn line is cut back, so the log holds whole lines; a log whose lock
// cannot be taken still gets its lines.
TEST(DoorLogTest, ALineIsWrittenWholeOrNotAtAll) {
  test::ScratchDir scratch;
  test::FaultyFileCalls calls;
  const platform::FileSystem fileSystem({}, calls);
  platform::FakeClock clock({1996, 3, 14, 21, 7, 45, 0, 4});
  DoorLog log(fileSystem, clock);
  log.OpenLog(scratch / "ZARVIK.LOG");
  // Taken right after OpenLog, so each later check compares exactly what the log lines added after
  // the header.
  const std::string header = scratch.Read("ZARVIK.LOG");

  // Only the next write fails, with ENOSPC, after half its bytes are written. LogLine throws, and
  // the file must still equal the header, so the half line was cut back.
  calls.FailAt(test::FileCall::kWrite, {.error = ENOSPC, .tear = test::Tear::kHalf});
  EXPECT_THROW(log.LogLine(" - Lost on a full disk."), IoError);
  EXPECT_EQ(scratch.Read("ZARVIK.LOG"), header);

  // The lock fails on every try (lasting), yet LogLine neither throws nor drops the line; it is
  // appended without the lock.
  calls.FailAt(test::FileCall::kLock, {.error = ENOLCK, .lasting = true});
  log.LogLine(" - Kept without a lock.");
  EXPECT_EQ(scratch.Read("ZARVIK.LOG"),
            header + "\xFA 21:07:45 03-14-1996 - Kept without a lock.\r\n");
}

// TryLogLine does not end the run: the line that could not be written is kept
// with its error for the report at the end, and the next one is tried again.
TEST(DoorLogTest, TryLogLineKeepsWhatItCouldNotWrite) {
  test::ScratchDir scratch;
  test::FaultyFileCalls calls;
  const platform::FileSystem fileSystem({}, calls);
  platform::FakeClock clock({1996, 3, 14, 21, 7, 45, 0, 4});
  DoorLog log(fileSystem, clock);
  log.OpenLog(scratch / "ZARVIK.LOG");
  const std::string header = scratch.Read("ZARVIK.LOG");

  // No lasting flag, so only this one write fails and the next TryLogLine writes normally.
  calls.FailAt(test::FileCall::kWrite, {.error = ENOSPC});
  const std::optional<IoError> failed = log.TryLogLine(" - User failed password check.");
  EXPECT_TRUE(failed.has_value());
  EXPECT_FALSE(log.TryLogLine(" - Written again.").has_value());

  EXPECT_EQ(scratch.Read("ZARVIK.LOG"), header + "\xFA 21:07:45 03-14-1996 - Written again.\r\n");
  // The lost line's text is the fixed prefix, then the error's message in parentheses, then the
  // line that could not be written.
  ASSERT_EQ(log.LostLines().size(), 1u);
  EXPECT_TRUE(std::string(failed->what()).starts_with("cannot write " + (scratch / "ZARVIK.LOG")));
  EXPECT_EQ(log.LostLines()[0], "log line not written (" + std::string(failed->what()) +
                                    "): - User failed password check.");
}

TEST(DoorLogTest, AnUnwritableLogEndsWithAnIoError) {
  test::ScratchDir scratch;
  platform::FileSystem fileSystem;
  platform::FakeClock clock;
  DoorLog log(fileSystem, clock);
  // The directory does not exist, so OpenLog throws IoError and the log stays closed.
  EXPECT_THROW(log.OpenLog(scratch / "NO\\SUCH\\DIR\\ZARVIK.LOG"), IoError);
  EXPECT_FALSE(log.IsOpen());
  log.CloseLog();  // harmless when never opened
}

}  // namespace
}  // namespace zvk
