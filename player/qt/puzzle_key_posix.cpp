// Hashing the working file for its key.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "bounds.h"
#include "puzzle_key.h"
#include "sha256.h"

namespace corvella::player {

std::shared_future<std::string> HashPuzzle(int fd) {
  // A descriptor of its own, closed when the hash is done; read with pread,
  // since the file's offset is shared with the decode child.
  const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (own < 0) {
    std::promise<std::string> none;
    none.set_value({});
    return none.get_future().share();
  }
  return std::async(std::launch::async, [own] {
           Sha256 hash;
           char buffer[1 << 16];
           off_t at = 0;
           bool whole = true;
           for (;;) {
             const ssize_t got = ::pread(own, buffer, sizeof buffer, at);
             if (got < 0 && errno == EINTR) continue;
             if (got < 0 || std::uint64_t(at) > kMaxPuzzleBytes) whole = false;
             if (got <= 0 || !whole) break;
             hash.Add(buffer, std::size_t(got));
             at += got;
           }
           ::close(own);
           return whole ? hash.HexDigest() : std::string();
         })
      .share();
}

}  // namespace corvella::player
