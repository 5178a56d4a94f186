// A decoded picture in memory and the one high-quality resize the player
// uses: area averaging when shrinking, bilinear when enlarging.
#pragma once

#include <cstdint>
#include <vector>

namespace corvella::player {

// 32-bit pixels, blue-green-red-alpha in memory with colour premultiplied by
// alpha (WIC's 32bppPBGRA, GDI's 32-bit DIB), rows top-down without padding.
struct Picture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint32_t> pixels;
};

// The largest size with the picture's aspect that fits in width x height
// (at least one pixel each way).
void FitWithin(std::uint32_t width, std::uint32_t height, std::uint32_t box_width,
               std::uint32_t box_height, std::uint32_t& fitted_width, std::uint32_t& fitted_height);

// `source` resampled to width x height. WIC's own scaler cannot be used for
// this: under Wine every interpolation mode is nearest-neighbour.
Picture Resize(const Picture& source, std::uint32_t width, std::uint32_t height);

// Lays the picture over an opaque background colour (0xRRGGBB), so it can be
// drawn with a plain copy.
void Flatten(Picture& picture, std::uint32_t background);

}  // namespace corvella::player
