// Opening the working file for the decode child: without blocking (a FIFO
// never hangs the player) and with the checks that need no byte of it read.
#pragma once

#include <optional>
#include <string>

#include "messages.h"

namespace corvella::player {

struct PuzzleFile {
  int fd = -1;
  std::optional<Message> refusal;  // set when fd is not open
};
// A regular, non-empty file of at most kMaxPuzzleBytes, or why not.
PuzzleFile OpenPuzzle(const std::string& path);
// The whole file (a file cut while it is read is taken as it stands); false
// when it is no longer within bounds.
bool ReadWholeFile(int fd, std::string* bytes);
void CloseFile(int fd);

}  // namespace corvella::player
