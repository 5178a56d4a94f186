// The platform seam: the few operating-system services the launcher needs.
// One implementation file per system (platform_posix.cpp, platform_windows.cpp),
// picked by the build, so no caller carries an #ifdef.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace corvella::platform {

// The launcher window's native handle, passed along with a program start
// (the owner of the shell request on Windows; unused elsewhere).
using NativeWindow = std::uintptr_t;

// Calls `visit` with the name of each regular file, or link to one, in the
// folder; other entries are passed over. Returns false when the folder cannot
// be listed. Names are UTF-8; where the file system ignores letter case
// (Windows) they come in lower case, as the launcher spells its own names.
bool ForEachRegularFile(const std::filesystem::path& folder,
                        const std::function<void(std::string_view name)>& visit);

enum class CopyOutcome {
  Copied,
  SourceNotOpened,         // missing, unreadable, a directory, held by another process
  DestinationNotCreated,   // not writable, a directory in its place, held open
  ReadFailed,              // the source gave fewer bytes than it held when opened
  WriteFailed,             // disk full, file size limit, I/O error
};

// Copies the whole source over the destination so that the destination is at
// every moment either its earlier content or the complete copy: the copy is
// written to a temporary file beside it, which is then renamed over it. On
// failure the temporary file is removed and the destination is untouched.
CopyOutcome ReplaceWithCopy(const std::filesystem::path& source,
                            const std::filesystem::path& destination);

// Starts the program as a separate process, maximized where the system lets a
// caller ask for that: no shell, no arguments, not waited for, no zombie left.
// Returns false when the program cannot be started; the error report names
// only the program, so the system's reason is not carried.
bool StartDetached(const std::filesystem::path& program, NativeWindow owner);

}  // namespace corvella::platform
