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

#include "door/records/exit_info.h"
#include "door/records/user_record.h"
#include "door/support/door_board_builder.h"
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

// A user as the BBS keeps it: every field the door reads set to what a real
// board would hold, and the bytes the door does not read left zero.
struct DemoUser {
  std::string name;
  std::string location;
  std::string dataPhone;
  std::string voicePhone;
  std::string password;
  std::uint16_t security;
  std::uint8_t flagsA;
  std::uint32_t calls;
  std::string firstDate;
  std::string lastDate;
};

const DemoUser kDemoSysOp{"Demo SysOp", "Springfield", "555-000-0001", "555-000-0001", "SYSOP", 255,
                          0xFF,         812,           "01-02-26",     "12-12-26"};
const DemoUser kJane{"Jane Example", "Springfield", "555-222-3333", "555-222-4444",
                     "JANE",         100,           0x01,           57,
                     "03-14-26",     "12-11-26"};
const DemoUser kDemoCaller{
    "Demo Caller", "Springfield", "555-123-4567", "555-987-6543", "DEMO", 10, 0x00, 1,
    "12-12-26",    "12-12-26"};
const DemoUser kLarry{"Long Distance Larry",
                      "New York, NY",
                      "212-555-0199",
                      "212-555-0100",
                      "LARRY",
                      10,
                      0x00,
                      3,
                      "11-30-26",
                      "12-01-26"};

UserRecord DemoUserRecord(const DemoUser& user) {
  UserRecord record;
  record.SetStr(user_field::kName, 35, user.name);
  record.SetStr(user_field::kLocation, 25, user.location);
  record.SetStr(user_field::kDataPhone, 15, user.dataPhone);
  record.SetStr(user_field::kVoicePhone, 15, user.voicePhone);
  record.SetU32(user_field::kPasswordCrc, TextCrc(user.password));
  record.SetStr(user_field::kLastDate, 8, user.lastDate);
  record.SetStr(user_field::kLastTime, 5, "14:50");
  record.SetStr(user_field::kFirstDate, 8, user.firstDate);
  record.SetU8(user_field::kFlags, user.flagsA);
  record.SetU16(user_field::kSecurity, user.security);
  record.SetU32(user_field::kCalls, user.calls);
  record.SetU16(user_field::kScreenLength, 24);
  return record;
}

std::string DemoUsersFile() {
  std::string image;
  for (const DemoUser* user : {&kDemoSysOp, &kJane, &kDemoCaller, &kLarry}) {
    image += Bytes(DemoUserRecord(*user).Data());
  }
  return image;
}

// The demo caller's EXITINFO.BBS holds the caller's record as USERS.BBS does.
std::string DemoExitInfo() {
  ExitInfo record;
  record.SetU16(2, 1234);  // calls to the system
  record.SetStr(6, 35, kJane.name);
  record.SetBytes(ExitInfo::kUserOffset, DemoUserRecord(kDemoCaller).Data());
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
  const test::LocalCall localCalls[] = {{"555-", ""}, {"1-555-", ""}};

  const platform::FileSystem files;
  const bool written =
      DemoConfiguration().Save(files, directory + "ZARVIK.CFG") == platform::dos::kOk &&
      WriteFile(directory + "USERS.BBS", DemoUsersFile()) &&
      WriteFile(directory + "LOCDIAL.DAT", test::LocalCallTableImage(localCalls)) &&
      WriteFile(directory + "EXITINFO.BBS", DemoExitInfo());
  if (!written) {
    std::fprintf(stderr, "make_demo_board: cannot write the board in %s\n", argv[1]);
    return 1;
  }
  return 0;
}
