// Opening the working file for the decode child: without blocking (a FIFO
// never hangs the player) and with the checks that need no byte of it read.
#pragma once

#include <string>

namespace corvella::player {

struct PuzzleFile {
  int fd = -1;
  std::string message;  // UTF-8; empty when fd is open
};
// A regular, non-empty file of at most kMaxPuzzleBytes, or the message to show.
PuzzleFile OpenPuzzle(const std::string& path);
// The whole file (a file cut while it is read is taken as it stands); false
// when it is no longer within bounds.
bool ReadWholeFile(int fd, std::string* bytes);
void CloseFile(int fd);

}  // namespace corvella::player
