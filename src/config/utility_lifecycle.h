// The utility's start and end: ZARVIK.CFG loaded, or created with the defaults
// and the site data of the BBS's own configuration; the record saved; the
// exit screen and the version-conflict stop.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/config_session.h"
#include "platform/environment.h"
#include "platform/write_rules.h"
#include "shared/config_record.h"
#include "shared/io_error.h"
#include "shared/product.h"

namespace zvk::config {

// RemoteAccess 2.0x's CONFIG.RA record.
inline constexpr std::uint64_t kBbsConfigSize = 6331;

// A directory with its closing separator: "/" for a Linux path (one that
// starts with "/"), "\" for a DOS one. A path already ending in "\" or "/" is
// kept; an empty one becomes "\".
std::string WithTrailingSeparator(std::string_view path);

// Copies the site texts of a CONFIG.RA image (kBbsConfigSize bytes; a shorter
// image reads as empty texts) into record; raDirectory, with its closing
// separator, becomes the BBS system path. A path longer than its field is not
// cut but left out: the result names those fields as System Paths shows them.
std::vector<std::string> CopyBbsSiteData(ConfigRecord& record,
                                         std::span<const std::uint8_t> bbsConfig,
                                         const std::string& raDirectory);

// Copies the site data of RemoteAccess's CONFIG.RA (in the directory named by
// the RA variable) into record. Nothing happens when RA is unset or empty or
// the file is missing or not 6331 bytes long. Returns the path fields left out
// because their value does not fit.
std::vector<std::string> ImportBbsConfig(ConfigRecord& record, const platform::FileSystem& files,
                                         const platform::Environment& environment);

// ZARVIK.CFG as a run finds it in the current directory.
struct ConfigFileState {
  ConfigRecord record;  // the file's, or what a first run creates
  std::string name;     // the file's name as stored on disk
  bool exists = false;
  // Path fields a first run's CONFIG.RA import left out as too long.
  std::vector<std::string> pathsNotImported;
};

// A ZARVIK.CFG of another size than 3000 bytes: another version's file, or
// none at all.
class WrongConfigSize : public IoError {
 public:
  using IoError::IoError;
};

// Reads ZARVIK.CFG, or, when there is none, builds what a first run writes:
// the defaults (display files in currentDirectory) and the site data of
// CONFIG.RA. Changes nothing on disk. Throws WrongConfigSize for a file of
// another size, IoError for one that cannot be read.
ConfigFileState ReadConfigState(const platform::FileSystem& files,
                                const platform::Environment& environment,
                                std::string_view currentDirectory);

// The first run's files, each created whole or not at all: LOCDIAL.DAT with a
// page of empty records (unless it exists), then ZARVIK.CFG. Throws IoError.
void CreateConfigFiles(const platform::FileSystem& files, const ConfigRecord& record);

// Puts the record in place of the file name (ReplaceFileWhole). Throws IoError.
void WriteConfigFile(const platform::FileSystem& files, std::string_view name,
                     const ConfigRecord& record);

// Throws IoError "cannot <action> <path>: <reason>" for a failed whole write,
// with the runtime error of its DOS error (otherwise 101).
[[noreturn]] void ThrowWriteFailure(const platform::WholeFileFailure& failure);

// The menus' start: ZARVIK.CFG loaded into the session's record, or created
// with CreateConfigFiles. Returns true when it was created. A file of another
// size than 3000 bytes stops the program with the version-conflict message; a
// file the utility may not write, or a failed file operation, ends it with its
// runtime error (IoError), before anything is shown.
bool LoadOrCreateConfig(ConfigSession& session, const platform::Environment& environment,
                        std::string_view currentDirectory);

// Writes the whole record over the file (still 3000 bytes); throws IoError.
void SaveRecord(ConfigSession& session);
// The menus' save: true when the record was written. Otherwise says on the
// screen what failed and why, waits for a key and returns false, with the
// record and its edits as they were, so the SysOp can try again or leave.
bool SaveRecordOrSay(ConfigSession& session);
// A box saying what failed (error's text) and the advice below it, with help
// on the help line, until a key is pressed; then the screen as it was.
void ShowFileError(ConfigSession& session, const IoError& error, std::string_view title,
                   std::string_view help, std::string_view advice);
// Clears the screen, thanks the SysOp, puts palette and blinking back and
// ends the program with exit code 0.
[[noreturn]] void ExitScreen(ConfigSession& session);

}  // namespace zvk::config
