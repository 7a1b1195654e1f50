/*
 * Checks, without opening the line or changing any file, what a door run with the given options
 * would find, and prints one marked line per item. The checks run in a fixed order over one
 * CheckState. CheckHome sets the home path and parses the run options, CheckConfiguration loads
 * the configuration, CheckDropFile fills in the caller's values, and CheckExitInfo records the
 * caller's name for CheckUsers. Checks that need the configuration warn or stay silent when it did
 * not load. Every FAIL is counted by CheckReport, and CheckInstallation returns 1 when there is at
 * least one, 0 otherwise.
 */
#include "door/tools/installation_check.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>

#include "door/messages/message_listing.h"
#include "door/records/drop_file.h"
#include "door/records/exit_info.h"
#include "door/records/user_record.h"
#include "door/startup/caller_values.h"
#include "door/startup/command_line.h"
#include "door/startup/door_context.h"
#include "door/startup/external_program.h"
#include "door/tools/record_show.h"
#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/environment.h"
#include "platform/line_options.h"
#include "platform/line_probe.h"
#include "platform/lock_probe.h"
#include "shared/config_record.h"
#include "shared/file_helpers.h"
#include "shared/io_error.h"
#include "shared/local_call_table.h"
#include "shared/text_helpers.h"
#include "texting/sender_check.h"
#include "texting/sent_texts.h"
#include "texting/text_settings.h"

namespace zvk {

namespace {

using Bytes = std::vector<std::uint8_t>;

// The report: every item on one line, marked "ok", "warn" (the run starts, but
// something will not work) or "FAIL" (the run stops at start-up, or cannot
// write what the caller's verification needs).
class CheckReport {
 public:
  // The stream is held by reference and must outlive the report.
  explicit CheckReport(std::ostream& out) : out_(out) {}

  // The marks are padded to the same width, so the item names line up in a column.
  void Ok(std::string_view item, std::string_view text) { Line("  ok  ", item, text); }
  void Warn(std::string_view item, std::string_view text) { Line("  warn", item, text); }
  void Fail(std::string_view item, std::string_view text) {
    // Only Fail counts; warnings never change the exit code.
    ++failures_;
    Line("  FAIL", item, text);
  }
  int Failures() const { return failures_; }

 private:
  void Line(std::string_view mark, std::string_view item, std::string_view text) {
    // Only the text goes through the CP437-to-UTF-8 conversion, since it may carry names and paths
    // read from the board's files; the item is always a literal.
    out_ << mark << "  " << item << ": " << platform::Cp437ToUtf8(text) << "\n";
  }

  std::ostream& out_;
  int failures_ = 0;
};

// Shared by all checks in call order. caller and config start empty and are filled by the early
// checks; exitInfoName stays empty unless EXITINFO.BBS was read.
struct CheckState {
  const platform::FileSystem& files;
  const platform::Environment& environment;
  CheckReport& report;
  CallerValues caller{};
  std::optional<ConfigRecord> config{};
  std::string exitInfoName{};  // the caller's name in EXITINFO.BBS
};

// The Linux file a DOS name reaches, as an absolute path.
std::string Host(const CheckState& state, std::string_view dosPath) {
  // An empty DOS path is turned into "." so that the current directory is shown as an absolute
  // path.
  std::error_code error;
  const std::filesystem::path absolute =
      std::filesystem::absolute(state.files.HostPath(dosPath.empty() ? "." : dosPath), error);
  // If making the path absolute fails, the plain host path is shown, without normalising.
  return error ? state.files.HostPath(dosPath) : absolute.lexically_normal().string();
}

// For example, 3 becomes "3 bytes"; the words are never made singular.
std::string ByteCount(std::uint64_t count) {
  return std::to_string(count) + " bytes";
}

// Sets the home path before parsing the run options, then explains where it came from. The
// explanation is chosen in this order: local mode, a non-empty ZRVK variable, a home found beside
// the program, and otherwise the current directory.
void CheckHome(CheckState& state, const std::vector<std::string>& arguments,
               std::string_view programPath) {
  const HomeSearch home = FindHomePath(state.environment, state.files, programPath);
  state.caller.homePath = home.homePath;
  // Fills localMode, the drop path, the node number and the line values that the later checks
  // read.
  ParseDoorCommandLine(arguments, state.caller);
  std::string how;
  if (state.caller.localMode) {
    how = "local mode (/L) runs in the current directory";
  } else if (const auto variable = state.environment.Get("ZRVK"); variable && !variable->empty()) {
    how = "from the ZRVK environment variable";
  } else if (!home.homePath.empty()) {
    how = "the program's own directory, where ZARVIK.CFG lies (ZRVK is not set)";
  } else {
    how = "the current directory: ZRVK is not set, no ZARVIK.CFG beside the program";
  }
  state.report.Ok("Home directory", Host(state, state.caller.homePath) + " (" + how + ")");
}

void CheckConfiguration(CheckState& state) {
  // The file is looked for only in the home path set by CheckHome.
  const std::string name = state.caller.homePath + kProgramName + ".Cfg";
  ConfigRecord config;
  const ConfigLoadResult result = config.Load(state.files, name);
  const std::string host = Host(state, name);
  switch (result.status) {
    case ConfigLoadStatus::kOk:
      // Only a load without error is kept. Every other status leaves config empty, so the checks
      // that need it report "not checked" or are skipped.
      state.config = config;
      state.report.Ok("ZARVIK.CFG", host + " (" + ByteCount(ConfigRecord::kSize) +
                                        ", the format of version " + kProgramVersion + ")");
      return;
    case ConfigLoadStatus::kMissing:
      state.report.Fail("ZARVIK.CFG", host + " not found: run ZVKCFG in the home directory");
      return;
    case ConfigLoadStatus::kEmpty:
      state.report.Fail("ZARVIK.CFG", host + " is empty (0 bytes), a file of an older version");
      return;
    case ConfigLoadStatus::kWrongSize:
      state.report.Fail("ZARVIK.CFG", host + " is " + ByteCount(result.size) + ", not " +
                                          ByteCount(ConfigRecord::kSize) +
                                          ": damaged or of another version; delete it and run "
                                          "ZVKCFG");
      return;
    case ConfigLoadStatus::kReadError:
      state.report.Fail("ZARVIK.CFG",
                        host + " cannot be read (DOS error " + std::to_string(result.error) + ")");
      return;
  }
}

void CheckDropFile(CheckState& state) {
  // The node-numbered name is used only when the configuration loaded and asks for it; for
  // example, node 3 reads DORINFO3.DEF. Otherwise DORINFO1.DEF is read.
  const bool numbered = state.config && state.config->UseDorinfoX();
  const std::string name =
      numbered ? "DORINFO" + IntToStr(state.caller.nodeNumber) + ".DEF" : "DORINFO1.DEF";
  const std::string path = state.caller.dropPath + name;
  if (!FileExists(state.files, path)) {
    // In local mode a missing drop file is fine: the SysOp's name from the configuration becomes
    // the caller's, and the line rate is set to 0, which makes CheckLine open no line.
    if (state.caller.localMode) {
      state.report.Ok("Drop file",
                      Host(state, path) + " not found: local mode, the SysOp is the caller");
      if (state.config) {
        state.caller.callerName = state.config->SysOpName();
      }
      state.caller.lineRate = 0;
    } else {
      state.report.Fail("Drop file",
                        Host(state, path) + " not found (give its directory with /D:)");
    }
    return;
  }
  // An IoError while reading or applying the file is reported together with the exit code a real
  // run would end with.
  try {
    ApplyDropFile(ReadDropFile(state.files, path), state.caller);
  } catch (const IoError& error) {
    state.report.Fail("Drop file", Host(state, path) + " is damaged: " + error.what() +
                                       " (a run stops with exit code " +
                                       std::to_string(error.Number()) + ")");
    return;
  }
  const CallerValues& caller = state.caller;
  state.report.Ok("Drop file", Host(state, path));
  // A nonzero callerGraphics is shown as ANSI and zero as ASCII.
  state.report.Ok("Caller", caller.callerName + ", rate " + IntToStr(caller.lineRate) +
                                " bit/s, port " + IntToStr(caller.linePort) + ", " +
                                IntToStr(caller.minutesLeft) + " minutes, " +
                                (caller.callerGraphics != 0 ? "ANSI" : "ASCII") + " graphics");
}

void CheckExitInfo(CheckState& state) {
  const std::string path = state.caller.dropPath + "ExitInfo.BBS";
  const std::string host = Host(state, path);
  if (!FileExists(state.files, path)) {
    state.report.Fail("EXITINFO.BBS", host + " not found");
    return;
  }
  const std::optional<Bytes> bytes = ReadFileBytes(state.files, path);
  if (!bytes) {
    state.report.Fail("EXITINFO.BBS", host + " cannot be read");
    return;
  }
  // Only the first record is read, so a longer file passes and a shorter one fails.
  if (bytes->size() < ExitInfo::kSize) {
    state.report.Fail("EXITINFO.BBS", host + " is " + ByteCount(bytes->size()) +
                                          ", shorter than one record (" +
                                          ByteCount(ExitInfo::kSize) + ")");
    return;
  }
  const ExitInfo record = ExitInfo::CopyOf<ExitInfo>(std::span(*bytes).first(ExitInfo::kSize));
  const ConstUserView user = record.ExitUser();
  // Kept so that CheckUsers looks up the name the board wrote, rather than the drop file's.
  state.exitInfoName = std::string(user.UserName());
  state.report.Ok("EXITINFO.BBS", host + " (" + ByteCount(bytes->size()) +
                                      "): " + state.exitInfoName + ", security " +
                                      std::to_string(user.UserSecurity()) + ", flags " +
                                      UserFlagsText(user));
}

// The comparison ignores case through UpperCase, and the loop stops before a partial record at the
// end. The result counts from 1: a match at offset 2 × UserRecord::kSize gives record 3.
std::optional<std::size_t> FindUser(const Bytes& users, std::string_view name) {
  const std::string wanted = UpperCase(name);
  for (std::size_t at = 0; at + UserRecord::kSize <= users.size(); at += UserRecord::kSize) {
    const ConstUserView user(
        ConstByteView(std::span<const std::uint8_t>(users).subspan(at, UserRecord::kSize)));
    if (UpperCase(user.UserName()) == wanted) {
      return at / UserRecord::kSize + 1;
    }
  }
  return std::nullopt;
}

void CheckUsers(CheckState& state) {
  if (!state.config) {
    state.report.Warn("USERS.BBS", "not checked: its directory is set in ZARVIK.CFG");
    return;
  }
  const std::string path = state.config->UserFilePath() + "USERS.BBS";
  const std::string host = Host(state, path);
  // Whether a missing user file is a failure depends on whether the configuration checks numbers
  // against it; otherwise it is only noted.
  const bool required = state.config->CheckUserFile();
  const std::optional<Bytes> users =
      FileExists(state.files, path) ? ReadFileBytes(state.files, path) : std::nullopt;
  if (!users) {
    if (required) {
      state.report.Fail("USERS.BBS", host +
                                         " not found or unreadable (the configuration "
                                         "checks numbers against the user file)");
    } else {
      state.report.Ok("USERS.BBS", host + " not found; not needed, the user-file check is off");
    }
    return;
  }
  // The name from EXITINFO.BBS is preferred, and the drop file's caller name is used when it is
  // empty.
  const std::string name =
      state.exitInfoName.empty() ? state.caller.callerName : state.exitInfoName;
  const std::optional<std::size_t> record = FindUser(*users, name);
  std::string text =
      host + " (" + CountText(users->size() / UserRecord::kSize, "record", "records");
  if (users->size() % UserRecord::kSize != 0) {
    text += ", a partial record at the end";
  }
  text += record ? "; the caller is record " + std::to_string(*record) + ")"
                 : "; the caller \"" + name + "\" is not in it)";
  state.report.Ok("USERS.BBS", text);
}

void CheckLocalCalls(CheckState& state) {
  const std::string path = state.caller.homePath + std::string(LocalCallTable::kFileName);
  const std::string host = Host(state, path);
  const std::optional<Bytes> bytes =
      FileExists(state.files, path) ? ReadFileBytes(state.files, path) : std::nullopt;
  if (!bytes) {
    state.report.Fail("LOCDIAL.DAT", host + " not found: make the table with ZVKCFG");
    return;
  }
  // A trailing partial record is not counted. For example, with records of 10 bytes a 25-byte file
  // has 2 entries and a 5-byte remainder, which draws a warning.
  const std::size_t entries = bytes->size() / LocalCallTable::kRecordSize;
  const std::string text =
      host + " (" + CountText(entries, "local exchange", "local exchanges") + ")";
  if (bytes->size() % LocalCallTable::kRecordSize != 0) {
    state.report.Warn("LOCDIAL.DAT", text + ", with " +
                                         ByteCount(bytes->size() % LocalCallTable::kRecordSize) +
                                         " of a damaged record at the end, which is ignored");
  } else if (entries == 0) {
    // An empty table is allowed but draws a warning, since no number can then be local.
    state.report.Warn("LOCDIAL.DAT", text + ": every call counts as long distance");
  } else {
    state.report.Ok("LOCDIAL.DAT", text);
  }
}

// Counts the entries of a DOS text file in the home directory. A missing file is never a failure,
// only a note with the given missing text.
void CheckTextFile(CheckState& state, std::string_view item, std::string_view one,
                   std::string_view many, std::string_view missing, std::size_t linesPerEntry) {
  const std::string path = state.caller.homePath + std::string(item);
  const std::string host = Host(state, path);
  const std::optional<std::vector<std::string>> lines =
      FileExists(state.files, path) ? DosTextLines(state.files, path) : std::nullopt;
  if (!lines) {
    state.report.Ok(item, host + " not found: " + std::string(missing));
    return;
  }
  // Rounds up, so a final entry that is short of lines still counts: DIALED.DAT's 5 lines at 2 per
  // entry give 3 verified callers.
  const std::size_t entries = (lines->size() + linesPerEntry - 1) / linesPerEntry;
  state.report.Ok(item, host + " (" + CountText(entries, one, many) + ")");
}

std::string WithSeparator(std::string path) {
  // A backslash is added unless the path is empty, which means the current directory, or already
  // ends in either separator.
  if (!path.empty() && path.back() != '\\' && path.back() != '/') {
    path += '\\';
  }
  return path;
}

// The directory part of a DOS or Linux name, with its separator; empty for a
// name in the current directory.
std::string DirectoryOf(std::string_view path) {
  // The drive colon counts as a separator, so "C:LOG" gives "C:". "C:\LOGS\ZVK.LOG" gives
  // "C:\LOGS\".
  const std::size_t separator = path.find_last_of("\\/:");
  return separator == std::string_view::npos ? std::string()
                                             : std::string(path.substr(0, separator + 1));
}

// The configured base: its Hudson directory (with a separator) or JAM base
// name (without one).
std::string MessageBasePath(const ConfigRecord& config) {
  // A Hudson path names a directory and gets a separator. A JAM path names a base, and trailing
  // separators are stripped so that file extensions can be appended.
  std::string basePath = config.MsgBasePath();
  if (!config.UseJamBase()) {
    return WithSeparator(basePath);
  }
  // For example, "C:\MSG\GEN\" becomes "C:\MSG\GEN", so the header file becomes "C:\MSG\GEN.jhr".
  while (!basePath.empty() && (basePath.back() == '\\' || basePath.back() == '/')) {
    basePath.pop_back();
  }
  return basePath;
}

// The files a posting opens for writing; a missing one is created.
std::vector<std::string> MessageBaseFiles(const ConfigRecord& config) {
  const std::string basePath = MessageBasePath(config);
  std::vector<std::string> names;
  // The first name in each list is the one other checks rely on: the .jhr header for JAM, and
  // MSGINFO.BBS for Hudson.
  if (config.UseJamBase()) {
    for (const char* extension : {".jhr", ".jdt", ".jdx", ".jlr"}) {
      names.push_back(basePath + extension);
    }
  } else {
    for (const char* name :
         {"MSGINFO.BBS", "MSGHDR.BBS", "MSGTXT.BBS", "MSGIDX.BBS", "MSGTOIDX.BBS"}) {
      names.push_back(basePath + name);
    }
  }
  return names;
}

// This check never fails, it only warns, since without a message base the run still starts and
// only postings are lost.
void CheckMessageBase(CheckState& state) {
  if (!state.config) {
    state.report.Warn("Message base", "not checked: it is set in ZARVIK.CFG");
    return;
  }
  const ConfigRecord& config = *state.config;
  const int board = config.WelcomeBoard();
  const std::string basePath = MessageBasePath(config);
  const bool jam = config.UseJamBase();
  const std::string kind = jam ? "JAM base " : "Hudson base in ";
  // Only headers are listed, enough to count messages on the welcome board without reading message
  // texts.
  const std::optional<MessageListing> listing =
      jam ? ListJamBase(state.files, basePath, ListedParts::kHeadersOnly)
          : ListHudsonBoard(state.files, basePath, board, ListedParts::kHeadersOnly);
  const std::string host = Host(state, basePath);
  // A JAM base is there once its header file is; a Hudson base once any of
  // its files is.
  const std::vector<std::string> baseFiles = MessageBaseFiles(config);
  const bool baseThere = jam ? FileExists(state.files, baseFiles.front())
                             : std::ranges::any_of(baseFiles, [&](const std::string& name) {
                                 return FileExists(state.files, name);
                               });
  // A JAM base's directory is the part of its name before the file name, while a Hudson path is
  // itself the directory.
  const std::string directory = jam ? DirectoryOf(basePath) : basePath;
  if (listing) {
    std::size_t active = 0;
    for (const ListedMessage& message : listing->messages) {
      // Deleted messages are not counted.
      active += message.deleted ? 0 : 1;
    }
    state.report.Ok("Message base", kind + host + " opens for reading; " +
                                        CountText(active, "message", "messages") +
                                        " on the welcome board " + std::to_string(board));
  } else if (!baseThere && (directory.empty() || state.files.Exists(directory))) {
    state.report.Ok("Message base", kind + host +
                                        ": no base there yet, the first message "
                                        "creates it");
  } else if (!baseThere) {
    state.report.Warn("Message base", kind + host + ": its directory " + Host(state, directory) +
                                          " does not exist: welcome messages and SysOp notices "
                                          "will not be posted");
  } else {
    state.report.Warn("Message base", kind + host +
                                          " cannot be opened: welcome messages and "
                                          "SysOp notices will not be posted");
  }
}

void CheckWelcomeTemplates(CheckState& state) {
  // Only entries found with the archive attribute are listed, and names are joined with spaces.
  const std::vector<platform::DirEntry> found =
      state.files.Search(state.caller.homePath + "WELCOME.*", platform::attr::kArchive);
  std::string names;
  bool fallback = false;
  for (const platform::DirEntry& entry : found) {
    names += (names.empty() ? "" : " ") + entry.name;
    // WELCOME.0 is looked for without regard to case; its presence alone makes the check pass.
    fallback = fallback || UpperCase(entry.name) == "WELCOME.0";
  }
  const bool posting = state.config && state.config->PostWelcomeMessage();
  const std::string where = "in " + Host(state, state.caller.homePath);
  if (fallback) {
    state.report.Ok("Welcome templates", names + " " + where);
  } else if (posting) {
    // This warns only when welcome messages are posted and there is no WELCOME.0 fallback.
    state.report.Warn("Welcome templates",
                      (names.empty() ? std::string("none") : names) + " " + where +
                          ": without WELCOME.0 a caller whose language has no template gets no "
                          "welcome message");
  } else {
    state.report.Ok("Welcome templates", (names.empty() ? std::string("none") : names) + " " +
                                             where + "; welcome messages are off");
  }
}

void CheckEditor(CheckState& state) {
  if (!state.config) {
    state.report.Warn("Editor", "not checked: it is set in ZARVIK.CFG");
    return;
  }
  const std::string command = state.config->EditorCommand();
  const bool needed = state.config->NewUserMessages();
  // A command of only spaces counts as none.
  if (TrimSpaces(command).empty()) {
    if (needed) {
      state.report.Warn("Editor", "no command set, but new users are asked for a message");
    } else {
      state.report.Ok("Editor", "no command set; introduction messages are off");
    }
    return;
  }
  // The caller's values from the drop file fill the command's codes, so the program name is
  // searched for as a real run would expand it.
  const ExternalCodes codes{.nodeNumber = state.caller.nodeNumber,
                            .lineRate = state.caller.lineRate,
                            .linePort = state.caller.linePort,
                            .minutesLeft = state.caller.minutesLeft};
  // The program found is what FindProgram resolves from the expanded command, while the report
  // shows the command as configured.
  const ExternalCommand split = SplitCommand(ExpandCommandCodes(command, codes, state.environment));
  const std::optional<std::string> program =
      FindProgram(split.program, state.environment, state.files);
  const std::string text = "\"" + command + "\": program " + split.program;
  if (program) {
    state.report.Ok("Editor", text + " found as " + *program);
  } else if (needed) {
    state.report.Warn("Editor", text +
                                    " not found (looked for as given, in the current directory "
                                    "and on PATH): new users are asked for a message");
  } else {
    state.report.Ok("Editor", text + " not found; introduction messages are off");
  }
}

// The text sender is tried for real: the modem is asked "AT", so a check
// can wait for another node's text and for the modem's answer.
void CheckTextMessages(CheckState& state) {
  if (!state.config) {
    state.report.Warn("Text messages", "not checked: they are set in ZARVIK.CFG");
    return;
  }
  // A real system clock is made here for CheckTextSettings.
  const std::unique_ptr<platform::Clock> clock = platform::MakeSystemClock();
  for (const texting::SenderCheck& check : texting::CheckTextSettings(
           texting::TextSettingsFrom(*state.config), *clock, state.environment)) {
    // Each result becomes one report line with its own mark, so a kFail here counts toward the
    // exit code like any other failure.
    switch (check.mark) {
      case texting::SenderCheck::Mark::kOk:
        state.report.Ok("Text messages", check.text);
        break;
      case texting::SenderCheck::Mark::kWarn:
        state.report.Warn("Text messages", check.text);
        break;
      case texting::SenderCheck::Mark::kFail:
        state.report.Fail("Text messages", check.text);
        break;
    }
  }
}

// A column that updates security with no level set keeps the caller's level,
// which is seldom what the SysOp meant: a new configuration starts so.
void CheckSecurityLevels(CheckState& state) {
  if (!state.config) {
    return;
  }
  std::string levels;
  // Columns that keep the caller's level warn and are left out of the summary line. The others
  // appear as their new level or as unchanged.
  for (const GridColumn column : kGridColumns) {
    const std::string name(GridColumnName(column));
    if (state.config->KeepsSecurityLevel(column)) {
      state.report.Warn("Security level",
                        name +
                            " callers keep their level: New Security Level is 0 (not set); "
                            "set it in ZVKCFG, Access > User Settings, New Security Level "
                            "of the " +
                            name + " column");
    } else if (state.config->UpdateSecurityFlags(column)) {
      levels += (levels.empty() ? "" : ", ") + name + " " +
                std::to_string(state.config->NewSecurityLevel(column));
    } else {
      levels += (levels.empty() ? "" : ", ") + name + " unchanged";
    }
  }
  // The summary is printed only if at least one column did not warn.
  if (!levels.empty()) {
    state.report.Ok("Security level", levels);
  }
}

// Something the door writes: an existing file it writes, or the directory it
// creates a missing file in, and what it writes there.
struct WriteTarget {
  // A DOS path. It ends in a separator, or is empty, when it names a directory that a missing file
  // would be created in.
  std::string path;
  // Words for the report saying what the door writes there.
  std::string use;
};

// The file at path when it is there, else the directory it is created in.
WriteTarget FileOrItsDirectory(const CheckState& state, const std::string& path,
                               std::string_view use) {
  if (FileExists(state.files, path)) {
    return {path, std::string(use)};
  }
  // For example, a missing "C:\ZVK\DIALED.DAT" becomes the target "C:\ZVK\" with the use
  // "DIALED.DAT, which the door creates".
  return {DirectoryOf(path), std::string(use) + ", which the door creates"};
}

std::vector<WriteTarget> WriteTargets(const CheckState& state) {
  const std::string& home = state.caller.homePath;
  std::vector<WriteTarget> targets;
  const std::string exitInfo = state.caller.dropPath + "ExitInfo.BBS";
  // EXITINFO.BBS is listed only when it exists; a missing one is already a failure in
  // CheckExitInfo.
  if (FileExists(state.files, exitInfo)) {
    targets.push_back({exitInfo, "the caller's upgrade and account actions"});
  }
  targets.push_back(FileOrItsDirectory(state, home + "DIALED.DAT", "DIALED.DAT"));
  // The home directory is always a target, since temporary files are created there.
  targets.push_back({home, "SysOp notices and messages being posted (temporary files)"});
  // Without a configuration, the log, message base, post and text files cannot be named, so only
  // the first targets are tried.
  if (!state.config) {
    return targets;
  }
  const ConfigRecord& config = *state.config;
  targets.push_back(FileOrItsDirectory(state, config.LogFileName(), "the log"));
  for (const std::string& name : MessageBaseFiles(config)) {
    targets.push_back(FileOrItsDirectory(state, name, "the message base"));
  }
  if (config.NewUserMessages()) {
    targets.push_back(FileOrItsDirectory(state, home + "ZVKPOST.DAT", "ZVKPOST.DAT"));
  }
  if (texting::TextSettingsFrom(config).Enabled()) {
    targets.push_back(FileOrItsDirectory(state, home + std::string(texting::kSentTextsFile),
                                         "TEXTED.DAT, the texts sent"));
  }
  return targets;
}

// Tries, as the user running the check and without changing anything, every
// file the door writes and every directory it creates files in: a board that
// the door's user cannot write would otherwise fail its caller at the upgrade.
void CheckWriteAccess(CheckState& state) {
  // Targets are merged by their absolute host path, and their uses are merged without duplicates.
  // dosPaths[i] keeps the first DOS path seen for places[i], in the order first seen.
  std::vector<std::pair<std::string, std::vector<std::string>>> places;  // host path, uses
  std::vector<std::string> dosPaths;
  for (const WriteTarget& target : WriteTargets(state)) {
    const std::string host = Host(state, target.path);
    auto place = std::ranges::find(places, host, &decltype(places)::value_type::first);
    if (place == places.end()) {
      places.push_back({host, {}});
      dosPaths.push_back(target.path);
      // Points at the new entry so that the use is added below. For example, a missing DIALED.DAT
      // and the home directory reach the same host path and become one place with two uses.
      place = places.end() - 1;
    }
    if (std::ranges::find(place->second, target.use) == place->second.end()) {
      place->second.push_back(target.use);
    }
  }
  bool allWritable = true;
  for (std::size_t i = 0; i < places.size(); ++i) {
    // Each distinct place is tried once, and each place that cannot be written is one FAIL line.
    const platform::DosError error = state.files.WriteAccess(dosPaths[i]);
    if (error == platform::dos::kOk) {
      continue;
    }
    allWritable = false;
    // An empty path or one ending in a separator or drive colon came from DirectoryOf, so it is
    // reported as a directory that files cannot be created in.
    const bool directory = dosPaths[i].empty() || dosPaths[i].back() == '\\' ||
                           dosPaths[i].back() == '/' || dosPaths[i].back() == ':';
    std::string uses;
    for (const std::string& use : places[i].second) {
      uses += (uses.empty() ? "" : "; ") + use;
    }
    state.report.Fail("Write access",
                      std::string(directory ? "cannot create files in " : "cannot write ") +
                          places[i].first + ": " + platform::DosErrorText(error) + " (" + uses +
                          ")");
  }
  if (allWritable) {
    // The count is of distinct places after merging, not of targets.
    state.report.Ok("Write access", "this user may write all " + std::to_string(places.size()) +
                                        " files and directories the door writes");
  }
}

// The directories whose files other nodes share, each with what the door
// writes there.
std::vector<std::pair<std::string, std::vector<std::string>>> SharedDirectories(
    const CheckState& state) {
  // The home directory is always included. The log's and message base's directories are added only
  // when the configuration loaded.
  std::vector<std::pair<std::string, std::string>> wanted = {
      {state.caller.homePath, "home directory, DIALED.DAT"}};
  if (state.config) {
    wanted.emplace_back(DirectoryOf(state.config->LogFileName()), "the log");
    wanted.emplace_back(DirectoryOf(MessageBaseFiles(*state.config).front()), "the message base");
  }
  std::vector<std::pair<std::string, std::vector<std::string>>> places;  // DOS path, uses
  std::vector<std::string> hosts;
  for (const auto& [dosPath, use] : wanted) {
    const std::string host = Host(state, dosPath);
    // Merged by host path, as in CheckWriteAccess, so a log kept in the home directory is probed
    // once with both uses.
    const auto known = std::ranges::find(hosts, host);
    if (known == hosts.end()) {
      hosts.push_back(host);
      places.push_back({dosPath, {use}});
    } else {
      // The position in hosts is the position of the same place in places, since the two are
      // always appended together.
      places[static_cast<std::size_t>(known - hosts.begin())].second.push_back(use);
    }
  }
  return places;
}

// Nodes on several machines share these directories over the network, where
// byte-range locks may be refused or hold on one machine only: every promise
// of the door's write rules between nodes rests on them.
void CheckSharedLocks(CheckState& state) {
  for (const auto& [dosPath, uses] : SharedDirectories(state)) {
    const std::string host = Host(state, dosPath);
    std::string what;
    for (const std::string& use : uses) {
      what += (what.empty() ? "" : "; ") + use;
    }
    // Each distinct directory is probed once.
    const platform::LockProbe probe = platform::ProbeLocks(state.files, dosPath);
    const std::string text = host + " (" + what + "): ";
    switch (probe.outcome) {
      case platform::LockProbeOutcome::kLocksHold:
        state.report.Ok("Locks", text + "byte-range locks hold between two processes");
        break;
      case platform::LockProbeOutcome::kLockRefused:
      // Refused locks, locks that both processes got and locks that hold on this machine only are
      // all failures with the same consequence; probe.detail says which one it was.
      case platform::LockProbeOutcome::kBothGotTheLock:
      case platform::LockProbeOutcome::kLocalToThisHost:
        state.report.Fail("Locks", text + probe.detail +
                                       ": nodes sharing these files can lose each other's "
                                       "lines, records and messages");
        break;
      case platform::LockProbeOutcome::kNotTried:
        break;  // the write-access check says why the directory cannot be written
    }
  }
}

void CheckLine(CheckState& state, const std::vector<std::string>& arguments) {
  // Local mode or a line rate of 0, which local mode without a drop file also sets, means no line
  // is probed.
  if (state.caller.localMode || state.caller.lineRate == 0) {
    state.report.Ok("Line", std::string(state.caller.localMode ? "local mode" : "line rate 0") +
                                ": the local screen and keyboard only, no line is opened");
    return;
  }
  const platform::LineProbe probe = platform::ProbeLine(platform::ParseLineOptions(arguments));
  // The text used when the probe reports neither a modem nor an unknown modem.
  std::string modem = "; no modem behind it: no call-back, callers are left to manual verification";
  if (probe.modem) {
    modem = "; a modem stands behind it (call-back possible)";
  } else if (probe.modemUnknown) {
    modem =
        "; a modem is used when the port's modem-control lines can be read (name a "
        "virtual modem with /MODEM:)";
  }
  const std::string text = probe.description + modem;
  // Only an unusable line fails. A line without a modem still passes, with callers left to manual
  // verification.
  if (probe.usable) {
    state.report.Ok("Line", text);
  } else {
    state.report.Fail("Line", text);
  }
}

std::string DriveText(const CheckState& state, std::string_view dosPath) {
  // Only names starting with a drive letter and a colon are explained; any other name gets no
  // drive text.
  if (dosPath.size() < 2 || dosPath[1] != ':') {
    return "";
  }
  const char letter = UpperCase(dosPath.substr(0, 1))[0];
  // For example, "d:\bbs" gives the letter D and the variable ZVK_DRIVE_D. When that variable is
  // unset or empty, the text says D: stands for /.
  const std::string variable = std::string("ZVK_DRIVE_") + letter;
  const auto mapped = state.environment.Get(variable);
  return mapped && !mapped->empty()
             ? std::string("; ") + letter + ": is " + *mapped + " (" + variable + ")"
             : std::string("; ") + letter + ": stands for / (" + variable + " is not set)";
}

void CheckDosPaths(CheckState& state) {
  if (!state.config) {
    return;
  }
  // Every item here is reported as ok, even when it is missing; the check only shows where each
  // DOS name leads.
  const ConfigRecord& config = *state.config;
  const std::vector<std::pair<std::string, std::string>> paths = {
      {"User file directory", config.UserFilePath()},
      {"Message base path", config.MsgBasePath()},
      {"BBS system directory", config.BbsSystemPath()},
      {"Log file", config.LogFileName()},
      {"Page header screen", config.PageHeaderScreen()},
      {"Tutorial screen 1", config.Tutor1Screen()},
      {"Tutorial screen 2", config.Tutor2Screen()},
      {"Call-back screen 1", config.Callback1Screen()},
      {"Call-back screen 2", config.Callback2Screen()},
      {"User statistics screen", config.UserStatsScreen()},
  };
  for (const auto& [item, dosPath] : paths) {
    // An empty setting is shown as the current directory.
    if (dosPath.empty()) {
      state.report.Ok(item, "not set: the current directory, " + Host(state, dosPath));
      continue;
    }
    // Screens may be configured without an extension, so the name with .ANS or .ASC added also
    // counts as present.
    const bool exists = state.files.Exists(dosPath) || FileExists(state.files, dosPath + ".ANS") ||
                        FileExists(state.files, dosPath + ".ASC");
    const std::string text = dosPath + " is " + Host(state, dosPath) +
                             (exists ? "" : " (not there)") + DriveText(state, dosPath);
    state.report.Ok(item, text);
  }
}

}  // namespace

// Nothing here writes to the board's files. The checks run in this order because each reads what
// the earlier ones left in state, and every check runs even after a failure, so one report lists
// all problems.
int CheckInstallation(const platform::FileSystem& fileSystem,
                      const platform::Environment& environment,
                      const std::vector<std::string>& arguments, std::string_view programPath,
                      std::ostream& out) {
  CheckReport report(out);
  CheckState state{.files = fileSystem, .environment = environment, .report = report};
  out << "ZARVIK --check: what a run with these options would find\n";
  CheckHome(state, arguments, programPath);
  CheckConfiguration(state);
  CheckDropFile(state);
  CheckExitInfo(state);
  CheckUsers(state);
  CheckLocalCalls(state);
  CheckTextFile(state, "PHONENUM.CTL", "forbidden number segment", "forbidden number segments",
                "no segment is forbidden", 1);
  CheckTextFile(state, "DIALED.DAT", "verified caller", "verified callers",
                "no caller verified yet (the door writes it)", 2);
  CheckMessageBase(state);
  CheckWelcomeTemplates(state);
  CheckEditor(state);
  CheckSecurityLevels(state);
  CheckTextMessages(state);
  CheckWriteAccess(state);
  CheckSharedLocks(state);
  CheckLine(state, arguments);
  CheckDosPaths(state);
  if (report.Failures() == 0) {
    out << "A run with these options would start.\n";
    return 0;
  }
  // The number of problems is the number of FAIL lines; warnings are not counted.
  out << "A run with these options would stop at start-up or fail its caller: " << report.Failures()
      << (report.Failures() == 1 ? " problem" : " problems") << " marked FAIL.\n";
  return 1;
}

}  // namespace zvk
