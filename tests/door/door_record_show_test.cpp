// ZARVIK --show on the details a SysOp reads wrongly when they are printed
// raw: the kludge lines of a message, and the blank records of LOCDIAL.DAT.
#include <gtest/gtest.h>

#include <sstream>

#include "door/messages/message_poster.h"
#include "door/support/door_board_builder.h"
#include "door/tools/record_show.h"
#include "messages/support/jam_reader.h"
#include "messages/support/scratch_directory.h"
#include "platform/clock.h"

namespace zvk {
namespace {

class RecordShowTest : public ::testing::Test {
 protected:
  std::string Show(const std::string& path) {
    std::ostringstream out;
    EXPECT_EQ(ShowFile(files, path, out), 0) << out.str();
    return out.str();
  }

  void Post(const std::string& basePath, bool jam) {
    testing::WriteBytes(scratch.File("WELCOME.0"), "Hello %USERNAME%!\r\n");
    PostingContext context{MessageBaseServices{files, clock, scratch.Path()}};
    context.settings = {basePath, jam, "Sam Sysop", "Demo BBS", "Springfield", "Welcome Bot"};
    context.callerName = "Demo Caller";
    PostMessageFile(context, scratch.File("WELCOME.0"), "Welcome", "Welcome Bot", "Demo Caller", 1);
  }

  testing::ScratchDirectory scratch;
  platform::FileSystem files;
  platform::FakeClock clock{{2026, 12, 12, 14, 50, 0, 0, 6}};
};

// The PID line is ^A + "PID: ..." in a Hudson text and a header subfield in a
// JAM base; either way it is shown as a kludge, never as the ^A glyph.
TEST_F(RecordShowTest, KludgeLinesAreShownMarkedAsKludges) {
  scratch.MakeDir("hudson");
  Post(scratch.File("hudson/"), false);
  testing::CreateEmptyJamBase(scratch.File("newuser"), 1, true);
  Post(scratch.File("newuser"), true);

  for (const std::string& path : {scratch.File("hudson"), scratch.File("newuser")}) {
    const std::string shown = Show(path);
    EXPECT_NE(shown.find("  Kludge:            PID: Zarvik 0.50\nHello Demo Caller!\n"),
              std::string::npos)
        << shown;
    EXPECT_EQ(shown.find("\u263A"), std::string::npos) << "the ^A glyph is shown:\n" << shown;
  }
}

TEST_F(RecordShowTest, ALocalCallTableCountsAndListsOnlyItsUsedRecords) {
  const test::LocalCall calls[] = {{"555-", ""}, {"", ""}, {"1-555-", "555-"}, {"", "9"}};
  testing::WriteBytes(scratch.File("LOCDIAL.DAT"), test::LocalCallTableImage(calls));
  const std::string shown = Show(scratch.File("LOCDIAL.DAT"));
  EXPECT_NE(shown.find("(2 local exchanges, 2 empty records)\n"
                       "  \"555-\" is dialled as \"\"\n"
                       "  \"1-555-\" is dialled as \"555-\"\n"),
            std::string::npos)
      << shown;
  EXPECT_EQ(shown.find("\"\" is dialled"), std::string::npos) << shown;
}

}  // namespace
}  // namespace zvk
