// The Local Call Manager on tables of every shape, driven by keys as the
// SysOp's terminal sends them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/editors.h"
#include "config/support/config_rig.h"
#include "door/support/door_board_builder.h"
#include "platform/support/scratch_dir.h"
#include "shared/local_call_table.h"

namespace zvk::config {
namespace {

constexpr char kUp[] = "\x1b[A";
constexpr char kDown[] = "\x1b[B";
constexpr char kPageUp[] = "\x1b[5~";
constexpr char kPageDown[] = "\x1b[6~";
constexpr char kInsert[] = "\x1b[2~";
constexpr char kEsc[] = "\x1b";
const std::string kDots(20, '\xFA');
const std::string kEmptyLine = " " + kDots + " " + kDots;

// The manager working in a scratch directory, as the utility works in the
// door's directory.
class LocalCallManagerTest : public ::testing::Test {
 protected:
  LocalCallManagerTest() : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(scratch_.Path());
  }
  ~LocalCallManagerTest() override { std::filesystem::current_path(previous_); }

  void WriteTable(const std::vector<test::LocalCall>& entries) {
    scratch_.Write("LOCDIAL.DAT", test::LocalCallTableImage(entries));
  }
  // Runs the manager on keys, which must end by leaving it. Each key arrives
  // 100 ms after the one before, as typed: an Esc run together with the next
  // key would be that key with Alt.
  void Run(const std::vector<std::string_view>& keys) {
    platform::Millis at = 0;
    for (std::string_view key : keys) {
      at += 100;
      rig_.clock.Schedule(at, [this, typed = std::string(key)] { rig_.keyboard.Feed(typed); });
    }
    RunLocalCallManager(rig_.session);
  }
  // The list's page row 1..15 (screen rows 6..20, columns 19..61).
  std::string PageRow(int row) const {
    std::string text = rig_.Row(5 + row).substr(18, 43);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  std::vector<LocalCallEntry> Entries() const {
    return ReadLocalCallEntries(rig_.files, "LOCDIAL.DAT");
  }

  test::ScratchDir scratch_;
  std::filesystem::path previous_;
  test::ConfigRig rig_;
};

TEST_F(LocalCallManagerTest, AShortTableShowsItsRecordsAndBlankRowsAfterThem) {
  const std::string longText(30, '9');
  WriteTable({{"416-", ""}, {longText, "1-"}, {"905", "9"}});
  Run({kDown, kDown, kDown, kDown, kPageDown, kPageUp, kEsc});
  EXPECT_EQ(PageRow(1), " 416-" + std::string(16, '\xFA') + " " + kDots);
  EXPECT_EQ(PageRow(2), " " + longText.substr(0, 19) + "\xAF 1-" + std::string(18, '\xFA'));
  EXPECT_EQ(PageRow(4), "");
  EXPECT_EQ(Entries().size(), 3u) << "looking changes nothing";
}

TEST_F(LocalCallManagerTest, EscInTheMatchStillEditsTheReplacementAndWritesTheRecord) {
  const std::string longText(60, '9');
  WriteTable({{"416-", "x"}, {longText, "1-"}});
  Run({"\r", "77", kEsc, "88\r", kDown, "\r\r\r", kEsc});
  const auto entries = Entries();
  EXPECT_EQ(entries[0].LocalMatch(), "416-");
  EXPECT_EQ(entries[0].LocalReplace(), "x88");
  EXPECT_EQ(entries[1].LocalMatch(), longText) << "a long text is kept whole";
  // Its edit ran past the box; the frame and what lies right of it are back.
  EXPECT_EQ(rig_.Row(7).substr(60), rig_.Row(8).substr(60));
}

TEST_F(LocalCallManagerTest, InsertOnAFullPageShowsTheLastFifteenAndPagesStopAtTheEnds) {
  Run({kInsert, kEsc});
  ASSERT_EQ(Entries().size(), 16u);
  EXPECT_EQ(PageRow(15), kEmptyLine);

  WriteTable(std::vector<test::LocalCall>(16, test::LocalCall{"1", "1"}));
  Run({kInsert, "\r7\r\r", kEsc});  // the cursor stays on row 1: record 3 of 17
  auto entries = Entries();
  ASSERT_EQ(entries.size(), 17u);
  EXPECT_EQ(entries[2].LocalMatch(), "17");

  Run({kPageDown, kPageDown, kDown, kDown, kPageUp, kPageUp, kUp, "\r2\r\r", kEsc});
  entries = Entries();
  EXPECT_EQ(entries[1].LocalMatch(), "12");
}

TEST_F(LocalCallManagerTest, DownStopsOnTheLastRecord) {
  std::string downs;
  for (int i = 0; i < 20; ++i) {
    downs += kDown;
  }
  Run({downs, "\r5\r\r", kEsc});
  const auto entries = Entries();
  ASSERT_EQ(entries.size(), 15u);
  EXPECT_EQ(entries[14].LocalMatch(), "5");
  EXPECT_EQ(PageRow(15), " 5" + std::string(19, '\xFA') + " " + kDots);
}

TEST_F(LocalCallManagerTest, ImportTakesTheTypedFileNameAndIgnoresNamesOfNoFile) {
  WriteTable({{"1", "1"}});
  scratch_.Write("prefixes.txt", "416-555=1-416-555\r\n");
  for (const char* typed : {"\x1b", "missing.txt\r", "*.txt\r"}) {
    rig_.keyboard.Feed(typed);
    RunLocalPrefixImport(rig_.session);
    ASSERT_EQ(Entries().size(), 1u) << typed;
  }
  EXPECT_NE(rig_.Row(12).find("\xDD"
                              "Filename\xDE"),
            std::string::npos);
  rig_.keyboard.Feed("PREFIXES.TXT\r");
  RunLocalPrefixImport(rig_.session);
  const auto entries = Entries();
  ASSERT_EQ(entries.size(), 15u);
  EXPECT_EQ(entries[0].LocalReplace(), "1-416-555");
}

// An import that cannot write the table says why and returns to the menus;
// the table and the settings being edited stay as they were.
TEST_F(LocalCallManagerTest, AnImportThatCannotWriteTheTableSaysWhyAndGoesOn) {
  WriteTable({{"1", "1"}});
  const std::string table = scratch_.Read("LOCDIAL.DAT");
  scratch_.Write("prefixes.txt", "416-555=1-416-555\r\n");
  chmod((scratch_ / "LOCDIAL.DAT").c_str(), 0444);  // refused for root too
  rig_.record.SetBbsName("Edited BBS");
  std::string box;
  rig_.keyboard.Feed("prefixes.txt\r");
  rig_.clock.Schedule(100, [&] {
    box = rig_.Row(13);
    rig_.keyboard.Feed("x");
  });
  RunLocalPrefixImport(rig_.session);
  EXPECT_NE(box.find("cannot write " + scratch_.Path() + "/LOCDIAL.DAT"), std::string::npos) << box;
  EXPECT_EQ(scratch_.Read("LOCDIAL.DAT"), table);
  EXPECT_EQ(rig_.record.BbsName(), "Edited BBS");
}

}  // namespace
}  // namespace zvk::config
