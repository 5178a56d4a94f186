// Turns the bytes of a puzzle file into a picture no larger than the screen,
// with its solution, or the message saying why it cannot: the player core's
// checks first, then the Windows Imaging Component, then the core's bound on
// what the decoder made. Runs in the decode child only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "messages.h"
#include "picture.h"

namespace corvella::player {

struct Decoded {
  std::optional<Message> refused;  // set when there is no picture
  Picture picture;                 // fitted within the box, never enlarged, flattened
  std::string solution;            // UTF-8; empty when the file carries none
};

// Decodes on the calling thread (which it initialises for COM).
Decoded DecodePuzzle(std::string_view bytes, std::uint32_t box_width, std::uint32_t box_height,
                     std::uint32_t background);

}  // namespace corvella::player
