// Turns the bytes of a puzzle file into a picture no larger than the screen,
// or says why it cannot: the bounds are checked on the file's own header
// before a decoder sees it, and again on what the decoder reports.
#pragma once

#include <cstdint>
#include <string_view>

#include "picture.h"

namespace morlavin {

// Raster pictures declaring more pixels than this are refused (256 MiB at 4 bytes a pixel).
constexpr std::uint64_t kMaxDecodedPixels = 64ull * 1024 * 1024;

enum class Outcome : std::uint32_t { kPicture = 0, kNotAPicture = 1, kTooLarge = 2 };

struct Decoded {
  Outcome outcome = Outcome::kNotAPicture;
  Picture picture;  // fitted within the box given, never enlarged, flattened
};

// Decodes with the Windows Imaging Component, on the calling thread (which
// it initialises for COM), and shrinks the result to fit box_width x box_height.
Decoded DecodePicture(std::string_view bytes, std::uint32_t box_width, std::uint32_t box_height,
                      std::uint32_t background);

}  // namespace morlavin
