// The platform seam on Linux and other POSIX systems.
#include "platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <system_error>
#include <thread>
#include <utility>

namespace corvella::platform {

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
  Fd(Fd&& other) noexcept : fd(std::exchange(other.fd, -1)) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// A name beside the destination that nobody else uses yet.
std::filesystem::path TemporaryName(const std::filesystem::path& destination) {
  static std::mt19937_64 names{std::random_device{}()};
  char suffix[24];
  std::snprintf(suffix, sizeof suffix, ".%012llx.tmp",
                static_cast<unsigned long long>(names() & 0xffffffffffffULL));
  std::filesystem::path candidate = destination;
  candidate += suffix;
  return candidate;
}

// The copy's file, beside the destination so that the rename that ends it
// stays on one file system and is atomic. Where the system allows, the file
// has no name until it is complete, so a launcher killed mid-copy leaves
// nothing behind; elsewhere it gets a random name at once.
struct Temporary {
  Fd out{-1};
  std::filesystem::path named;  // empty while the file is anonymous
  int error = 0;                // why no file could be made
};

Temporary CreateTemporaryBeside(const std::filesystem::path& destination) {
  Temporary temporary;
#if defined(O_TMPFILE)
  std::filesystem::path folder = destination.parent_path();
  if (folder.empty()) folder = ".";
  temporary.out.fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (temporary.out.fd >= 0) return temporary;
  // Only a file system without anonymous files is worth a second try.
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
    temporary.error = errno;
    return temporary;
  }
#endif
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::filesystem::path candidate = TemporaryName(destination);
    temporary.out.fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (temporary.out.fd >= 0) {
      temporary.named = candidate;
      return temporary;
    }
    if (errno != EEXIST) break;
  }
  temporary.error = errno;
  return temporary;
}

// Gives a complete anonymous file a random name beside the destination.
bool NameTemporary(Temporary& temporary, const std::filesystem::path& destination) {
  if (!temporary.named.empty()) return true;
  char self[32];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", temporary.out.fd);
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::filesystem::path candidate = TemporaryName(destination);
    if (::linkat(temporary.out.fd, "", AT_FDCWD, candidate.c_str(), AT_EMPTY_PATH) == 0 ||
        ::linkat(AT_FDCWD, self, AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      temporary.named = candidate;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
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

CopyOutcome OutcomeOf(Step step) {
  return step == Step::ReadFailed ? CopyOutcome::ReadFailed : CopyOutcome::WriteFailed;
}

// Writes the copy straight into the existing working file: for an install
// whose folder the user may not write but whose working file was made
// writable for them. A failure part-way leaves part of the copy there.
CopyOutcome CopyInPlace(int in, off_t size, const std::filesystem::path& destination) {
  Fd out(::open(destination.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat st{};
  if (out.fd < 0 || ::fstat(out.fd, &st) != 0 || !S_ISREG(st.st_mode))
    return CopyOutcome::DestinationNotCreated;
  Step step = CopyBytes(in, out.fd, size);
  const int closed = ::close(out.fd);
  out.fd = -1;
  if (step != Step::Done) return OutcomeOf(step);
  return closed == 0 ? CopyOutcome::Copied : CopyOutcome::WriteFailed;
}

}  // namespace

CopyOutcome ReplaceWithCopy(const std::filesystem::path& source,
                            const std::filesystem::path& destination) {
  // Past a file-size limit the kernel would end the whole program with
  // SIGXFSZ; ignored, the write fails and the user reads "Stream write error".
  static const bool kFileSizeSignalIgnored = [] {
    std::signal(SIGXFSZ, SIG_IGN);
    return true;
  }();
  (void)kFileSizeSignalIgnored;

  // Opened without blocking, so that a FIFO or a device under a puzzle's name
  // is refused at once instead of waiting for a writer that never comes.
  Fd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  struct stat st{};
  if (in.fd < 0 || ::fstat(in.fd, &st) != 0 || !S_ISREG(st.st_mode))
    return CopyOutcome::SourceNotOpened;
  ::fcntl(in.fd, F_SETFL, ::fcntl(in.fd, F_GETFL) & ~O_NONBLOCK);

  // The rename would replace a file the user may not write: refuse as a
  // direct overwrite would. A directory in its place cannot be replaced.
  struct stat dst{};
  const bool exists = ::stat(destination.c_str(), &dst) == 0;
  if (exists && (S_ISDIR(dst.st_mode) || ::access(destination.c_str(), W_OK) != 0))
    return CopyOutcome::DestinationNotCreated;

  Temporary temporary = CreateTemporaryBeside(destination);
  if (temporary.out.fd < 0) {
    struct stat link{};
    const bool plainFile = ::lstat(destination.c_str(), &link) == 0 && S_ISREG(link.st_mode);
    if (plainFile && (temporary.error == EACCES || temporary.error == EPERM))
      return CopyInPlace(in.fd, st.st_size, destination);
    return CopyOutcome::DestinationNotCreated;
  }

  Step step = CopyBytes(in.fd, temporary.out.fd, st.st_size);
  if (step == Step::Done && !NameTemporary(temporary, destination)) step = Step::WriteFailed;
  const int closed = ::close(temporary.out.fd);
  temporary.out.fd = -1;
  if (step == Step::Done && closed != 0) step = Step::WriteFailed;
  // Held open across the rename, the earlier working file is freed when it is
  // let go of rather than inside the rename: freeing a large file's blocks
  // takes as long as the copy, and the player need not wait for it.
  if (step == Step::Done) {
    Fd earlier(::open(destination.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (::rename(temporary.named.c_str(), destination.c_str()) == 0) {
      ReleaseLater(earlier);
      return CopyOutcome::Copied;
    }
  }
  if (!temporary.named.empty()) ::unlink(temporary.named.c_str());
  if (step != Step::Done) return OutcomeOf(step);
  return CopyOutcome::DestinationNotCreated;
}

bool StartDetached(const std::filesystem::path& program, NativeWindow) {
  // Started by hand rather than through a toolkit, so that the path reaches
  // exec as the bytes the system gave, whatever their encoding. Two forks and
  // a new session: the player is nobody's child here, so no zombie is left.
  // Everything the children use is made before the first fork.
  const char* path = program.c_str();
  char* const arguments[] = {const_cast<char*>(path), nullptr};
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return false;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(report[0]);
    const pid_t grandchild = ::fork();
    if (grandchild > 0) ::_exit(0);
    if (grandchild == 0) {
      ::setsid();
      // Dispositions and masks survive exec: the player starts with the defaults.
      struct sigaction defaults{};
      defaults.sa_handler = SIG_DFL;
      for (int signal = 1; signal < NSIG; ++signal) ::sigaction(signal, &defaults, nullptr);
      sigset_t none;
      ::sigemptyset(&none);
      ::sigprocmask(SIG_SETMASK, &none, nullptr);
      ::execve(path, arguments, environ);
    }
    const int error = errno;
    (void)!::write(report[1], &error, sizeof error);
    ::_exit(127);
  }
  ::close(report[1]);
  if (child < 0) {
    ::close(report[0]);
    return false;
  }
  while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
  int error = 0;
  ssize_t got;
  while ((got = ::read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
  }
  ::close(report[0]);
  // The child's errno from execve came back: the program did not start.
  return got != static_cast<ssize_t>(sizeof error);
}

}  // namespace corvella::platform
