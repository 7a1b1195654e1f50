/*
 * Finds, loads, creates and saves the configuration file, and ends the program with its farewell
 * screens. LoadOrCreateConfig calls ReadConfigState, which either reads the existing file whole or
 * builds defaults and fills them from CONFIG.RA through ImportBbsConfig and CopyBbsSiteData. An
 * existing file must then be replaceable; a missing one is written at once by CreateConfigFiles.
 * Saves go through WriteConfigFile, with SaveRecordOrSay turning an IoError into a message box,
 * and VersionConflict and ExitScreen both restore the saved pulse entry and blinking, keep their
 * text as session.farewell and throw ProgramEnd with exit code 0.
 */
#include "config/utility_lifecycle.h"

#include <vector>

#include "config/field_editors.h"
#include "config/local_call_pages.h"
#include "config/menu_system.h"
#include "platform/program_end.h"
#include "shared/file_helpers.h"
#include "shared/io_error.h"
#include "shared/text_helpers.h"

namespace zvk::config {

namespace {

using platform::DosError;

constexpr std::string_view kBbsConfigName = "Config.Ra";
constexpr char kMiddleDot = '\xFA';

// Where CONFIG.RA keeps the texts the import takes.
namespace ra_offset {
// Each offset is that of a length byte followed by its text, as PascalString reads it.
constexpr std::size_t kEditorCommand = 1117;
constexpr std::size_t kUserFilePath = 995;
constexpr std::size_t kBbsName = 1258;
constexpr std::size_t kSysOpName = 1374;
constexpr std::size_t kBbsLocation = 2503;
}  // namespace ra_offset

// An empty path is not a Linux path, so WithTrailingSeparator gives it "\".
bool IsLinuxPath(std::string_view path) {
  return !path.empty() && path.front() == '/';
}

// Fails "cannot <action> <host path>: <reason>".
void Check(DosError error, const std::string& hostPath, int otherwise, std::string_view action) {
  if (error != platform::dos::kOk) {
    ThrowIoError(hostPath, error, otherwise, action);
  }
}

void ReadExactly(platform::File& file, std::span<std::uint8_t> bytes) {
  const std::string& path = file.HostPath();
  std::size_t bytesRead = 0;
  Check(file.Read(bytes.data(), bytes.size(), bytesRead), path, runtime_error::kDiskReadError,
        "cannot read");
  // A short read with no DOS error still fails, since a partial record would otherwise be taken as
  // the whole one.
  if (bytesRead != bytes.size()) {
    throw IoError(path, runtime_error::kDiskReadError, "cannot read",
                  "the file ended early (it is being changed?)");
  }
}

// The whole of a file known to be size bytes long.
std::vector<std::uint8_t> ReadFileOfSize(const platform::FileSystem& files, const std::string& name,
                                         std::size_t size) {
  // Opened, and named in any error, by the path the name's links resolve to.
  const std::string path = platform::FollowLinks(files, name);
  platform::File file;
  Check(files.Open(path, platform::Access::kRead, platform::Disposition::kOpenExisting, file), path,
        runtime_error::kFileNotFound, "cannot open");
  // Only size bytes are read; ReadConfigState has checked the file's length from its directory
  // entry beforehand.
  std::vector<std::uint8_t> bytes(size);
  ReadExactly(file, bytes);
  return bytes;
}

std::string PascalString(std::span<const std::uint8_t> bytes, std::size_t offset) {
  // An offset past the image, as in a short image, reads as empty text.
  if (offset >= bytes.size()) {
    return {};
  }
  // The length byte is clamped to the bytes left after it: in a 10-byte image with a length byte
  // of 200 at offset 7, 10 - 7 - 1 gives 2 characters.
  const std::size_t length = std::min<std::size_t>(bytes[offset], bytes.size() - offset - 1);
  return std::string(reinterpret_cast<const char*>(bytes.data()) + offset + 1, length);
}

// Stops the run before any menu when the file's size shows another version. The message is written
// to the screen and kept as the farewell that main prints once the terminal is released; the exit
// code is 0.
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
  // A path exactly kPath long still fits; only a longer one is left out.
  if (path.size() > config_capacity::kPath) {
    tooLong.emplace_back(fieldName);
    return;
  }
  (record.*set)(path);
}

}  // namespace

std::string WithTrailingSeparator(std::string_view path) {
  std::string result(path);
  // Either separator counts as already closing the path, whatever its kind; only a missing one is
  // added, "/" for a path starting with "/", else "\".
  if (result.empty() || (result.back() != '\\' && result.back() != '/')) {
    result += IsLinuxPath(path) ? '/' : '\\';
  }
  return result;
}

std::vector<std::string> CopyBbsSiteData(ConfigRecord& record,
                                         std::span<const std::uint8_t> bbsConfig,
                                         const std::string& raDirectory) {
  record.SetBbsName(PascalString(bbsConfig, ra_offset::kBbsName));
  record.SetSysOpName(PascalString(bbsConfig, ra_offset::kSysOpName));
  // The message sender starts as the SysOp name just imported.
  record.SetMessageSenderName(record.SysOpName());
  record.SetBbsLocation(PascalString(bbsConfig, ra_offset::kBbsLocation));
  std::vector<std::string> tooLong;
  // CONFIG.RA's one user-file directory fills both the User File and Msgbase fields, so a value
  // too long names both in the result.
  const std::string users =
      WithTrailingSeparator(PascalString(bbsConfig, ra_offset::kUserFilePath));
  ImportWholePath(record, &ConfigRecord::SetUserFilePath, "User File", users, tooLong);
  ImportWholePath(record, &ConfigRecord::SetMsgBasePath, "Msgbase", users, tooLong);
  ImportWholePath(record, &ConfigRecord::SetEditorCommand, "Editor",
                  PascalString(bbsConfig, ra_offset::kEditorCommand), tooLong);
  // raDirectory already ends in a separator, as ImportBbsConfig passes it.
  ImportWholePath(record, &ConfigRecord::SetBbsSystemPath, "BBS System", raDirectory, tooLong);
  return tooLong;
}

std::vector<std::string> ImportBbsConfig(ConfigRecord& record, const platform::FileSystem& files,
                                         const platform::Environment& environment) {
  const std::optional<std::string> raDirectory = environment.Get("RA");
  // Unset or empty RA means no import and an empty list.
  if (!raDirectory || raDirectory->empty()) {
    return {};
  }
  const std::string directory = WithTrailingSeparator(*raDirectory);
  const std::string path = directory + std::string(kBbsConfigName);
  if (!FileExists(files, path)) {
    return {};
  }
  const std::string fullPath = platform::FollowLinks(files, path);
  platform::File file;
  Check(files.Open(fullPath, platform::Access::kRead, platform::Disposition::kOpenExisting, file),
        fullPath, runtime_error::kFileNotFound, "cannot open");
  std::uint64_t size = 0;
  Check(file.Size(size), file.HostPath(), runtime_error::kDiskReadError, "cannot read");
  // A CONFIG.RA of another size is skipped without an error, unlike a configuration file of the
  // wrong size.
  if (size != kBbsConfigSize) {
    return {};
  }
  std::vector<std::uint8_t> bytes(kBbsConfigSize);
  ReadExactly(file, bytes);
  return CopyBbsSiteData(record, bytes, directory);
}

ConfigFileState ReadConfigState(const platform::FileSystem& files,
                                const platform::Environment& environment,
                                std::string_view currentDirectory) {
  ConfigFileState state;
  const std::vector<platform::DirEntry> found =
      files.Search(ConfigRecord::kFileName, platform::attr::kArchive);
  if (found.empty()) {  // ordinary files only
    state.name = ConfigRecord::kFileName;
    // The defaults take the current directory with its closing separator, then CONFIG.RA's data
    // are laid over them; nothing is written here.
    state.record = ConfigRecord::Defaults(WithTrailingSeparator(currentDirectory));
    state.pathsNotImported = ImportBbsConfig(state.record, files, environment);
    return state;
  }
  // Only the first entry the search returns is used, and its name as stored is kept for later
  // saves.
  state.name = found.front().name;
  state.exists = true;
  // The size is checked from the directory entry before reading, so ReadFileOfSize asks for
  // exactly kSize bytes.
  if (found.front().size != ConfigRecord::kSize) {
    throw WrongConfigSize(
        platform::FollowLinks(files, state.name), runtime_error::kDiskReadError, "cannot read",
        std::to_string(found.front().size) + " bytes, not " + std::to_string(ConfigRecord::kSize) +
            ": another version's file or a damaged one (put a saved copy back, or remove it to "
            "start afresh)");
  }
  // The file's bytes fill the record image from offset 0.
  state.record.Image().SetBytes(0, ReadFileOfSize(files, state.name, ConfigRecord::kSize));
  return state;
}

void ThrowWriteFailure(const platform::WholeFileFailure& failure) {
  throw IoError(failure.path, RuntimeErrorOf(failure.error, runtime_error::kDiskWriteError),
                "cannot " + failure.action, failure.Reason());
}

// The local call table is made before the configuration file itself.
void CreateConfigFiles(const platform::FileSystem& files, const ConfigRecord& record) {
  EnsureLocalCallTable(files, LocalCallTable::kFileName);
  const auto bytes = record.Image().Data();
  const DosError created = files.CreateWhole(
      ConfigRecord::kFileName,
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  // kFileExists gets its own message: ReadConfigState found no ordinary file of that name, so what
  // holds the name is something else.
  if (created == platform::dos::kFileExists) {
    throw IoError(platform::FollowLinks(files, ConfigRecord::kFileName),
                  runtime_error::kAccessDenied, "cannot create",
                  "something else of that name is in the way");
  }
  Check(created, platform::FollowLinks(files, ConfigRecord::kFileName),
        runtime_error::kDiskWriteError, "cannot create");
}

void WriteConfigFile(const platform::FileSystem& files, std::string_view name,
                     const ConfigRecord& record) {
  const auto bytes = record.Image().Data();
  // ReplaceFileWhole reports a failure as a value, turned into an IoError here.
  const platform::WholeFileFailure failure = platform::ReplaceFileWhole(
      files, name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (failure.Failed()) {
    ThrowWriteFailure(failure);
  }
}

// WrongConfigSize is caught only to call VersionConflict, which throws ProgramEnd, so state is
// never used after a failed read; any other IoError passes up to the caller.
bool LoadOrCreateConfig(ConfigSession& session, const platform::Environment& environment,
                        std::string_view currentDirectory) {
  ConfigFileState state;
  try {
    state = ReadConfigState(session.files, environment, currentDirectory);
  } catch (const WrongConfigSize&) {
    VersionConflict(session);
  }
  session.configName = state.name;
  if (state.exists) {
    // Edits that could never be saved are not begun.
    if (const auto refused = platform::CheckReplaceable(session.files, state.name);
        refused.Failed()) {
      throw IoError(refused.path, runtime_error::kAccessDenied, "cannot open for saving",
                    refused.Reason());
    }
  } else {
    // A first run writes its files at once, before the menus, so the record the menus edit is
    // already on disk.
    CreateConfigFiles(session.files, state.record);
  }
  // The session's record is set only after the file checks have passed.
  session.record = state.record;
  session.pathsNotImported = state.pathsNotImported;
  // True only for a first run, which RunConfigUtility answers with the installation notice.
  return !state.exists;
}

void SaveRecord(ConfigSession& session) {
  // Written under the name ReadConfigState found on disk.
  WriteConfigFile(session.files, session.configName, session.record);
}

void ShowFileError(ConfigSession& session, const IoError& error, std::string_view title,
                   std::string_view help, std::string_view advice) {
  // The screen under the box is saved first so CloseMessageBoxOnKey can put it back after the key.
  platform::ScreenImage underBox{};
  session.windows.WinSaveScreen(underBox);
  HelpLine(session, help);
  MessageBox(session, title);
  session.windows.WinWriteClassColored(" " + std::string(error.what()), false);
  // Row 3 puts the advice under the error text.
  session.screen.GotoXY(1, 3);
  session.windows.WinWriteClassColored(" " + std::string(advice), false);
  CloseMessageBoxOnKey(session, underBox);
}

// Only IoError is caught; any other exception still ends the program.
bool SaveRecordOrSay(ConfigSession& session) {
  try {
    SaveRecord(session);
    return true;
  } catch (const IoError& error) {
    ShowFileError(session, error, " Save Failed ", "The settings were NOT saved - Press a key",
                  "Your changes are kept: save again, or exit without saving.");
    return false;
  }
}

void ExitScreen(ConfigSession& session) {
  platform::Screen& screen = session.screen;
  session.windows.WinSetPalette(console::TextWindows::kPulseEntry, session.savedPulseEntry.red,
                                session.savedPulseEntry.green, session.savedPulseEntry.blue);
  // The full window and light gray on black are set before clearing, so the clear blanks the whole
  // screen in those colours.
  screen.SetWindow({});
  screen.SetTextAttribute(console::WinMakeAttr(console::kLightGray, console::kBlack));
  screen.ClearWindow();
  const std::string thanks = "Thank you for using " + std::string(kProgramName) + " v" +
                             std::string(kProgramVersion) + " Sysop Configuration Utility";
  screen.NewLine();
  session.windows.WinWriteClassColored(thanks, false);
  screen.NewLine();
  screen.NewLine();
  // Kept for main to print again after the terminal is released.
  session.farewell = thanks;
  session.windows.WinSetBlink(true);
  session.windows.WinShowCursor();
  // Exit code 0, which main's catch of ProgramEnd returns as the program's result.
  throw ProgramEnd{0};
}

}  // namespace zvk::config
