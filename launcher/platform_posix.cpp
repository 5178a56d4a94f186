// The platform seam on Linux and other POSIX systems.
#include "platform.h"

#include <QFile>
#include <QProcess>
#include <QString>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <random>
#include <system_error>
#include <thread>

namespace corvella::platform {

std::filesystem::path ExecutablePath() {
  std::error_code ec;
  auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : path;
}

bool ForEachRegularFile(const std::filesystem::path& folder,
                        const std::function<void(std::string_view name)>& visit) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return false;
  const int at = ::dirfd(dir);
  errno = 0;
  while (const dirent* entry = ::readdir(dir)) {
    bool regular = entry->d_type == DT_REG;
    if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
      struct stat st{};
      regular = ::fstatat(at, entry->d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
    }
    if (regular) visit(entry->d_name);
    errno = 0;
  }
  const bool complete = errno == 0;
  ::closedir(dir);
  return complete;
}

namespace {

// Closes a descriptor when it leaves scope.
struct Fd {
  int fd = -1;
  explicit Fd(int f) : fd(f) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// Opens a new file with a random name in the destination's directory, so that
// the rename that follows stays on one file system and is atomic.
int CreateTemporaryBeside(const std::filesystem::path& destination, std::filesystem::path& created,
                          mode_t mode) {
  static std::mt19937_64 names{std::random_device{}()};
  for (int attempt = 0; attempt < 16; ++attempt) {
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".%012llx.tmp",
                  static_cast<unsigned long long>(names() & 0xffffffffffffULL));
    std::filesystem::path candidate = destination;
    candidate += suffix;
    int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) {
      created = candidate;
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

// Closes the descriptor on a short-lived thread of its own.
void ReleaseLater(Fd& fd) {
  if (fd.fd < 0) return;
  try {
    std::thread([descriptor = fd.fd] { ::close(descriptor); }).detach();
    fd.fd = -1;
  } catch (const std::system_error&) {
    // No thread to be had: the descriptor closes here instead.
  }
}

enum class Step { Done, ReadFailed, WriteFailed };

// Plain read/write loop, for file systems where copy_file_range cannot be used.
Step CopyByReadWrite(int in, int out, off_t remaining) {
  static constexpr std::size_t kChunk = 1 << 17;
  std::unique_ptr<char[]> buffer(new char[kChunk]);
  while (remaining > 0) {
    ssize_t got = ::read(in, buffer.get(), std::min<off_t>(remaining, kChunk));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return Step::ReadFailed;
    for (ssize_t done = 0; done < got;) {
      ssize_t put = ::write(out, buffer.get() + done, got - done);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return Step::WriteFailed;
      done += put;
    }
    remaining -= got;
  }
  return Step::Done;
}

// Copies exactly `size` bytes, in the kernel where it can (as cp does).
Step CopyBytes(int in, int out, off_t size) {
  off_t remaining = size;
#if defined(__linux__)
  while (remaining > 0) {
    ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, static_cast<size_t>(remaining), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n > 0) {
      remaining -= n;
      continue;
    }
    if (n == 0) return Step::ReadFailed;  // the source shrank under us
    if (errno == EFBIG || errno == ENOSPC || errno == EDQUOT) return Step::WriteFailed;
    if (remaining == size && (errno == EXDEV || errno == ENOSYS || errno == EINVAL ||
                              errno == EOPNOTSUPP || errno == EPERM))
      break;  // not supported here: fall back to plain reads and writes
    return errno == EIO ? Step::ReadFailed : Step::WriteFailed;
  }
#endif
  return CopyByReadWrite(in, out, remaining);
}

}  // namespace

CopyOutcome ReplaceWithCopy(const std::filesystem::path& source,
                            const std::filesystem::path& destination) {
  Fd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat st{};
  if (in.fd < 0 || ::fstat(in.fd, &st) != 0 || !S_ISREG(st.st_mode))
    return CopyOutcome::SourceNotOpened;

  // The rename would replace a file the user may not write: refuse as a
  // direct overwrite would. A directory in its place cannot be replaced.
  struct stat dst{};
  if (::stat(destination.c_str(), &dst) == 0 &&
      (S_ISDIR(dst.st_mode) || ::access(destination.c_str(), W_OK) != 0))
    return CopyOutcome::DestinationNotCreated;

  std::filesystem::path temporary;
  Fd out(CreateTemporaryBeside(destination, temporary, 0666));
  if (out.fd < 0) return CopyOutcome::DestinationNotCreated;

  Step step = CopyBytes(in.fd, out.fd, st.st_size);
  int closed = ::close(out.fd);
  out.fd = -1;
  if (step == Step::Done && closed != 0) step = Step::WriteFailed;
  // Held open across the rename, the earlier working file is freed when it is
  // let go of rather than inside the rename: freeing a large file's blocks
  // takes as long as the copy, and the player need not wait for it.
  if (step == Step::Done) {
    Fd earlier(::open(destination.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (::rename(temporary.c_str(), destination.c_str()) == 0) {
      ReleaseLater(earlier);
      return CopyOutcome::Copied;
    }
  }
  ::unlink(temporary.c_str());
  if (step == Step::ReadFailed) return CopyOutcome::ReadFailed;
  if (step == Step::WriteFailed) return CopyOutcome::WriteFailed;
  return CopyOutcome::DestinationNotCreated;
}

bool StartDetached(const std::filesystem::path& program, NativeWindow, std::string& reason) {
  // The player maximizes its own window here: there is no shell request to ask for it.
  QProcess process;
  process.setProgram(QFile::decodeName(program.c_str()));
  qint64 pid = 0;
  if (process.startDetached(&pid)) return true;
  reason = process.errorString().toStdString();
  return false;
}

}  // namespace corvella::platform
