// Staging a puzzle into the working file, and starting the player.
#pragma once

#include <filesystem>

#include "platform.h"

namespace corvella {

// Copies the whole source over the destination. Where a temporary file can
// be made beside it, the destination is replaced atomically: if the copy
// fails it keeps its earlier content. Where the folder may not be written but
// the destination may, the copy goes straight into it. Raises
// "Cannot open file %s", "Cannot create file %s", "Stream read error" or
// "Stream write error".
void CopyWholeFile(const std::filesystem::path& source, const std::filesystem::path& destination);

// Copies the puzzle at `source` over the working file of the install at `base`.
void StagePuzzle(const std::filesystem::path& base, const std::filesystem::path& source);

// Starts the player, detached; raises "Cannot start program %s" when it cannot be started.
void LaunchPlayer(const std::filesystem::path& player, platform::NativeWindow owner);

}  // namespace corvella
