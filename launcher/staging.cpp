// Staging a puzzle into the working file, and starting the player.
#include "staging.h"

#include "errors.h"
#include "layout.h"

namespace corvella {

// Turns the outcomes of the platform calls into exceptions: a failed open or create names the path
// at fault, while read and write failures carry no path. StagePuzzle fixes the destination to the
// working file, and LaunchPlayer treats a failed start the same way.
void CopyWholeFile(const std::filesystem::path& source, const std::filesystem::path& destination) {
  switch (platform::ReplaceWithCopy(source, destination)) {
    case platform::CopyOutcome::Copied: return;
    case platform::CopyOutcome::SourceNotOpened: throw CannotOpenFile(source);
    case platform::CopyOutcome::DestinationNotCreated: throw CannotCreateFile(destination);
    case platform::CopyOutcome::ReadFailed: throw StreamReadError();
    case platform::CopyOutcome::WriteFailed: throw StreamWriteError();
  }
}

// Returns only once the copy is complete, so a player launched afterwards finds the new puzzle.
void StagePuzzle(const std::filesystem::path& base, const std::filesystem::path& source) {
  CopyWholeFile(source, WorkingFile(base));
}

void LaunchPlayer(const std::filesystem::path& player, platform::NativeWindow owner) {
  if (!platform::StartDetached(player, owner)) throw CannotStartProgram(player);
}

}  // namespace corvella
