// The running executable on Linux: the kernel's link to it.
#include "install_layout.h"

namespace corvella {

std::filesystem::path ExecutablePath() {
  std::error_code ec;
  auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : path;
}

}  // namespace corvella
