/*
 * Works out the size a picture takes inside a box, resamples its pixels to a given size through
 * RowFitter, and lays them over a solid colour. The functions keep no state between calls. Resize
 * returns a new picture, while Flatten changes its argument in place.
 */
#include "picture.h"

#include <algorithm>

#include "row_fitter.h"

namespace corvella::player {

void FitWithin(std::uint32_t width, std::uint32_t height, std::uint32_t box_width,
               std::uint32_t box_height, std::uint32_t& fitted_width, std::uint32_t& fitted_height) {
  if (width == 0 || height == 0 || box_width == 0 || box_height == 0) {
    fitted_width = fitted_height = 1;
    return;
  }
  // Compares the two aspects by cross-multiplying in 64 bits, without rounding. For 400 x 300 in
  // 200 x 200, 60000 <= 80000, so the width fills the box and the height is (300 * 200 + 200) /
  // 400 = 150.
  if (std::uint64_t(box_width) * height <= std::uint64_t(box_height) * width) {
    fitted_width = box_width;
    fitted_height = std::uint32_t(std::max<std::uint64_t>(1, (std::uint64_t(height) * box_width + width / 2) / width));
  } else {
    fitted_height = box_height;
    fitted_width = std::uint32_t(std::max<std::uint64_t>(1, (std::uint64_t(width) * box_height + height / 2) / height));
  }
}

Picture Resize(const Picture& source, std::uint32_t width, std::uint32_t height) {
  Picture out;
  // Any zero side gives an empty 0 x 0 picture, which the caller must expect.
  if (source.width == 0 || source.height == 0 || width == 0 || height == 0) return out;
  out.width = width;
  out.height = height;
  out.pixels.resize(std::size_t(width) * height);
  RowFitter fitter(source.width, source.height, width, height, out.pixels.data());
  for (std::uint32_t y = 0; y < source.height; ++y) fitter.AddRow(source.pixels.data() + std::size_t(y) * source.width);
  return out;
}

void Flatten(Picture& picture, std::uint32_t background) {
  const std::uint32_t bg[3] = {background & 0xFF, (background >> 8) & 0xFF, (background >> 16) & 0xFF};
  for (std::uint32_t& p : picture.pixels) {
    const std::uint32_t alpha = p >> 24;
    if (alpha == 255) continue;
    std::uint32_t out = 0xFF000000;
    for (int i = 0; i < 3; ++i) {
      // Colour is already multiplied by alpha, so only the background is weighted, rounded to
      // nearest: colour 100 at alpha 128 over 200 gives 100 + (200 * 127 + 127) / 255 = 200.
      const std::uint32_t c = ((p >> (8 * i)) & 0xFF) + (bg[i] * (255 - alpha) + 127) / 255;
      // The cap keeps a colour larger than its alpha allows from spilling into the next channel.
      out |= std::min<std::uint32_t>(c, 255) << (8 * i);
    }
    p = out;
  }
}

}  // namespace corvella::player
