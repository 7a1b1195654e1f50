/*
 * Turns one BBS file named on the command line into a plain-text description for the SysOp.
 * ShowFile asks KindOfShownFile which kind the path is, judged by its upper-cased base name, its
 * extension or what exists beside it, then reads the file the way that kind needs: message bases
 * through the listing functions, DIALED.DAT as DOS text lines, and the fixed-record files as raw
 * bytes. Every field goes through Row for aligned labels and through Utf8 for CP437 text. Each
 * Show function returns 0 and Fail writes one line and returns 1, so ShowFile's result can serve
 * as the exit code.
 */
#include "door/tools/record_show.h"

#include <span>
#include <vector>

#include "door/messages/message_listing.h"
#include "door/records/exit_info.h"
#include "door/records/number_checks.h"
#include "door/records/user_record.h"
#include "platform/cp437.h"
#include "shared/dos_text_lines.h"
#include "shared/io_error.h"
#include "shared/local_call_table.h"
#include "shared/text_helpers.h"

namespace zvk {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Every text taken from a record or a path is CP437; it is converted here before it reaches the
// terminal.
std::string Utf8(std::string_view cp437) {
  return platform::Cp437ToUtf8(cp437);
}

std::string BaseName(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  return UpperCase(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Keeps the trailing separator, so "/bbs/MSGHDR.BBS" gives "/bbs/", the same ending
// HudsonDirectory gives a directory; a bare name gives an empty string.
std::string DirectoryOf(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

// The text after the last dot, or empty when there is none: "MSGHDR.BBS" gives "BBS" and
// "GENERAL.JHR" gives "JHR".
std::string Extension(const std::string& baseName) {
  const std::size_t dot = baseName.rfind('.');
  return dot == std::string::npos ? std::string() : baseName.substr(dot + 1);
}

// A path counts as a directory when "path/." exists, which needs only the Exists query of the file
// system.
bool IsDirectory(const platform::FileSystem& fileSystem, std::string_view path) {
  return fileSystem.Exists(std::string(path) + "/.");
}

// Pads after the colon so values line up: a label of 4 characters gets 14 spaces, so its value
// starts after 21 characters; a label of 18 characters or more gets a single space.
void Row(std::ostream& out, std::string_view label, std::string_view value) {
  out << "  " << label << ":" << std::string(label.size() < 18 ? 18 - label.size() : 1, ' ')
      << value << "\n";
}

// Writes the fields of one user record in a fixed order; the EXITINFO.BBS and USERS.BBS views both
// show a user through it. Strings and dates stay as stored, only converted from CP437, and Deleted
// comes from the attribute's deleted bit.
void ShowUser(std::ostream& out, const ConstUserView& user) {
  Row(out, "Name", Utf8(user.UserName()));
  Row(out, "Location", Utf8(user.UserLocation()));
  Row(out, "Data phone", Utf8(user.UserDataPhone()));
  Row(out, "Voice phone", Utf8(user.UserVoicePhone()));
  Row(out, "Security", std::to_string(user.UserSecurity()));
  Row(out, "Flags", UserFlagsText(user));
  Row(out, "Group", std::to_string(user.UserGroup()));
  Row(out, "Comment", Utf8(user.UserComment()));
  Row(out, "Subscription date", Utf8(user.UserSubDate()));
  Row(out, "First call", Utf8(user.UserFirstDate()));
  Row(out, "Last call", Utf8(user.UserLastDate()) + " " + Utf8(user.UserLastTime()));
  Row(out, "Calls", std::to_string(user.UserCalls()));
  Row(out, "Deleted", (user.UserAttribute() & ConstUserView::kDeletedBit) != 0 ? "yes" : "no");
}

// The complaint goes to the same stream as the description, not to an error stream, and the 1
// returned becomes ShowFile's result.
int Fail(std::ostream& out, std::string_view path, std::string_view why) {
  out << "ZARVIK: " << Utf8(path) << ": " << why << "\n";
  return 1;
}

int ShowExitInfo(std::ostream& out, std::string_view path, const Bytes& bytes) {
  out << "EXITINFO.BBS " << Utf8(path) << " (" << bytes.size() << " bytes)\n";
  // Only the first ExitInfo::kSize bytes are read; a shorter file gets the header line and then
  // the complaint, with result 1.
  if (bytes.size() < ExitInfo::kSize) {
    return Fail(out, path,
                "shorter than one record (" + std::to_string(ExitInfo::kSize) +
                    " bytes); the BBS did not write it whole");
  }
  const ExitInfo record = ExitInfo::CopyOf<ExitInfo>(std::span(bytes).first(ExitInfo::kSize));
  Row(out, "Time limit", std::to_string(record.ExitTimeLimit()) + " minutes");
  Row(out, "Last caller", Utf8(record.ExitLastCaller()));
  out << "The caller's user record:\n";
  ShowUser(out, record.ExitUser());
  return 0;
}

int ShowUsers(std::ostream& out, std::string_view path, const Bytes& bytes) {
  constexpr std::size_t kSize = UserRecord::kSize;
  out << "USERS.BBS " << Utf8(path) << " (" << bytes.size() << " bytes, " << bytes.size() / kSize
      << " records)\n";
  // The test at + kSize <= size stops before a trailing fragment, so a partial record is never
  // read as a user; a file two and a half records long shows two records and then the
  // partial-record note.
  for (std::size_t at = 0; at + kSize <= bytes.size(); at += kSize) {
    out << "Record " << at / kSize + 1 << ":\n";
    ShowUser(out, ConstUserView(ConstByteView(std::span(bytes).subspan(at, kSize))));
  }
  if (bytes.size() % kSize != 0) {
    out << "  (" << bytes.size() % kSize << " bytes of a partial record at the end)\n";
  }
  return 0;
}

int ShowNumberLog(std::ostream& out, std::string_view path, const std::vector<std::string>& lines) {
  // DIALED.DAT holds two lines per caller, voice number then data number, so the count rounds up
  // by halves: 5 lines give 3 callers, the last with a voice number only.
  out << "DIALED.DAT " << Utf8(path) << " ("
      << CountText((lines.size() + 1) / 2, "verified caller", "verified callers") << ")\n";
  for (std::size_t i = 0; i < lines.size(); i += 2) {
    const std::string& first = lines[i];
    // The name is the start of the first line, up to kLoggedNameWidth characters, with spaces
    // trimmed; the voice number is taken from the same line by LoggedNumberOfLine.
    const std::string name(TrimSpaces(first.substr(0, std::min(first.size(), kLoggedNameWidth))));
    out << "  " << Utf8(name) << "\n";
    Row(out, "  Voice phone", Utf8(LoggedNumberOfLine(first)));
    // A trailing odd line has no data-phone partner, so that row is left out.
    if (i + 1 < lines.size()) {
      Row(out, "  Data phone", Utf8(LoggedNumberOfLine(lines[i + 1])));
    }
  }
  return 0;
}

// The utility blanks a record rather than closing the gap, and an entry with
// an empty match text matches no number: only the others are local exchanges.
int ShowLocalCalls(std::ostream& out, std::string_view path, const Bytes& bytes) {
  constexpr std::size_t kSize = LocalCallEntry::kSize;
  std::vector<LocalCallEntry> used;
  for (std::size_t at = 0; at + kSize <= bytes.size(); at += kSize) {
    LocalCallEntry entry =
        LocalCallEntry::CopyOf<LocalCallEntry>(std::span(bytes).subspan(at, kSize));
    if (!entry.LocalMatch().empty()) {
      used.push_back(std::move(entry));
    }
  }
  // Empty records are counted among whole records only: 10 whole records with 7 in use give 3
  // empty records, and a partial tail is reported apart below.
  const std::size_t empty = bytes.size() / kSize - used.size();
  out << "LOCDIAL.DAT " << Utf8(path) << " ("
      << CountText(used.size(), "local exchange", "local exchanges");
  if (empty != 0) {
    out << ", " << CountText(empty, "empty record", "empty records");
  }
  out << ")\n";
  for (const LocalCallEntry& entry : used) {
    out << "  \"" << Utf8(entry.LocalMatch()) << "\" is dialled as \"" << Utf8(entry.LocalReplace())
        << "\"\n";
  }
  if (bytes.size() % kSize != 0) {
    out << "  (" << bytes.size() % kSize << " bytes of a partial record at the end)\n";
  }
  return 0;
}

constexpr char kKludgeMark = '\x01';

// A kludge line (^A, a keyword and its value) is shown as such, not as the
// glyph the CP437 conversion gives ^A.
void KludgeRow(std::ostream& out, std::string_view kludge) {
  // The callers pass the text after the ^A mark, so only the keyword and its value are converted.
  Row(out, "Kludge", Utf8(kludge));
}

// Message text: CR ends a line; LF and the soft CR (8Dh) some editors store
// are dropped. Each line is converted on its own, since the CP437 conversion
// shows control bytes as their glyphs.
void ShowMessageText(std::ostream& out, std::string_view text) {
  std::string line;
  // endLine shows the gathered line as a kludge when it starts with ^A, otherwise as converted
  // text, then empties it for the next line.
  const auto endLine = [&out, &line] {
    if (line.starts_with(kKludgeMark)) {
      KludgeRow(out, std::string_view(line).substr(1));
    } else {
      out << Utf8(line) << "\n";
    }
    line.clear();
  };
  // "Hi\r\nthere" gives two lines, "Hi" and "there": the LF after the CR is dropped instead of
  // starting an empty line.
  for (const char c : text) {
    if (c == '\r') {
      endLine();
    } else if (c != '\n' && c != '\x8D') {
      line += c;
    }
  }
  // Text that does not end in CR still has its last line shown, while text ending in CR adds no
  // empty line.
  if (!line.empty()) {
    endLine();
  }
}

int ShowListing(std::ostream& out, std::string_view path,
                const std::optional<MessageListing>& list) {
  // No listing at all means the base could not be read; problems found inside a readable base are
  // printed after the messages instead.
  if (!list) {
    return Fail(out, path, "holds no readable message base");
  }
  out << list->kind << " message base " << Utf8(list->location) << " ("
      << CountText(list->activeMessages, "active message", "active messages") << ")\n";
  for (const ListedMessage& message : list->messages) {
    out << "\nMessage " << message.number;
    // Board 0 is left out of the header line; only a nonzero board is printed.
    if (message.board != 0) {
      out << " on board " << message.board;
    }
    out << (message.deleted ? " (deleted)" : "") << "\n";
    const Message& posted = message.message;
    // Missing header fields show as empty values, so every message gets the same four rows.
    Row(out, "From", Utf8(posted.from.value_or("")));
    Row(out, "To", Utf8(posted.to.value_or("")));
    Row(out, "Subject", Utf8(posted.subject.value_or("")));
    Row(out, "Written", message.written);
    for (const std::string& kludge : posted.kludges) {
      // Stored kludges may or may not keep their ^A mark; it is stripped only when present, so
      // both forms show alike.
      KludgeRow(out, std::string_view(kludge).substr(kludge.starts_with(kKludgeMark) ? 1 : 0));
    }
    ShowMessageText(out, posted.text);
  }
  for (const std::string& problem : list->problems) {
    out << "Problem: " << problem << "\n";
  }
  return 0;
}

// Any of the four JAM file names leads back to the base name: "/msg/GENERAL.JHR" gives
// "/msg/GENERAL". The extension is checked on the upper-cased name but cut from the path as given,
// four characters for the dot and three letters.
std::string JamBasePath(std::string_view path) {
  const std::string name = BaseName(path);
  const std::string extension = Extension(name);
  if (extension == "JHR" || extension == "JDT" || extension == "JDX" || extension == "JLR") {
    return std::string(path.substr(0, path.size() - 4));
  }
  return std::string(path);
}

// A directory gets a separator added; a MSG*.BBS file gives the directory it lies in.
std::string HudsonDirectory(const platform::FileSystem& fileSystem, std::string_view path) {
  return IsDirectory(fileSystem, path) ? std::string(path) + "/" : DirectoryOf(path);
}

}  // namespace

std::optional<std::vector<std::string>> DosTextLines(const platform::FileSystem& fileSystem,
                                                     std::string_view path) {
  // 255 is passed as the line width so each line comes back whole; every line the reader hands
  // over is kept, and an IoError becomes an empty result instead of reaching the caller.
  constexpr std::size_t kWholeLine = 255;
  std::vector<std::string> lines;
  try {
    ReadDosTextLines(fileSystem, path, kWholeLine, [&lines](std::string_view line) {
      lines.emplace_back(line);
      return false;
    });
  } catch (const IoError&) {
    return std::nullopt;
  }
  return lines;
}

std::string UserFlagsText(const ConstUserView& user) {
  std::string text;
  // Flag sets 0 to 3 become groups "A:" to "D:", each set's byte rendered by BitsText8, with one
  // space between groups.
  for (int set = 0; set < 4; ++set) {
    text += std::string(set == 0 ? "" : " ") + static_cast<char>('A' + set) + ":" +
            BitsText8(user.UserFlags(set));
  }
  return text;
}

// The order matters: the four fixed names win first, then a JAM base by extension or by a
// "path.JHR" beside a bare base name, then Hudson by a MSG*.BBS name or a directory. A path with a
// .JHR file beside it is taken as JAM even when it is a directory.
ShownKind KindOfShownFile(const platform::FileSystem& fileSystem, std::string_view path) {
  const std::string name = BaseName(path);
  if (name == "EXITINFO.BBS")
    return ShownKind::kExitInfo;
  if (name == "USERS.BBS")
    return ShownKind::kUsers;
  if (name == "DIALED.DAT")
    return ShownKind::kNumberLog;
  if (name == "LOCDIAL.DAT")
    return ShownKind::kLocalCalls;
  const std::string extension = Extension(name);
  if (extension == "JHR" || extension == "JDT" || extension == "JDX" || extension == "JLR" ||
      fileSystem.Exists(std::string(path) + ".JHR")) {
    return ShownKind::kJam;
  }
  if ((name.starts_with("MSG") && extension == "BBS") || IsDirectory(fileSystem, path)) {
    return ShownKind::kHudson;
  }
  return ShownKind::kUnknown;
}

// Message bases and DIALED.DAT go through their own readers; only the three remaining kinds need
// the raw bytes read below.
int ShowFile(const platform::FileSystem& fileSystem, std::string_view path, std::ostream& out) {
  const ShownKind kind = KindOfShownFile(fileSystem, path);
  if (kind == ShownKind::kUnknown) {
    return Fail(out, path,
                "not a file ZARVIK knows (EXITINFO.BBS, USERS.BBS, DIALED.DAT, LOCDIAL.DAT, "
                "a Hudson message base directory or MSG*.BBS file, a JAM base)");
  }
  if (kind == ShownKind::kHudson) {
    return ShowListing(out, path,
                       ListHudsonBoard(fileSystem, HudsonDirectory(fileSystem, path), 0));
  }
  if (kind == ShownKind::kJam) {
    return ShowListing(out, path, ListJamBase(fileSystem, JamBasePath(path)));
  }
  if (kind == ShownKind::kNumberLog) {
    const std::optional<std::vector<std::string>> lines = DosTextLines(fileSystem, path);
    return lines ? ShowNumberLog(out, path, *lines) : Fail(out, path, "cannot be read");
  }
  const std::optional<Bytes> bytes = ReadFileBytes(fileSystem, path);
  if (!bytes) {
    return Fail(out, path, "cannot be read");
  }
  switch (kind) {
    case ShownKind::kExitInfo:
      return ShowExitInfo(out, path, *bytes);
    case ShownKind::kUsers:
      return ShowUsers(out, path, *bytes);
    // Only kLocalCalls reaches this branch, since every other kind has returned above.
    default:
      return ShowLocalCalls(out, path, *bytes);
  }
}

}  // namespace zvk
