// Reading the working file for the decode child.
#pragma once

#include <optional>
#include <string>

#include "messages.h"

namespace corvella::player {

// Reads the whole working file and closes it at once, so that the launcher
// can replace it while this window is still open. Only its size is looked
// at here; the bytes go to the decode child. Why not, when it cannot.
std::optional<Message> ReadWorkingFile(const std::wstring& path, std::string& bytes);

}  // namespace corvella::player
