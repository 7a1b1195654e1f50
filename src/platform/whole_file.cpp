/*
 * Replaces a file whole by writing a hidden scratch file beside it and renaming it over the
 * target. Each public call first turns the DOS path into an absolute host path with its symbolic
 * links followed, then builds a ScratchWrite on that path. CheckReplaceable runs only the checks,
 * while ReplaceFileWhole runs the whole sequence. That sequence is: check, create the scratch
 * file, set its mode and owner, write, sync, close, rename, and sync the directory, in that order.
 * Until the rename succeeds, the scratch descriptor and name stay held, so the destructor closes
 * and removes them on any early return.
 */
#include "platform/write_rules.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace zvk::platform {

namespace {

// Bounds FollowHostLinks, so a loop of links ends at the last path reached instead of spinning.
constexpr int kMaxLinks = 40;  // as the kernel's own limit on a path's links

// A name without a slash is in "."; "/a" gives "/" and "/x/y" gives "/x".
std::string DirectoryOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) {
    return ".";
  }
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Each round swaps path for its link's target, joining a relative target to the link's own
// directory: "/bbs/cfg" pointing to "../etc/z.cfg" gives "/bbs/../etc/z.cfg". Stops at the first
// path that is missing or not a link, so a dangling link yields the path it names.
std::string FollowHostLinks(std::string path) {
  for (int i = 0; i < kMaxLinks; ++i) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
      break;
    }
    // A link's st_size is its target's length; the buffer is one byte larger, so a result that
    // fills it means the link changed since lstat and the loop stops. A size of 0 falls back to
    // 255.
    std::vector<char> target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1);
    const ssize_t length = readlink(path.c_str(), target.data(), target.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) {
      break;
    }
    const std::string next(target.data(), static_cast<std::size_t>(length));
    path = next.front() == '/' ? next : DirectoryOf(path) + "/" + next;
  }
  return path;
}

// Root may write any file; the write bits are still the SysOp's word that a
// file is not to be changed, so root needs one of them too.
bool MayWrite(const std::string& path, const struct stat& info) {
  // access() grants root write on any file, so the mode bits decide instead: 0444 is refused, 0644
  // allowed.
  if (geteuid() == 0) {
    return (info.st_mode & 0222) != 0;
  }
  return access(path.c_str(), W_OK) == 0;
}

// One replacement of target_; owns the scratch descriptor and name until the rename hands the name
// over.
class ScratchWrite {
 public:
  ScratchWrite(FileCalls& calls, const std::string& target) : calls_(calls), target_(target) {}
  ScratchWrite(const ScratchWrite&) = delete;
  ScratchWrite& operator=(const ScratchWrite&) = delete;
  ~ScratchWrite() {
    if (descriptor_ >= 0) {
      calls_.Close(descriptor_);
    }
    if (!scratch_.empty()) {
      calls_.Remove(scratch_.c_str());
    }
  }

  // Refuses what is not a regular file, a file without write permission, and
  // a directory the scratch file cannot be made in.
  WholeFileFailure Check() const {
    const std::string directory = DirectoryOf(target_);
    // The scratch file is created and renamed inside the directory, so it needs write and search
    // rights even when the target itself is writable.
    if (access(directory.c_str(), W_OK | X_OK) != 0) {
      const int error = errno;
      return Fail(
          DosErrorForPath(error, target_), error, "create a scratch file beside",
          "its directory " + directory + " cannot be written to (" + std::strerror(error) + ")");
    }
    struct stat old {};
    // A missing target passes; Run creates it.
    if (stat(target_.c_str(), &old) != 0) {
      return {};
    }
    if (!S_ISREG(old.st_mode)) {
      return Fail(dos::kAccessDenied, EISDIR, "replace", "it is not a regular file");
    }
    if (!MayWrite(target_, old)) {
      return Fail(dos::kAccessDenied, EACCES, "write",
                  "the file is write-protected (it has no write permission)");
    }
    return {};
  }

  WholeFileFailure Run(std::string_view bytes, std::optional<unsigned> newFileMode) {
    if (auto refused = Check(); refused.Failed()) {
      return refused;
    }
    struct stat old {};
    const bool exists = stat(target_.c_str(), &old) == 0;
    // For "/bbs/ZARVIK.CFG" this gives "/bbs/.ZARVIK.CFG.XXXXXX". It is passed as a writable
    // buffer and kept afterwards as the scratch name.
    std::string pattern = DirectoryOf(target_) + "/." + NameOf(target_) + ".XXXXXX";
    descriptor_ = calls_.CreateUnique(pattern.data(), O_CLOEXEC);
    if (descriptor_ < 0) {
      return FailErrno("create a scratch file beside");
    }
    // From here on, any failing return leaves the scratch file for the destructor to remove.
    scratch_ = pattern;
    // 07777 keeps the permission, setuid, setgid and sticky bits of the old file and drops its
    // type bits.
    if (calls_.ChangeMode(descriptor_, exists ? (old.st_mode & 07777)
                                              : newFileMode.value_or(NewFileMode())) != 0) {
      return FailErrno("set the permissions of");
    }
    if (exists) {
      KeepOwner(old);
    }
    if (const auto failure = WriteAll(bytes); failure.Failed()) {
      return failure;
    }
    // The content is forced to the disk before the rename, so the name never points at data that
    // is not there yet.
    if (calls_.Sync(descriptor_) != 0) {
      return FailErrno("write");
    }
    const int closed = calls_.Close(descriptor_);
    // Cleared before the result is checked, so the destructor never closes the descriptor a second
    // time.
    descriptor_ = -1;
    if (closed != 0) {
      return FailErrno("write");
    }
    if (calls_.Rename(scratch_.c_str(), target_.c_str(), 0) != 0) {
      return FailErrno("replace");
    }
    // After the rename the scratch name no longer exists; clearing it keeps the destructor from
    // removing anything.
    scratch_.clear();
    return SyncDirectory();
  }

 private:
  // Loops over short writes and retries on EINTR; a return of 0 or less ends the write as failed.
  WholeFileFailure WriteAll(std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t written = calls_.Write(descriptor_, bytes.data() + done, bytes.size() - done);
      if (written < 0 && errno == EINTR) {
        continue;
      }
      if (written <= 0) {
        return FailErrno("write");
      }
      done += static_cast<std::size_t>(written);
    }
    return {};
  }

  // The owner and group stay when the process may give them (root, or the
  // owner itself for a group it belongs to); otherwise the new file is the
  // writer's, as any file it creates.
  void KeepOwner(const struct stat& old) const {
    // If setting both owner and group is refused, only the group is tried (uid -1 leaves the owner
    // as is), and that failure is ignored.
    if (fchown(descriptor_, old.st_uid, old.st_gid) != 0) {
      [[maybe_unused]] const int ignored = fchown(descriptor_, static_cast<uid_t>(-1), old.st_gid);
    }
  }

  // The rename itself reaches the disk with the directory. The new content is
  // in place by now; a failure here says it may not survive a crash.
  WholeFileFailure SyncDirectory() const {
    const int directory =
        calls_.Open(DirectoryOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    // errno is taken at once, before Close can change it.
    int error = directory < 0 ? errno : 0;
    if (directory >= 0) {
      if (calls_.Sync(directory) != 0) {
        error = errno;
      }
      calls_.Close(directory);
    }
    if (error == 0) {
      return {};
    }
    return Fail(DosErrorForPath(error, target_), error, "commit",
                std::string("the new content is in place, but its directory could not be "
                            "forced to the disk (") +
                    std::strerror(error) + ")");
  }

  WholeFileFailure FailErrno(const char* action) const {
    const int error = errno;
    return Fail(DosErrorForPath(error, target_), error, action, "");
  }
  WholeFileFailure Fail(DosError error, int systemError, const char* action,
                        std::string reason) const {
    return {error, systemError, action, target_, std::move(reason)};
  }

  FileCalls& calls_;
  std::string target_;
  std::string scratch_;
  int descriptor_ = -1;
};

}  // namespace

// The explanation comes first, then errno's text, then the DOS error's text.
std::string WholeFileFailure::Reason() const {
  if (!explanation.empty()) {
    return explanation;
  }
  if (systemError != 0) {
    return std::strerror(systemError);
  }
  return DosErrorText(error);
}

std::string FollowLinks(const FileSystem& files, std::string_view dosPath) {
  std::string path = files.HostPath(dosPath);
  // A relative host path is made absolute against the current directory, so messages name the file
  // from "/".
  if (path.empty() || path.front() != '/') {
    path = CurrentDirectory() + "/" + path;
  }
  return FollowHostLinks(path);
}

WholeFileFailure CheckReplaceable(const FileSystem& files, std::string_view dosPath) {
  // Only Check runs; with no descriptor and no scratch name, the destructor does nothing.
  const ScratchWrite write(files.Calls(), FollowLinks(files, dosPath));
  return write.Check();
}

WholeFileFailure ReplaceFileWhole(const FileSystem& files, std::string_view dosPath,
                                  std::string_view bytes, std::optional<unsigned> newFileMode) {
  ScratchWrite write(files.Calls(), FollowLinks(files, dosPath));
  return write.Run(bytes, newFileMode);
}

}  // namespace zvk::platform
