// The install layout the launcher and both players share: the programs lie
// side by side in one folder, with the working file the launcher stages and
// the player shows. One implementation file per system finds the running
// executable, picked by the build, so no caller carries an #ifdef.
#pragma once

#include <filesystem>

namespace corvella {

inline constexpr char kWorkingFileName[] = "dalvisk.lim";
inline constexpr char kPlayerFileName[] = "morlavin.exe";

// Full path of the running executable as the operating system reports it,
// symbolic links resolved. Empty if the system cannot tell.
std::filesystem::path ExecutablePath();

// The directory of the running executable, whatever the executable is called.
std::filesystem::path BaseDirectory();

std::filesystem::path WorkingFile(const std::filesystem::path& base);       // base/dalvisk.lim
std::filesystem::path PlayerExecutable(const std::filesystem::path& base);  // base/morlavin.exe

}  // namespace corvella
