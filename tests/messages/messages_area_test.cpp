/*
 * Checks OpenMessageArea and the two area kinds it builds on a scratch directory. The id's first
 * letter picks Hudson or JAM, and an H id carries three digits of board number before the
 * directory. A bad letter or a failed open gives no area. The later tests append messages through
 * each kind and read them back with the base readers and the listing functions, to pin down how
 * kludges, line ends and field widths are stored.
 */
#include "door/messages/area_factory.h"

#include <gtest/gtest.h>

#include "door/messages/hudson_area.h"
#include "door/messages/jam_area.h"
#include "door/messages/message_listing.h"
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
  // services is built from files and clock, so those two members must stay declared above it.
  MessageBaseServices services{files, clock};
};

TEST_F(AreaTest, TheKindLetterChoosesTheKindInEitherCase) {
  // h005 gives board 5, and the directory comes back with a backslash appended.
  OpenedArea opened = OpenMessageArea("h005" + scratch.Path(), services);
  ASSERT_EQ(opened.result, dos::kOk);
  const auto* hudson = dynamic_cast<HudsonArea*>(opened.area.get());
  ASSERT_NE(hudson, nullptr);
  EXPECT_EQ(hudson->Board(), 5);
  EXPECT_EQ(hudson->BaseDirectory(), scratch.Path() + "\\");

  // A lower-case j picks JAM and keeps the path whole as the base path.
  opened = OpenMessageArea("j" + scratch.File("NEWUSERS"), services);
  ASSERT_EQ(opened.result, dos::kOk);
  const auto* jam = dynamic_cast<JamArea*>(opened.area.get());
  ASSERT_NE(jam, nullptr);
  EXPECT_EQ(jam->BasePath(), scratch.File("NEWUSERS"));
}

TEST_F(AreaTest, OtherLettersAndEmptyIdsGiveNoArea) {
  // Covers an empty id, an unknown letter with a path after it, a letter alone, and a digit where
  // the letter goes; each must give kInvalidFunction.
  for (const std::string id : {"", "X005C:\\MSG\\", "Q", "5"}) {
    const OpenedArea opened = OpenMessageArea(id, services);
    EXPECT_EQ(opened.result, dos::kInvalidFunction) << id;
    EXPECT_EQ(opened.area, nullptr);
  }
}

TEST_F(AreaTest, OnlyTheFirst128CharactersOfThePathCount) {
  const std::string directory = scratch.Path() + "/";
  // The directory must be short so that the cuts fall inside the run of x's.
  ASSERT_LT(directory.size(), 100u);
  // E.g. a 40-character directory keeps 84 of the x's in the JAM base path (124 − 40).
  const OpenedArea opened = OpenMessageArea("J" + directory + std::string(200, 'x'), services);
  ASSERT_EQ(opened.result, dos::kOk);
  // 128 characters of path text, of which a JAM base path keeps 124.
  EXPECT_EQ(dynamic_cast<JamArea&>(*opened.area).BasePath(),
            (directory + std::string(200, 'x')).substr(0, 124));
}

TEST_F(AreaTest, AFailedOpenLeavesNoArea) {
  // NODIR does not exist, so the open fails with kPathNotFound and no area is handed back.
  const OpenedArea opened = OpenMessageArea("J" + scratch.File("NODIR/NONE"), services);
  EXPECT_EQ(opened.result, dos::kPathNotFound);
  EXPECT_EQ(opened.area, nullptr);
}

TEST_F(AreaTest, KludgesComeFirstAndTheLastLineIsEndedOnce) {
  // Only the JAM base is made beforehand; no Hudson files exist until the appends.
  testing::CreateEmptyJamBase(scratch.File("AREA"));
  // The same four messages go to both kinds, so the expectations below compare one input stored
  // two ways.
  for (const std::string& id : {"H001" + scratch.Path() + "/", "J" + scratch.File("AREA")}) {
    MessageAreaHandle area = OpenMessageArea(id, services).area;
    ASSERT_NE(area, nullptr) << id;
    Message line;
    line.AddLine("line");
    ASSERT_EQ(area->AppendMessage(line), dos::kOk);
    Message text;
    text.text = "text";
    ASSERT_EQ(area->AppendMessage(text), dos::kOk);
    Message kludge;
    kludge.kludges.push_back("\x01PID: x");
    ASSERT_EQ(area->AppendMessage(kludge), dos::kOk);
    Message both;
    both.AddLine("body");
    both.kludges.push_back("\x01PID: y");
    ASSERT_EQ(area->AppendMessage(both), dos::kOk);
  }
  const auto hudson = testing::ReadHudsonBase(scratch.Path());
  EXPECT_EQ(hudson.messages[0].text, "line\r");
  EXPECT_EQ(hudson.messages[1].text, "text\r");
  EXPECT_EQ(hudson.messages[2].text, "\x01PID: x\r");  // a kludge is a text line here
  EXPECT_EQ(hudson.messages[3].text, "\x01PID: y\rbody\r");
  const auto jam = testing::ReadJamBase(scratch.File("AREA"));
  EXPECT_EQ(jam.messages[0].text, "line\r");
  // A text set directly gains a CR in Hudson but CR LF in JAM, while a line added with AddLine
  // ends in a single CR in both.
  EXPECT_EQ(jam.messages[1].text, "text\r\n");
  EXPECT_EQ(jam.messages[2].text, "");  // and a subfield there
  EXPECT_EQ(jam.messages[3].text, "body\r");
  // The kludge's value is kept without its prefix: "\x01PID: y" is stored as "y".
  EXPECT_EQ(jam.messages[3].Subfield(7), "y");
}

// What the --show listing reads back is the message that was posted, in each
// kind's field widths, with the kludges where each kind keeps them.
TEST_F(AreaTest, AListedMessageIsTheMessageThatWasAppended) {
  Message posted;
  posted.from = "Callback Manager";
  posted.to = "John Smith";
  posted.subject = "Welcome to Test BBS!";
  posted.date = "03-14-96";
  posted.time = "09:05";
  posted.isPrivate = true;
  posted.isLocal = true;
  posted.kludges.push_back("\x01PID: Zarvik 0.50");
  posted.AddLine("Line one");
  posted.AddLine("");

  // A copy with both flags cleared and a 120-character subject checks that the flags and the
  // subject cut come back.
  Message notPrivate = posted;
  notPrivate.isPrivate = false;
  notPrivate.isLocal = false;
  notPrivate.subject = std::string(120, 's');

  for (const bool jam : {false, true}) {
    const std::string id = jam ? "J" + scratch.File("AREA") : "H007" + scratch.Path() + "/";
    MessageAreaHandle area = OpenMessageArea(id, services).area;
    ASSERT_NE(area, nullptr) << id;
    ASSERT_EQ(area->AppendMessage(posted), dos::kOk) << id;
    ASSERT_EQ(area->AppendMessage(notPrivate), dos::kOk) << id;
    // The handle is released before the base is listed.
    area.reset();

    const std::optional<MessageListing> listing =
        jam ? ListJamBase(files, scratch.File("AREA"))
            : ListHudsonBoard(files, scratch.Path() + "/", 7);
    ASSERT_TRUE(listing) << id;
    ASSERT_EQ(listing->messages.size(), 2u) << id;
    const Message& first = listing->messages[0].message;
    EXPECT_EQ(first.from, posted.from) << id;
    EXPECT_EQ(first.to, posted.to) << id;
    EXPECT_EQ(first.subject, posted.subject) << id;
    EXPECT_EQ(first.date, posted.date) << id;
    EXPECT_EQ(first.time, posted.time) << id;
    EXPECT_TRUE(first.isPrivate) << id;
    EXPECT_TRUE(first.isLocal) << id;
    if (jam) {
      EXPECT_EQ(first.kludges, posted.kludges);
      EXPECT_EQ(first.text, posted.text);
    } else {
      EXPECT_TRUE(first.kludges.empty());
      // Hudson keeps no kludge list, so the kludge comes back as the first text line, ended by a
      // CR.
      EXPECT_EQ(first.text, posted.kludges[0] + "\r" + posted.text);
    }
    const Message& second = listing->messages[1].message;
    EXPECT_FALSE(second.isPrivate) << id;
    EXPECT_FALSE(second.isLocal) << id;
    // The 120-character subject is cut to 100 characters in JAM and to 72 in Hudson.
    EXPECT_EQ(second.subject, std::string(jam ? 100 : 72, 's')) << id;
  }
}

}  // namespace
}  // namespace zvk
