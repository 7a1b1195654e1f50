#include "config/utility_lifecycle.h"

#include <vector>

#include "platform/program_end.h"
#include "shared/file_helpers.h"
#include "shared/io_error.h"
#include "shared/text_helpers.h"

namespace zvk::config {

namespace {

using platform::DosError;

constexpr std::string_view kBbsConfigName = "Config.Ra";
constexpr char kMiddleDot = '\xFA';
// The characters a path field of ZARVIK.CFG holds.
constexpr std::size_t kPathFieldCapacity = 64;

// Where CONFIG.RA keeps the texts the import takes.
namespace ra_offset {
constexpr std::size_t kEditorCommand = 1117;
constexpr std::size_t kUserFilePath = 995;
constexpr std::size_t kBbsName = 1258;
constexpr std::size_t kSysOpName = 1374;
constexpr std::size_t kBbsLocation = 2503;
}  // namespace ra_offset

bool IsLinuxPath(std::string_view path) {
  return !path.empty() && path.front() == '/';
}

void Check(DosError error, const std::string& path, int otherwise, std::string_view action) {
  if (error != platform::dos::kOk) {
    ThrowIoError(path, error, otherwise, action);
  }
}

void ReadExactly(platform::File& file, std::span<std::uint8_t> bytes, const std::string& path) {
  std::size_t bytesRead = 0;
  Check(file.Read(bytes.data(), bytes.size(), bytesRead), path, runtime_error::kDiskReadError,
        "cannot read");
  if (bytesRead != bytes.size()) {
    ThrowIoError(path, platform::dos::kReadFault, runtime_error::kDiskReadError, "cannot read");
  }
}

std::string PascalString(std::span<const std::uint8_t> bytes, std::size_t offset) {
  if (offset >= bytes.size()) {
    return {};
  }
  const std::size_t length = std::min<std::size_t>(bytes[offset], bytes.size() - offset - 1);
  return std::string(reinterpret_cast<const char*>(bytes.data()) + offset + 1, length);
}

void VersionConflict(ConfigSession& session) {
  platform::Screen& screen = session.screen;
  const std::string message = std::string(1, kMiddleDot) + " Version Conflict - " +
                              std::string(kProgramName) + ".Cfg is not compatible with " +
                              std::string(kProgramName) + " v" + std::string(kProgramVersion) +
                              " " + kMiddleDot;
  screen.NewLine();
  session.windows.WinWriteClassColored(message, false);
  screen.NewLine();
  session.farewell = message;
  session.windows.WinSetPalette(console::TextWindows::kPulseEntry, session.savedPulseEntry.red,
                                session.savedPulseEntry.green, session.savedPulseEntry.blue);
  session.windows.WinSetBlink(true);
  throw ProgramEnd{0};
}

// Stores an imported path only whole, since a path cut to its field names
// another place (and loses its closing separator); a path that does not fit
// leaves the field as it was and its menu name is added to tooLong.
void ImportWholePath(ConfigRecord& record, void (ConfigRecord::*set)(std::string_view),
                     std::string_view fieldName, const std::string& path,
                     std::vector<std::string>& tooLong) {
  if (path.size() > kPathFieldCapacity) {
    tooLong.emplace_back(fieldName);
    return;
  }
  (record.*set)(path);
}

void LoadExisting(ConfigSession& session, const std::string& path) {
  platform::File& file = session.configFile;
  Check(session.files.Open(path, platform::Access::kReadWrite, platform::Disposition::kOpenExisting,
                           file),
        path, runtime_error::kFileNotFound, "cannot open");
  std::vector<std::uint8_t> bytes(ConfigRecord::kSize);
  ReadExactly(file, bytes, path);
  session.record.Image().SetBytes(0, bytes);
  Check(file.Seek(0), path, runtime_error::kDiskReadError, "cannot seek in");
}

}  // namespace

std::string WithTrailingSeparator(std::string_view path) {
  std::string result(path);
  if (result.empty() || (result.back() != '\\' && result.back() != '/')) {
    result += IsLinuxPath(path) ? '/' : '\\';
  }
  return result;
}

std::string NormalisedPath(std::string_view path) {
  return IsLinuxPath(path) ? std::string(path) : UpperCase(path);
}

std::vector<std::string> CopyBbsSiteData(ConfigRecord& record,
                                         std::span<const std::uint8_t> bbsConfig,
                                         const std::string& raDirectory) {
  record.SetBbsName(PascalString(bbsConfig, ra_offset::kBbsName));
  record.SetSysOpName(PascalString(bbsConfig, ra_offset::kSysOpName));
  record.SetMessageSenderName(record.SysOpName());
  record.SetBbsLocation(PascalString(bbsConfig, ra_offset::kBbsLocation));
  std::vector<std::string> tooLong;
  const std::string users =
      WithTrailingSeparator(PascalString(bbsConfig, ra_offset::kUserFilePath));
  ImportWholePath(record, &ConfigRecord::SetUserFilePath, "User File", users, tooLong);
  ImportWholePath(record, &ConfigRecord::SetMsgBasePath, "Msgbase", users, tooLong);
  ImportWholePath(record, &ConfigRecord::SetEditorCommand, "Editor",
                  PascalString(bbsConfig, ra_offset::kEditorCommand), tooLong);
  ImportWholePath(record, &ConfigRecord::SetBbsSystemPath, "BBS System", raDirectory, tooLong);
  return tooLong;
}

std::vector<std::string> ImportBbsConfig(ConfigRecord& record, const platform::FileSystem& files,
                                         const platform::Environment& environment) {
  const std::optional<std::string> raDirectory = environment.Get("RA");
  if (!raDirectory || raDirectory->empty()) {
    return {};
  }
  const std::string directory = WithTrailingSeparator(*raDirectory);
  const std::string path = directory + std::string(kBbsConfigName);
  if (!FileExists(files, path)) {
    return {};
  }
  platform::File file;
  Check(files.Open(path, platform::Access::kRead, platform::Disposition::kOpenExisting, file), path,
        runtime_error::kFileNotFound, "cannot open");
  std::uint64_t size = 0;
  Check(file.Size(size), path, runtime_error::kDiskReadError, "cannot read");
  if (size != kBbsConfigSize) {
    return {};
  }
  std::vector<std::uint8_t> bytes(kBbsConfigSize);
  ReadExactly(file, bytes, path);
  return CopyBbsSiteData(record, bytes, directory);
}

bool LoadOrCreateConfig(ConfigSession& session, const platform::Environment& environment,
                        std::string_view currentDirectory) {
  const std::string path(ConfigRecord::kFileName);
  const std::vector<platform::DirEntry> found =
      session.files.Search(path, platform::attr::kArchive);
  if (!found.empty()) {  // ordinary files only
    if (found.front().size != ConfigRecord::kSize) {
      VersionConflict(session);
    }
    LoadExisting(session, found.front().name);
    return false;
  }
  Check(session.files.Open(path, platform::Access::kReadWrite,
                           platform::Disposition::kCreateOrTruncate, session.configFile),
        path, runtime_error::kFileNotFound, "cannot create");
  session.record = ConfigRecord::Defaults(WithTrailingSeparator(currentDirectory));
  session.pathsNotImported = ImportBbsConfig(session.record, session.files, environment);
  SaveRecord(session);
  return true;
}

void SaveRecord(ConfigSession& session) {
  platform::File& file = session.configFile;
  const std::string& path = file.HostPath();
  const auto bytes = session.record.Image().Data();
  Check(file.Seek(0), path, runtime_error::kDiskWriteError, "cannot seek in");
  Check(file.Write(bytes.data(), bytes.size()), path, runtime_error::kDiskWriteError,
        "cannot write");
  Check(file.Seek(0), path, runtime_error::kDiskWriteError, "cannot seek in");
}

void ExitScreen(ConfigSession& session) {
  platform::Screen& screen = session.screen;
  session.configFile.Close();
  session.windows.WinSetPalette(console::TextWindows::kPulseEntry, session.savedPulseEntry.red,
                                session.savedPulseEntry.green, session.savedPulseEntry.blue);
  screen.SetWindow({});
  screen.SetTextAttribute(console::WinMakeAttr(console::kLightGray, console::kBlack));
  screen.ClearWindow();
  const std::string thanks = "Thank you for using " + std::string(kProgramName) + " v" +
                             std::string(kProgramVersion) + " Sysop Configuration Utility";
  screen.NewLine();
  session.windows.WinWriteClassColored(thanks, false);
  screen.NewLine();
  screen.NewLine();
  session.farewell = thanks;
  session.windows.WinSetBlink(true);
  session.windows.WinShowCursor();
  throw ProgramEnd{0};
}

}  // namespace zvk::config
