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
#include "shared/config_record.h"
#include "shared/product.h"

namespace zvk::config {

// RemoteAccess 2.0x's CONFIG.RA record.
inline constexpr std::uint64_t kBbsConfigSize = 6331;

// A directory with its closing separator: "/" for a Linux path (one that
// starts with "/"), "\" for a DOS one. A path already ending in "\" or "/" is
// kept; an empty one becomes "\".
std::string WithTrailingSeparator(std::string_view path);
// A DOS path is upper-cased; a Linux path (one that starts with "/") is kept
// as typed, since Linux names differ by case.
std::string NormalisedPath(std::string_view path);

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

// Opens ZARVIK.CFG in the current directory and reads it into the session's
// record, or creates it with the defaults (display files in currentDirectory)
// and the import. Returns true when the file was created. A file of another
// size than 3000 bytes stops the program with the version-conflict message;
// a failed file operation ends it with its runtime error.
bool LoadOrCreateConfig(ConfigSession& session, const platform::Environment& environment,
                        std::string_view currentDirectory);

// Writes the whole record over the file (still 3000 bytes).
void SaveRecord(ConfigSession& session);
// Clears the screen, thanks the SysOp, puts palette and blinking back and
// ends the program with exit code 0.
[[noreturn]] void ExitScreen(ConfigSession& session);

}  // namespace zvk::config
