#include "door/messages/message_area.h"

#include <gtest/gtest.h>

#include "door/messages/hudson_area.h"
#include "door/messages/jam_area.h"
#include "messages/support/hudson_reader.h"
#include "messages/support/jam_reader.h"
#include "messages/support/scratch_directory.h"

namespace zvk {
namespace {

namespace dos = platform::dos;

class AreaTest : public ::testing::Test {
 protected:
  testing::ScratchDirectory scratch;
  platform::FileSystem files;
  platform::FakeClock clock;
  MessageBaseServices services{files, clock};
};

TEST_F(AreaTest, TheKindLetterChoosesTheKindInEitherCase) {
  MessageAreaHandle area;
  ASSERT_TRUE(NewMessageArea(area, "h005" + scratch.Path() + "\\", services));
  const auto* hudson = dynamic_cast<HudsonArea*>(area.get());
  ASSERT_NE(hudson, nullptr);
  EXPECT_EQ(hudson->Board(), 5);
  EXPECT_EQ(hudson->BaseDirectory(), scratch.Path() + "\\");

  ASSERT_TRUE(NewMessageArea(area, "JD:\\BBS\\JAM\\NEWUSERS", services));
  const auto* jam = dynamic_cast<JamArea*>(area.get());
  ASSERT_NE(jam, nullptr);
  EXPECT_EQ(jam->BasePath(), "D:\\BBS\\JAM\\NEWUSERS");
}

TEST_F(AreaTest, OtherLettersAndEmptyIdsGiveNoArea) {
  for (const std::string id : {"", "X005C:\\MSG\\", "Q", "5"}) {
    MessageAreaHandle area;
    EXPECT_FALSE(NewMessageArea(area, id, services)) << id;
    EXPECT_EQ(area, nullptr);
    EXPECT_FALSE(OpenMessageArea(area, id, services)) << id;
    EXPECT_EQ(area, nullptr);
  }
}

TEST_F(AreaTest, OnlyTheFirst128CharactersOfThePathCount) {
  MessageAreaHandle area;
  ASSERT_TRUE(NewMessageArea(area, "J" + std::string(200, 'x'), services));
  EXPECT_EQ(dynamic_cast<JamArea&>(*area).BasePath(), std::string(124, 'x'));
}

TEST_F(AreaTest, AFailedOpenLeavesNoArea) {
  MessageAreaHandle area;
  EXPECT_FALSE(OpenMessageArea(area, "J" + scratch.File("NODIR/NONE"), services));
  EXPECT_EQ(area, nullptr);
}

TEST_F(AreaTest, CloseMessageAreaReportsWhetherAnAreaWasClosed) {
  MessageAreaHandle area;
  EXPECT_FALSE(CloseMessageArea(area));
  ASSERT_TRUE(OpenMessageArea(area, "H001" + scratch.Path() + "/", services));
  EXPECT_TRUE(CloseMessageArea(area));
  EXPECT_EQ(area, nullptr);
  DisposeMessageArea(area);  // nothing to dispose of
}

TEST_F(AreaTest, WriteLineEndsTheLineSoWriteMessageAddsNoOther) {
  testing::CreateEmptyJamBase(scratch.File("AREA"));
  for (const std::string& id : {"H001" + scratch.Path() + "/", "J" + scratch.File("AREA")}) {
    MessageAreaHandle area;
    ASSERT_TRUE(OpenMessageArea(area, id, services));
    area->StartNewMessage();
    area->WriteLine("line");
    ASSERT_EQ(area->WriteMessage(), dos::kOk);
    area->StartNewMessage();
    area->WriteText("text");
    ASSERT_EQ(area->WriteMessage(), dos::kOk);
    area->StartNewMessage();
    area->WriteKludge("\x01PID: x");
    ASSERT_EQ(area->WriteMessage(), dos::kOk);
    EXPECT_TRUE(CloseMessageArea(area));
  }
  const auto hudson = testing::ReadHudsonBase(scratch.Path());
  EXPECT_EQ(hudson.messages[0].text, "line\r");
  EXPECT_EQ(hudson.messages[1].text, "text\r");
  EXPECT_EQ(hudson.messages[2].text, "\x01PID: x\r");  // a kludge is a text line here
  const auto jam = testing::ReadJamBase(scratch.File("AREA"));
  EXPECT_EQ(jam.messages[0].text, "line\r");
  EXPECT_EQ(jam.messages[1].text, "text\r\n");
  EXPECT_EQ(jam.messages[2].text, "");  // and a subfield there
}

}  // namespace
}  // namespace zvk
