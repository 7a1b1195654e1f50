// Eight real processes post into one Hudson board and one JAM base at once.
#include <gtest/gtest.h>

#include "messages/support/helper_process.h"
#include "messages/support/hudson_reader.h"
#include "messages/support/jam_reader.h"
#include "messages/support/sample_check.h"
#include "messages/support/scratch_directory.h"

namespace zvk {
namespace {

// Eight writers with 100 messages each, so each base must end with exactly 800.
constexpr int kWriters = 8;
constexpr int kMessagesEach = 100;
// Matches the 003 in the Hudson id below.
constexpr int kBoard = 3;

TEST(ConcurrencyTest, EightWritersLoseNothingAndKeepTheCountersExact) {
  testing::ScratchDirectory scratch;
  testing::CreateEmptyJamBase(scratch.File("AREA"));
  const std::string hudsonId = "H003" + scratch.Path() + "/";
  const std::string jamId = "J" + scratch.File("AREA");

  std::vector<std::unique_ptr<testing::HelperProcess>> writers;
  // Each helper gets its writer number, the count, the scratch directory as its spill directory
  // and both ids. It posts each message to Hudson (area 0) and then to JAM (area 1).
  for (int writer = 1; writer <= kWriters; ++writer) {
    writers.push_back(std::make_unique<testing::HelperProcess>(
        testing::HelperPath("messages_poster_helper"),
        std::vector<std::string>{std::to_string(writer), std::to_string(kMessagesEach),
                                 scratch.Path(), hudsonId, jamId}));
  }
  for (auto& writer : writers) {
    std::string last;
    // Reads until the helper's output ends, which an empty line marks.
    for (std::string line = writer->ReadLine(); !line.empty(); line = writer->ReadLine()) {
      last = line;
    }
    // The last line must be the final JAM post, "posted 1 100", which shows the writer got through
    // both areas without an error.
    EXPECT_EQ(last, "posted 1 " + std::to_string(kMessagesEach));
    EXPECT_EQ(writer->Wait(), 0);
  }

  const auto hudson = testing::ReadHudsonBase(scratch.Path());
  EXPECT_EQ(testing::CheckHudsonBase(hudson), std::vector<std::string>{});
  testing::SampleSet hudsonFound;
  EXPECT_EQ(testing::CheckHudsonSamples(hudson, kBoard, hudsonFound), std::vector<std::string>{});
  EXPECT_EQ(hudsonFound.size(), static_cast<std::size_t>(kWriters * kMessagesEach));
  // highMsg, totalMsgs and the board's own count must all equal 800, so no update made at the same
  // time was lost. The count array is indexed from 0, so board 3 is slot 2.
  EXPECT_EQ(hudson.info.highMsg, kWriters * kMessagesEach);
  EXPECT_EQ(hudson.info.totalMsgs, kWriters * kMessagesEach);
  EXPECT_EQ(hudson.info.totalOnBoard[kBoard - 1], kWriters * kMessagesEach);

  const auto jam = testing::ReadJamBase(scratch.File("AREA"));
  EXPECT_EQ(testing::CheckJamBase(jam), std::vector<std::string>{});
  testing::SampleSet jamFound;
  EXPECT_EQ(testing::CheckJamSamples(jam, jamFound), std::vector<std::string>{});
  EXPECT_EQ(jamFound.size(), static_cast<std::size_t>(kWriters * kMessagesEach));
  // With one message per writer step, 800 posts must leave modCounter at 800.
  EXPECT_EQ(jam.activeMsgs, static_cast<std::uint32_t>(kWriters * kMessagesEach));
  EXPECT_EQ(jam.modCounter, static_cast<std::uint32_t>(kWriters * kMessagesEach));
  // No spill file is left behind; the writers made the Hudson base under
  // lower-case names.
  EXPECT_EQ(testing::ListNames(scratch.Path()),
            (std::vector<std::string>{"AREA.JDT", "AREA.JDX", "AREA.JHR", "AREA.JLR", "msghdr.bbs",
                                      "msgidx.bbs", "msginfo.bbs", "msgtoidx.bbs", "msgtxt.bbs"}));
}

}  // namespace
}  // namespace zvk
