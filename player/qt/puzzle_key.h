// The working file's key for the record of solved puzzles, hashed on a thread
// of the window's process from the descriptor the decode child was given, so
// that it is the content being shown, while the child decodes it.
#pragma once

#include <future>
#include <string>

namespace corvella::player {

// The key of the file open at `fd` (which stays the caller's), read from its
// start without moving its offset; empty when it cannot be read.
std::shared_future<std::string> HashPuzzle(int fd);

}  // namespace corvella::player
