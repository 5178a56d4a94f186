// The record's files on Linux and other POSIX systems.
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "record_files.h"

namespace corvella::player::record_files {
namespace {

namespace fs = std::filesystem;

int OpenRetrying(const fs::path& path, int flags, mode_t mode = 0) {
  int fd;
  do fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
  while (fd < 0 && errno == EINTR);
  return fd;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    bytes.remove_prefix(std::size_t(wrote));
  }
  return true;
}

// A new file's name is on the disk once its folder is.
void SyncFolder(const fs::path& folder) {
  const int fd = OpenRetrying(folder, O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

std::optional<std::string> ProcessEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  return std::string(value);
}

fs::path DataFolder(const Environment& environment) {
  // The XDG base directory rule: a relative value is to be ignored.
  if (const auto data = environment("XDG_DATA_HOME"); data && !data->empty() && fs::path(*data).is_absolute())
    return fs::path(*data) / "corvella";
  std::string home = environment("HOME").value_or("");
  if (home.empty() || !fs::path(home).is_absolute()) {
    const passwd* user = ::getpwuid(::getuid());
    home = user && user->pw_dir ? user->pw_dir : "";
  }
  if (home.empty()) return {};
  return fs::path(home) / ".local" / "share" / "corvella";
}

FolderLock::FolderLock(const fs::path& folder) : handle_(-1) {
  const int fd = OpenRetrying(folder / "solved.lock", O_RDWR | O_CREAT, 0600);
  if (fd < 0) return;
  int locked;
  do locked = ::flock(fd, LOCK_EX);
  while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    ::close(fd);
    return;
  }
  handle_ = fd;
}

FolderLock::~FolderLock() {
  if (handle_ >= 0) ::close(int(handle_));
}

bool FolderLock::Held() const { return handle_ >= 0; }

ReadOutcome ReadUpTo(const fs::path& file, std::size_t limit, std::string& bytes) {
  bytes.clear();
  // Without blocking: a FIFO planted in its place is no record.
  const int fd = OpenRetrying(file, O_RDONLY | O_NONBLOCK);
  if (fd < 0) return errno == ENOENT ? ReadOutcome::kMissing : ReadOutcome::kUnreadable;
  struct stat status {};
  ReadOutcome outcome = ReadOutcome::kRead;
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    outcome = ReadOutcome::kUnreadable;
  } else if (std::uint64_t(status.st_size) > limit) {
    outcome = ReadOutcome::kTooLarge;
  } else {
    char buffer[65536];
    for (;;) {
      const ssize_t got = ::read(fd, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        outcome = ReadOutcome::kUnreadable;
        break;
      }
      if (got == 0) break;
      bytes.append(buffer, std::size_t(got));
      // Grown since it was measured: a size is only checked once.
      if (bytes.size() > limit) {
        outcome = ReadOutcome::kTooLarge;
        break;
      }
    }
  }
  ::close(fd);
  if (outcome != ReadOutcome::kRead) bytes.clear();
  return outcome;
}

bool AppendDurably(const fs::path& file, std::string_view bytes) {
  const bool existed = ::access(file.c_str(), F_OK) == 0;
  const int fd = OpenRetrying(file, O_WRONLY | O_APPEND | O_CREAT, 0600);
  if (fd < 0) return false;
  bool done = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  done = ::close(fd) == 0 && done;
  if (done && !existed) SyncFolder(file.parent_path());
  return done;
}

bool RenameWithoutReplacing(const fs::path& from, const fs::path& to) {
  int renamed = ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
  // A file system that cannot refuse to replace: every player renames under
  // the folder's lock, so a look first is as good.
  if (renamed != 0 && (errno == EINVAL || errno == ENOSYS)) {
    struct stat status {};
    if (::lstat(to.c_str(), &status) == 0) return false;
    renamed = ::rename(from.c_str(), to.c_str());
  }
  if (renamed != 0) return false;
  SyncFolder(to.parent_path());
  return true;
}

void EndProcessNow() {
  ::kill(::getpid(), SIGKILL);
  ::_exit(137);
}

}  // namespace corvella::player::record_files
