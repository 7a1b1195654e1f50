// A writer killed with SIGKILL at random points, again and again: the bases
// still open for writing and reading, no lock outlives the writer, and at most
// the message in flight is lost.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <random>

#include "door/messages/area_factory.h"
#include "messages/support/base_files.h"
#include "messages/support/helper_process.h"
#include "messages/support/hudson_reader.h"
#include "messages/support/jam_reader.h"
#include "messages/support/sample_check.h"
#include "messages/support/scratch_directory.h"

namespace zvk {
namespace {

namespace dos = platform::dos;

constexpr int kKills = 100;
constexpr int kBoard = 9;

TEST(CrashTest, KilledWritersLoseAtMostTheMessageInFlight) {
  testing::ScratchDirectory scratch;
  testing::ScratchDirectory spill;
  testing::CreateEmptyJamBase(scratch.File("AREA"));
  const std::string hudsonId = "H009" + scratch.Path() + "/";
  const std::string jamId = "J" + scratch.File("AREA");

  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::size_t confirmed[2] = {0, 0};  // messages each area reported written
  for (int kill = 1; kill <= kKills; ++kill) {
    testing::HelperProcess writer(testing::HelperPath("messages_poster_helper"),
                                  {std::to_string(kill), "0", spill.Path(), hudsonId, jamId});
    // Let it write a few messages, then kill it somewhere inside the next ones.
    const int settled = std::uniform_int_distribution<int>(0, 3)(random);
    for (int i = 0; i < settled; ++i) {
      const std::string line = writer.ReadLine();
      ASSERT_EQ(line.rfind("posted ", 0), 0u) << line;
      ++confirmed[line[7] - '0'];
    }
    usleep(std::uniform_int_distribution<useconds_t>(0, 4000)(random));
    writer.Kill(SIGKILL);
    ASSERT_EQ(writer.Wait(), 128 + SIGKILL);
    for (std::string line = writer.ReadLine(); !line.empty(); line = writer.ReadLine()) {
      ASSERT_EQ(line.rfind("posted ", 0), 0u) << line;
      ++confirmed[line[7] - '0'];
    }
    if (testing::FindIgnoringCase(scratch.Path(), "MSGINFO.BBS")) {
      ASSERT_TRUE(
          testing::RangeFree(*testing::FindIgnoringCase(scratch.Path(), "MSGINFO.BBS"), 406, 2))
          << "kill " << kill;
    }
    ASSERT_TRUE(testing::RangeFree(scratch.File("AREA.JHR"), 0, 1)) << "kill " << kill;
  }

  // Both bases still take messages.
  const platform::FileSystem files;
  platform::FakeClock clock;
  const MessageBaseServices services{files, clock, spill.Path()};
  for (const std::string& id : {hudsonId, jamId}) {
    const OpenedArea opened = OpenMessageArea(id, services);
    ASSERT_EQ(opened.result, dos::kOk) << id;
    Message message;
    message.AddLine("after the crashes");
    message.subject = "final";
    EXPECT_EQ(opened.area->AppendMessage(message), dos::kOk) << id;
  }

  // Every message reported written is there and whole; at most one more per kill.
  const auto hudson = testing::ReadHudsonBase(scratch.Path());
  EXPECT_EQ(testing::CheckHudsonBase(hudson), std::vector<std::string>{});
  testing::SampleSet hudsonFound;
  auto hudsonProblems = testing::CheckHudsonSamples(hudson, kBoard, hudsonFound);
  EXPECT_EQ(hudsonProblems, std::vector<std::string>{"foreign subject: final"});
  EXPECT_GE(hudsonFound.size(), confirmed[0]);
  EXPECT_LE(hudsonFound.size(), confirmed[0] + kKills);

  const auto jam = testing::ReadJamBase(scratch.File("AREA"));
  auto jamProblems = testing::CheckJamBase(jam);
  // A writer killed between its header and the base header leaves ActiveMsgs one short.
  std::erase_if(jamProblems,
                [](const std::string& problem) { return problem.starts_with("ActiveMsgs"); });
  EXPECT_EQ(jamProblems, std::vector<std::string>{});
  EXPECT_LE(jam.activeMsgs, jam.messages.size());
  testing::SampleSet jamFound;
  EXPECT_EQ(testing::CheckJamSamples(jam, jamFound),
            std::vector<std::string>{"foreign subject: final"});
  EXPECT_GE(jamFound.size(), confirmed[1]);
  EXPECT_LE(jamFound.size(), confirmed[1] + kKills);
  std::printf("%zu and %zu messages confirmed, %zu and %zu stored, ActiveMsgs %u of %zu\n",
              confirmed[0], confirmed[1], hudsonFound.size(), jamFound.size(), jam.activeMsgs,
              jam.messages.size());
}

}  // namespace
}  // namespace zvk
