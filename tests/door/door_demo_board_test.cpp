#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <span>
#include <sstream>
#include <string>

#include "door/records/exit_info.h"
#include "door/records/user_record.h"
#include "platform/environment.h"
#include "platform/process.h"
#include "platform/support/helper_programs.h"
#include "platform/support/scratch_dir.h"
#include "texting/text_sender.h"

namespace zvk {
namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// The demo board's binary files are made by make_demo_board from the
// configuration defaults and the record builders; the committed copies must
// be what it makes today.
TEST(DemoBoardTest, CommittedBinaryFilesMatchTheGenerator) {
  test::ScratchDir scratch;
  platform::DosError error = platform::dos::kOk;
  const std::optional<int> exitCode =
      platform::RunProgram(test::HelperProgram("make_demo_board"), {scratch.Path()},
                           platform::Environment::FromProcess(), {}, error);
  ASSERT_EQ(exitCode, 0);
  for (const char* name : {"ZARVIK.CFG", "USERS.BBS", "LOCDIAL.DAT", "EXITINFO.BBS"}) {
    const std::string committed = ReadFile(std::string(ZVK_SOURCE_DIR) + "/examples/demo/" + name);
    EXPECT_FALSE(committed.empty()) << name;
    EXPECT_TRUE(committed == scratch.Read(name))
        << name << " differs: run make_demo_board examples/demo";
  }
}

std::string DemoFile(const std::string& name) {
  return ReadFile(std::string(ZVK_SOURCE_DIR) + "/examples/demo/" + name);
}

bool PrintableText(std::string_view text) {
  return std::ranges::all_of(text, [](char c) { return c >= ' ' && c <= '~'; });
}

// Every record of the demo's user file is one a BBS could have written: its
// texts printable and well-formed, its numbers in range, its unused bytes zero
// (no filler a SysOp would read in --show as garbage).
TEST(DemoBoardTest, EveryUserRecordIsAPlausibleUser) {
  const std::string users = DemoFile("USERS.BBS");
  ASSERT_FALSE(users.empty());
  ASSERT_EQ(users.size() % UserRecord::kSize, 0U);
  const std::regex date("(0[1-9]|1[0-2])-(0[1-9]|[12][0-9]|3[01])-[0-9]{2}");
  const std::regex phone("[0-9]{3}-[0-9]{3}-[0-9]{4}");
  const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(users.data()), users.size());
  for (std::size_t at = 0; at < users.size(); at += UserRecord::kSize) {
    const auto image = bytes.subspan(at, UserRecord::kSize);
    const ConstUserView user{ConstByteView(image)};
    SCOPED_TRACE("record " + std::to_string(at / UserRecord::kSize + 1) + ": " +
                 std::string(user.UserName()));
    const std::pair<std::size_t, std::size_t> texts[] = {
        {user_field::kName, 35},       {user_field::kLocation, 25}, {user_field::kDataPhone, 15},
        {user_field::kVoicePhone, 15}, {user_field::kLastTime, 5},  {user_field::kLastDate, 8},
        {user_field::kFirstDate, 8}};
    for (const auto& [offset, capacity] : texts) {
      EXPECT_LE(image[offset], capacity) << "length byte at " << offset;
      EXPECT_TRUE(PrintableText(ConstByteView(image).Str(offset, capacity))) << offset;
    }
    EXPECT_FALSE(user.UserName().empty());
    EXPECT_TRUE(std::regex_match(std::string(user.UserDataPhone()), phone));
    EXPECT_TRUE(std::regex_match(std::string(user.UserVoicePhone()), phone));
    EXPECT_TRUE(std::regex_match(std::string(user.UserFirstDate()), date));
    EXPECT_TRUE(std::regex_match(std::string(user.UserLastDate()), date));
    EXPECT_GE(user.UserSecurity(), 1);
    EXPECT_LE(user.UserSecurity(), 255);
    EXPECT_NE(user.UserPasswordCrc(), 0U);
    EXPECT_EQ(user.UserAttribute(), 0) << "no demo user is deleted";
    EXPECT_EQ(user.UserScreenLength(), 24);
    // Past the birth date nothing the door reads is set.
    const auto tail = image.subspan(user_field::kFirstDate + 9);
    EXPECT_TRUE(std::ranges::all_of(tail, [](std::uint8_t b) { return b == 0; }));
  }
  // The demo caller's record in EXITINFO.BBS is the one in USERS.BBS.
  const std::string exitInfo = DemoFile("EXITINFO.BBS");
  const std::string caller = exitInfo.substr(ExitInfo::kUserOffset, UserRecord::kSize);
  EXPECT_NE(users.find(caller), std::string::npos);
}

// The demo's text road: demo.sh points the Program sender at the board's
// phone script, which keeps each text in TEXTS.TXT beside it for the caller
// to read the code from.
TEST(DemoBoardTest, ThePhoneOfTheDemoKeepsEachTextInItsFile) {
  const std::string demo = ReadFile(std::string(ZVK_SOURCE_DIR) + "/scripts/demo.sh");
  EXPECT_NE(demo.find("'TextProgram=./SENDTEXT.SH %NUMBER% %TEXT%'"), std::string::npos);
  EXPECT_NE(demo.find("TextSender=Program"), std::string::npos);

  test::ScratchDir scratch;
  const std::string board = scratch / "board";
  std::filesystem::copy(std::string(ZVK_SOURCE_DIR) + "/examples/demo", board,
                        std::filesystem::copy_options::recursive);
  struct stat info {};
  ASSERT_EQ(::stat((board + "/SENDTEXT.SH").c_str(), &info), 0);
  EXPECT_NE(info.st_mode & S_IXUSR, 0u);
  texting::TextSettings settings;
  settings.sender = texting::TextSenderKind::kProgram;
  settings.program = board + "/SENDTEXT.SH %NUMBER% %TEXT%";
  const std::unique_ptr<platform::Clock> clock = platform::MakeSystemClock();
  const std::unique_ptr<texting::TextSender> phone = texting::MakeTextSender(settings, *clock);
  ASSERT_TRUE(phone);
  for (const std::string_view text :
       {"Zarvik Demo BBS code: 042917 (valid 10 minutes)", "a text; with $(no) 'shell'"}) {
    const texting::SendResult result = phone->Send("15551234567", text);
    EXPECT_TRUE(result.sent) << result.detail;
  }
  EXPECT_EQ(scratch.Read("board/TEXTS.TXT"),
            "To: +15551234567\nZarvik Demo BBS code: 042917 (valid 10 minutes)\n\n"
            "To: +15551234567\na text; with $(no) 'shell'\n\n");
}

}  // namespace
}  // namespace zvk
