// The platform seam under the record of solved puzzles: where this user's
// data folder is, and the few file operations the record is built on, each
// with the durability it needs. record_files_posix.cpp or
// record_files_windows.cpp, picked by the build.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace corvella::player::record_files {

// An environment variable's value as UTF-8, none when it is unset.
using Environment = std::function<std::optional<std::string>(const char* name)>;
std::optional<std::string> ProcessEnvironment(const char* name);

// The folder for the record: on Linux $XDG_DATA_HOME/corvella when that is an
// absolute path, else ~/.local/share/corvella; on Windows
// %LOCALAPPDATA%\Corvella, else the system's own local application data
// folder. Empty when the system gives no home to put it in.
std::filesystem::path DataFolder(const Environment& environment = ProcessEnvironment);

// Holds the folder's lock file locked, so that one player at a time reads,
// sets aside or appends; every player takes it. Held() is false when the lock
// cannot be had (a folder that cannot be written).
class FolderLock {
 public:
  explicit FolderLock(const std::filesystem::path& folder);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  bool Held() const;

 private:
  std::intptr_t handle_;
};

enum class ReadOutcome { kRead, kMissing, kTooLarge, kUnreadable };
// The whole of `file` into `bytes`, when it holds no more than `limit` bytes.
ReadOutcome ReadUpTo(const std::filesystem::path& file, std::size_t limit, std::string& bytes);

// Appends `bytes` at the end of `file` (made when missing) and has them on the
// disk before returning, the file's new name with them.
bool AppendDurably(const std::filesystem::path& file, std::string_view bytes);

// Renames `from` to `to`, never replacing a file at `to`.
bool RenameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

// Ends this process at once, as a kill would: no handlers, no flushing.
[[noreturn]] void EndProcessNow();

}  // namespace corvella::player::record_files
