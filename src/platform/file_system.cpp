#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <optional>

namespace zvk::platform {
namespace {

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

char AsciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return AsciiUpper(x) == AsciiUpper(y);
         });
}

bool HasDrive(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' && AsciiUpper(path[0]) >= 'A' &&
         AsciiUpper(path[0]) <= 'Z';
}

std::string Join(const std::string& directory, std::string_view name) {
  if (directory.empty()) {
    return std::string(name);
  }
  std::string path = directory;
  if (path.back() != '/') {
    path += '/';
  }
  path += name;
  return path;
}

bool EntryExists(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

// DOS drops the dots at the end of a name: "MSGTMP." is the file MSGTMP.
std::string WithoutTrailingDots(std::string_view name) {
  const auto last = name.find_last_not_of('.');
  return std::string(last == std::string_view::npos ? name : name.substr(0, last + 1));
}

// The entries of directory ("" = current directory), without "." and "..".
std::vector<std::string> ListDirectory(const std::string& directory) {
  std::vector<std::string> names;
  DIR* stream = opendir(directory.empty() ? "." : directory.c_str());
  if (stream == nullptr) {
    return names;
  }
  while (const dirent* entry = readdir(stream)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") {
      names.emplace_back(name);
    }
  }
  closedir(stream);
  return names;
}

// The name in directory that equals name ignoring case; of several, the first
// in byte order, so the choice does not depend on the directory's order.
std::optional<std::string> FindIgnoringCase(const std::string& directory, std::string_view name) {
  std::optional<std::string> found;
  for (auto& entry : ListDirectory(directory)) {
    if (SameIgnoringCase(entry, name) && (!found || entry < *found)) {
      found = std::move(entry);
    }
  }
  return found;
}

// The host spelling of one component inside directory, or nullopt when no
// entry of that name exists in any case.
std::optional<std::string> ResolveComponent(const std::string& directory, std::string_view name) {
  if (EntryExists(Join(directory, name))) {
    return std::string(name);
  }
  const std::string stripped = WithoutTrailingDots(name);
  if (stripped != name && EntryExists(Join(directory, stripped))) {
    return stripped;
  }
  return FindIgnoringCase(directory, stripped);
}

// "*" matches any run of characters, "?" one character or, at the end of the
// text, none (DOS pads names with blanks that "?" matches).
bool MatchWildcards(std::string_view pattern, std::string_view text) {
  std::size_t p = 0;
  std::size_t t = 0;
  std::size_t star = std::string_view::npos;
  std::size_t starText = 0;
  while (t < text.size()) {
    if (p < pattern.size() &&
        (pattern[p] == '?' ||
         (pattern[p] != '*' && AsciiUpper(pattern[p]) == AsciiUpper(text[t])))) {
      ++p;
      ++t;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      starText = t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++starText;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && (pattern[p] == '*' || pattern[p] == '?')) {
    ++p;
  }
  return p == pattern.size();
}

// A pattern with a dot matches name and extension (after the last dot)
// separately, so "*.*" matches every name and "MSGTMP." only MSGTMP; a pattern
// without a dot is matched against the whole name.
bool MatchDosPattern(std::string_view pattern, std::string_view name) {
  const auto patternDot = pattern.rfind('.');
  if (patternDot == std::string_view::npos) {
    return MatchWildcards(pattern, name);
  }
  const auto nameDot = name.rfind('.');
  const std::string_view base = nameDot == std::string_view::npos ? name : name.substr(0, nameDot);
  const std::string_view extension =
      nameDot == std::string_view::npos ? std::string_view{} : name.substr(nameDot + 1);
  return MatchWildcards(pattern.substr(0, patternDot), base) &&
         MatchWildcards(pattern.substr(patternDot + 1), extension);
}

std::optional<DirEntry> DescribeEntry(const std::string& directory, const std::string& name) {
  const std::string path = Join(directory, name);
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 && lstat(path.c_str(), &info) != 0) {
    return std::nullopt;
  }
  DirEntry entry;
  entry.name = name;
  entry.modified = info.st_mtime;
  if (S_ISDIR(info.st_mode)) {
    entry.attributes |= attr::kDirectory;
  } else if (S_ISREG(info.st_mode)) {
    entry.attributes |= attr::kArchive;
    entry.size = static_cast<std::uint64_t>(info.st_size);
  } else {
    entry.attributes |= attr::kSystem;
  }
  if (name.front() == '.') {
    entry.attributes |= attr::kHidden;
  }
  if (access(path.c_str(), W_OK) != 0) {
    entry.attributes |= attr::kReadOnly;
  }
  return entry;
}

// Splits a search pattern into its directory part (as given, with its final
// separator or drive colon) and its last component.
std::pair<std::string_view, std::string_view> SplitPattern(std::string_view pattern) {
  std::size_t cut = HasDrive(pattern) ? 2 : 0;
  for (std::size_t i = cut; i < pattern.size(); ++i) {
    if (IsSeparator(pattern[i])) {
      cut = i + 1;
    }
  }
  return {pattern.substr(0, cut), pattern.substr(cut)};
}

std::string DirectoryHostPath(const FileSystem& fileSystem, std::string_view directory) {
  return directory.empty() ? std::string(".") : fileSystem.HostPath(directory);
}

}  // namespace

mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

FileSystem::FileSystem(std::map<char, std::string> drives, FileCalls& calls)
    : drives_(std::move(drives)), calls_(&calls) {}

FileSystem FileSystem::FromEnvironment(const Environment& environment, FileCalls& calls) {
  std::map<char, std::string> drives;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const auto directory = environment.Get(std::string("ZVK_DRIVE_") + letter);
    if (directory && !directory->empty()) {
      drives[letter] = *directory;
    }
  }
  return FileSystem(std::move(drives), calls);
}

std::string FileSystem::HostPath(std::string_view dosPath) const {
  std::string_view rest = dosPath;
  std::string path;
  if (HasDrive(dosPath)) {
    const auto mapped = drives_.find(AsciiUpper(dosPath[0]));
    path = mapped != drives_.end() ? mapped->second : std::string(1, '/');
    rest.remove_prefix(2);
  } else if (!rest.empty() && IsSeparator(rest.front())) {
    path.push_back('/');
  }
  const bool directoryName = !rest.empty() && IsSeparator(rest.back());

  bool resolving = true;  // false once a component is missing: nothing below it exists
  std::size_t start = 0;
  while (start < rest.size()) {
    std::size_t end = start;
    while (end < rest.size() && !IsSeparator(rest[end])) {
      ++end;
    }
    const std::string_view component = rest.substr(start, end - start);
    start = end + 1;
    if (component.empty()) {
      continue;
    }
    if (component == "." || component == "..") {
      path = Join(path, component);
      continue;
    }
    std::optional<std::string> found;
    if (resolving) {
      found = ResolveComponent(path, component);
      resolving = found.has_value();
    }
    path = Join(path, found ? *found : WithoutTrailingDots(component));
  }
  if (directoryName && !path.empty() && path.back() != '/') {
    path += '/';
  }
  return path;
}

DosError FileSystem::Open(std::string_view dosPath, Access access, Disposition disposition,
                          File& file) const {
  return file.Open(HostPath(dosPath), access, disposition, *calls_);
}

bool FileSystem::Exists(std::string_view dosPath) const {
  return EntryExists(HostPath(dosPath));
}

DosError FileSystem::WriteAccess(std::string_view dosPath) const {
  const std::string path = dosPath.empty() ? std::string(".") : HostPath(dosPath);
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    return DosErrorForPath(errno, path);
  }
  // Creating a file in a directory needs the right to write it and to pass it.
  const int wanted = S_ISDIR(status.st_mode) ? W_OK | X_OK : W_OK;
  if (::faccessat(AT_FDCWD, path.c_str(), wanted, AT_EACCESS) != 0) {
    return DosErrorForPath(errno, path);
  }
  return dos::kOk;
}

DosError FileSystem::Remove(std::string_view dosPath) const {
  const std::string path = HostPath(dosPath);
  if (calls_->Remove(path.c_str()) != 0) {
    return DosErrorForPath(errno, path);
  }
  return dos::kOk;
}

DosError FileSystem::Rename(std::string_view from, std::string_view to) const {
  const std::string source = HostPath(from);
  const std::string target = HostPath(to);
  if (!EntryExists(source)) {
    return DosErrorForPath(ENOENT, source);
  }
  if (source == target) {
    return dos::kOk;
  }
  int result = calls_->Rename(source.c_str(), target.c_str(), RENAME_NOREPLACE);
  if (result != 0 && errno == EINVAL) {
    // A file system without RENAME_NOREPLACE.
    if (EntryExists(target)) {
      return dos::kAccessDenied;
    }
    result = calls_->Rename(source.c_str(), target.c_str(), 0);
  }
  if (result != 0) {
    // DOS refuses to rename onto an existing name with "access denied".
    return errno == EEXIST ? dos::kAccessDenied : DosErrorForPath(errno, target);
  }
  return dos::kOk;
}

std::vector<DirEntry> FileSystem::Search(std::string_view pattern, unsigned attributes) const {
  const auto [directory, namePattern] = SplitPattern(pattern);
  std::vector<DirEntry> found;
  if (namePattern.empty()) {
    return found;
  }
  const std::string hostDirectory = DirectoryHostPath(*this, directory);
  const unsigned special = attr::kHidden | attr::kSystem | attr::kDirectory;
  for (const auto& name : ListDirectory(hostDirectory)) {
    if (!MatchDosPattern(namePattern, name)) {
      continue;
    }
    auto entry = DescribeEntry(hostDirectory, name);
    if (entry && (entry->attributes & special & ~attributes) == 0) {
      found.push_back(std::move(*entry));
    }
  }
  std::sort(found.begin(), found.end(),
            [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  return found;
}

DosError FileSystem::CreateUnique(std::string_view directory, std::string& name, File& file) const {
  name.clear();
  std::string path = Join(DirectoryHostPath(*this, directory), "ZVXXXXXX");
  const int descriptor = calls_->CreateUnique(path.data(), O_CLOEXEC);
  if (descriptor < 0) {
    return errno == ENOENT ? dos::kPathNotFound : DosErrorFromErrno(errno);
  }
  const DosError error = file.Open(path, Access::kReadWrite, Disposition::kOpenExisting, *calls_);
  calls_->Close(descriptor);
  if (error != dos::kOk) {
    calls_->Remove(path.c_str());
    return error;
  }
  name = std::string(directory);
  const bool ends =
      name.empty() || IsSeparator(name.back()) || (name.size() == 2 && HasDrive(name));
  if (!ends) {
    const bool unixStyle =
        name.find('/') != std::string::npos && name.find('\\') == std::string::npos;
    name += unixStyle ? '/' : '\\';
  }
  name += path.substr(path.size() - 8);
  return dos::kOk;
}

std::string CurrentDirectory() {
  std::vector<char> buffer(PATH_MAX);
  if (getcwd(buffer.data(), buffer.size()) == nullptr) {
    return {};
  }
  return std::string(buffer.data());
}

DosError FileSystem::CreateWhole(std::string_view dosPath, std::string_view content) const {
  const std::string_view directory = SplitPattern(dosPath).first;
  if (Exists(dosPath)) {
    return dos::kFileExists;
  }
  std::string scratch;
  File file;
  DosError result = CreateUnique(directory, scratch, file);
  if (result != dos::kOk) {
    return result;
  }
  // A scratch file is private to its creator; the finished file is shared
  // with the other programs of the board like any file the program creates.
  result = file.ChangeMode(NewFileMode());
  if (result == dos::kOk) {
    result = file.Write(content.data(), content.size());
  }
  if (result == dos::kOk) {
    result = file.Commit();
  }
  file.Close();
  if (result == dos::kOk) {
    // Rename never replaces a file: of several programs creating the same
    // file at once, exactly one succeeds and the others get 5.
    result = Rename(scratch, dosPath);
    if (result == dos::kAccessDenied && Exists(dosPath)) {
      result = dos::kFileExists;
    }
  }
  if (result != dos::kOk) {
    Remove(scratch);
  }
  return result;
}

}  // namespace zvk::platform
