// Opening and reading the working file.
#include "puzzle_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "bounds.h"

namespace corvella::player {

// Opens a file, vets it through its descriptor rather than its path, and loads it into memory.
// OpenPuzzle hands out a descriptor only when no refusal is set, ReadWholeFile leaves it open, and
// CloseFile accepts the -1 of a refused file.
PuzzleFile OpenPuzzle(const std::string& path) {
  PuzzleFile file;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  struct stat info {};
  const bool opened = fd >= 0 && ::fstat(fd, &info) == 0;
  if (opened && S_ISDIR(info.st_mode)) file.refusal = Message::kFolderInPlace;
  else if (!opened || !S_ISREG(info.st_mode)) file.refusal = Message::kMissingFile;
  else if (info.st_size == 0) file.refusal = Message::kEmptyFile;
  else if (std::uint64_t(info.st_size) > kMaxPuzzleBytes) file.refusal = Message::kFileTooLarge;
  if (file.refusal) {
    if (fd >= 0) ::close(fd);
    return file;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  file.fd = fd;
  return file;
}

bool ReadWholeFile(int fd, std::string* bytes) {
  struct stat info {};
  // Measured again, since the file may have grown after OpenPuzzle checked it.
  if (::fstat(fd, &info) != 0 || std::uint64_t(info.st_size) > kMaxPuzzleBytes) return false;
  bytes->resize(std::size_t(info.st_size));
  std::size_t got = 0;
  while (got < bytes->size()) {
    const ssize_t n = ::pread(fd, bytes->data() + got, bytes->size() - got, off_t(got));
    if (n < 0 && errno == EINTR) continue;
    // Zero means the file is now shorter than fstat said; looping on would never end.
    if (n <= 0) break;
    got += std::size_t(n);
  }
  // Drops the zero-filled tail: 100 bytes expected and 60 read leave 60.
  bytes->resize(got);
  return true;
}

void CloseFile(int fd) {
  if (fd >= 0) ::close(fd);
}

}  // namespace corvella::player
