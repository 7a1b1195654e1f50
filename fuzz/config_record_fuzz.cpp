// Feeds arbitrary files to the ZARVIK.CFG loader: the file is written to a
// scratch directory, loaded, every field read, and saved again. A 3000-byte
// file must load and save back byte for byte; any other size must be refused.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "shared/config_record.h"

namespace {

// A directory of its own for the run, removed at exit.
class ScratchDirectory {
 public:
  // mkdtemp fills in the X's inside path_'s own buffer. On failure the run aborts rather than
  // write into the template path.
  ScratchDirectory() {
    path_ = "/tmp/zvk-fuzz-config-XXXXXX";
    if (mkdtemp(path_.data()) == nullptr) {
      abort();
    }
  }
  // The error_code overload keeps a failed removal from throwing out of a destructor at exit.
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string File(const char* name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// The first input creates the directory. Every later input reuses it, and it is removed when the
// process exits.
const ScratchDirectory& Scratch() {
  static const ScratchDirectory directory;
  return directory;
}

// Truncation keeps a shorter input from leaving the previous input's tail behind. A failed write
// aborts, because the checks would then test the wrong bytes.
void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) {
    abort();
  }
}

// Returns the file's whole contents. A file that cannot be opened gives an empty vector, which
// never equals a 3000-byte input.
std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads every field once; the sum keeps the reads from being optimised away.
std::size_t ReadEveryField(const zvk::ConfigRecord& r) {
  using zvk::GridColumn;
  // Sums every text length, flag and number the record exposes, walking each indexed accessor over
  // the ranges shown (sets 1–4, slots 1–17, colours 1–6, seven days of 48 slots), so that every
  // getter runs on arbitrary bytes.
  std::size_t sum = r.FileTitle().size() + r.EofMark();
  for (const std::string& text :
       {r.SysOpName(),          r.BbsName(),           r.ModemInitString(),
        r.ModemDialString(),    r.ModemOnHookString(), r.ModemOffHookString(),
        r.LongDistancePrefix(), r.UserFilePath(),      r.BbsSystemPath(),
        r.MsgBasePath(),        r.LogFileName(),       r.EditorCommand(),
        r.BbsLocation(),        r.MessageSenderName(), r.PageHeaderScreen(),
        r.Tutor1Screen(),       r.Tutor2Screen(),      r.Callback1Screen(),
        r.Callback2Screen(),    r.UserStatsScreen()}) {
    sum += text.size();
  }
  for (int set = 1; set <= 4; ++set) {
    sum += r.LocalVerifiedFlags(set).size() + r.LdVerifiedFlags(set).size() +
           r.LdAutoUpgradeFlags(set).size();
  }
  for (int slot = 1; slot <= 17; ++slot) {
    sum += r.ColourSlot(slot);
  }
  for (int i = 1; i <= 6; ++i) {
    sum += r.CallbackColors(i);
  }
  for (int day = 1; day <= 7; ++day) {
    for (int slot = 1; slot <= 48; ++slot) {
      sum += r.CallbackHours(day, slot);
    }
  }
  sum += r.CallAttempts() + r.PasswordTries() + r.WelcomeBoard() + r.RedialDelay() +
         r.DialingTime() + r.ResponseTime() + r.ExemptionLevel();
  for (bool flag : {r.UseJamBase(),           r.AutoValidateLd(),   r.AutoValidateEmsi(),
                    r.LdCallback(),           r.CheckUserFile(),    r.CheckNumberLog(),
                    r.ScanBadNumberFile(),    r.UsaNumberFormat(),  r.LogoffUnverified(),
                    r.LockoutUnverified(),    r.UseDorinfoX(),      r.PostWelcomeMessage(),
                    r.PasswordToComment(),    r.NewUserMessages(),  r.WarnFailedPassword(),
                    r.WarnOutOfHours(),       r.WarnNoAutoVerify(), r.WarnDuplicateNumber(),
                    r.WarnPreviouslyCalled(), r.WarnWrongFormat(),  r.WarnBadNumber()}) {
    sum += flag;
  }
  for (GridColumn column :
       {GridColumn::kLocalVerified, GridColumn::kLdAutoUpgrade, GridColumn::kLdVerified}) {
    sum += r.UpdateSecurityFlags(column) + r.SubscriptionDays(column) + r.NewUserGroup(column) +
           r.HangUpAfterUpgrade(column) + r.NewSecurityLevel(column) +
           r.GridFlags(column, 1).size();
  }
  for (zvk::AccountAction action :
       {r.ActionDialbackFailed(), r.ActionFailedPassword(), r.ActionDuplicateNumber(),
        r.ActionPreviouslyCalled(), r.ActionBadNumber()}) {
    sum += static_cast<std::size_t>(action);
  }
  return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input = Scratch().File("ZARVIK.CFG");
  const std::string output = Scratch().File("SAVED.CFG");
  WriteFile(input, data, size);
  // Removing the old output keeps a file saved for an earlier input from passing the comparison
  // below if Save writes nothing.
  std::remove(output.c_str());

  const zvk::platform::FileSystem fileSystem;
  zvk::ConfigRecord record;
  const zvk::ConfigLoadResult result = record.Load(fileSystem, input);
  // A refused file must give kEmpty for 0 bytes and kWrongSize for any other size other than 3000
  // (a 2999-byte file, say). It must also leave the record equal to a default one, with no partial
  // data loaded.
  if (size != zvk::ConfigRecord::kSize) {
    const auto expected =
        size == 0 ? zvk::ConfigLoadStatus::kEmpty : zvk::ConfigLoadStatus::kWrongSize;
    if (result.status != expected || record != zvk::ConfigRecord()) {
      abort();
    }
    return 0;
  }
  if (result.status != zvk::ConfigLoadStatus::kOk) {
    abort();
  }
  // The volatile store keeps the field reads from being removed.
  volatile std::size_t sink = ReadEveryField(record);
  (void)sink;
  if (record.Save(fileSystem, output) != zvk::platform::dos::kOk) {
    abort();
  }
  // The saved file must match the input byte for byte.
  if (ReadFile(output) != std::vector<std::uint8_t>(data, data + size)) {
    abort();
  }
  return 0;
}
