// The install layout's names.
#include "install_layout.h"

namespace corvella {

// Joining "" gives BaseDirectory a trailing separator; when ExecutablePath is empty, the base is
// an empty path too.
std::filesystem::path BaseDirectory() { return ExecutablePath().parent_path() / ""; }

std::filesystem::path WorkingFile(const std::filesystem::path& base) { return base / kWorkingFileName; }

std::filesystem::path PlayerExecutable(const std::filesystem::path& base) { return base / kPlayerFileName; }

}  // namespace corvella
