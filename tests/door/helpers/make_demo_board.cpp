// Writes the binary files of the demo board (examples/demo): the configuration
// as the defaults code makes it with the demo's site values, the user file,
// the local-call table and the demo caller's EXITINFO.BBS. The text files of
// the board are kept as they are in examples/demo.
//
//   make_demo_board <directory>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "door/exit_info.h"
#include "door/support/door_board_builder.h"
#include "door/user_record.h"
#include "platform/file_system.h"
#include "shared/config_record.h"
#include "shared/crc32.h"

namespace {

using namespace zvk;

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

std::string Bytes(std::span<const std::uint8_t> bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

ConfigRecord DemoConfiguration() {
  ConfigRecord config = ConfigRecord::Defaults("");
  config.SetSysOpName("Demo SysOp");
  config.SetBbsName("Zarvik Demo BBS");
  config.SetBbsLocation("Springfield, Earth");
  config.SetMessageSenderName("Demo SysOp");
  config.SetUserFilePath("");
  config.SetMsgBasePath("MSGBASE\\");
  config.SetNewUserMessages(false);
  // What a verified caller gets: security 100 and flag A1 for a local call,
  // 50 for a long-distance caller upgraded without a call-back.
  config.SetNewSecurityLevel(GridColumn::kLocalVerified, 100);
  config.SetNewSecurityLevel(GridColumn::kLdAutoUpgrade, 50);
  config.SetNewSecurityLevel(GridColumn::kLdVerified, 100);
  config.SetGridFlags(GridColumn::kLocalVerified, 1, "X.......");
  config.SetGridFlags(GridColumn::kLdVerified, 1, "X.......");
  config.SetSubscriptionDays(GridColumn::kLocalVerified, 30);
  config.SetSubscriptionDays(GridColumn::kLdVerified, 30);
  return config;
}

const test::BoardUser kDemoCaller{"Demo Caller", "555-123-4567", "555-987-6543"};

std::string DemoExitInfo() {
  ExitInfo record;
  record.SetU16(2, 1234);  // calls to the system
  record.SetStr(6, 35, "Jane Example");
  constexpr std::size_t user = ExitInfo::kUserOffset;
  record.SetStr(user + user_field::kName, 35, kDemoCaller.name);
  record.SetStr(user + user_field::kLocation, 25, "Springfield");
  record.SetStr(user + user_field::kDataPhone, 15, kDemoCaller.dataPhone);
  record.SetStr(user + user_field::kVoicePhone, 15, kDemoCaller.voicePhone);
  record.SetU32(user + user_field::kPasswordCrc, TextCrc("DEMO"));
  record.SetStr(user + user_field::kLastDate, 8, "12-12-26");
  record.SetStr(user + user_field::kLastTime, 5, "14:50");
  record.SetStr(user + user_field::kFirstDate, 8, "12-12-26");
  record.SetU16(user + user_field::kSecurity, 10);
  record.SetU16(user + user_field::kScreenLength, 24);
  record.SetU16(1293, 60);  // time limit
  return Bytes(record.Data());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_demo_board <directory>\n");
    return 2;
  }
  const std::string directory = std::string(argv[1]) + "/";
  const test::BoardUser users[] = {
      {"Demo SysOp", "555-000-0001", "555-000-0001"},
      {"Jane Example", "555-222-3333", "555-222-4444"},
      kDemoCaller,
      {"Long Distance Larry", "212-555-0199", "212-555-0100"},
  };
  const test::LocalCall localCalls[] = {{"555-", ""}, {"1-555-", ""}};

  const platform::FileSystem files;
  const bool written =
      DemoConfiguration().Save(files, directory + "ZARVIK.CFG") == platform::dos::kOk &&
      WriteFile(directory + "USERS.BBS", test::UsersFileImage(users)) &&
      WriteFile(directory + "LOCDIAL.DAT", test::LocalCallTableImage(localCalls)) &&
      WriteFile(directory + "EXITINFO.BBS", DemoExitInfo());
  if (!written) {
    std::fprintf(stderr, "make_demo_board: cannot write the board in %s\n", argv[1]);
    return 1;
  }
  return 0;
}
