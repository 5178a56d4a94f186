// Resampling in two separable passes, one output row at a time, so the extra
// memory is one source row of accumulators whatever the picture's size.
#include "picture.h"

#include <algorithm>
#include <cmath>

namespace morlavin {
namespace {

// The source pixels one output pixel draws on along one axis, with weights summing to 1.
struct Taps {
  // `weights[k]` belongs to source pixel `first + k`.
  std::uint32_t first = 0;
  std::vector<float> weights;
};

// Works out, for one axis, which source pixels feed each output pixel. Both sizes must be above
// zero; Resize checks that before calling. Equal sizes take the shrinking branch and give one
// weight of 1 per pixel.
std::vector<Taps> AxisTaps(std::uint32_t source, std::uint32_t target) {
  std::vector<Taps> taps(target);
  const double scale = double(source) / target;
  for (std::uint32_t i = 0; i < target; ++i) {
    Taps& t = taps[i];
    if (scale >= 1.0) {
      // Shrinking: each output pixel averages the source area it covers.
      const double low = i * scale, high = std::min<double>((i + 1) * scale, source);
      t.first = std::uint32_t(low);
      // The last pixel touched, held inside the source. With 5 pixels going to 2, the scale is
      // 2.5: output 0 covers 0 to 2.5, so pixels 0 to 2 with weights 0.4, 0.4 and 0.2.
      const auto last = std::min<std::uint32_t>(source - 1, std::uint32_t(std::ceil(high)) - 1);
      for (std::uint32_t j = t.first; j <= last; ++j) {
        const double overlap = std::min<double>(j + 1, high) - std::max<double>(j, low);
        t.weights.push_back(float(std::max(0.0, overlap) / (high - low)));
      }
    } else {
      // Enlarging: linear between the two nearest source pixels.
      const double x = std::clamp((i + 0.5) * scale - 0.5, 0.0, double(source - 1));
      // Pixel centres are matched, hence the halves above. With 2 pixels going to 4, output 1
      // falls at 1.5 * 0.5 - 0.5 = 0.25 and takes 0.75 of pixel 0 and 0.25 of pixel 1.
      t.first = std::min<std::uint32_t>(std::uint32_t(x), source - 1);
      const float f = float(x - t.first);
      t.weights = {1.0f - f};
      // The last source pixel has no right neighbour; there `x` is clamped to it, `f` is 0 and the
      // single weight is 1.
      if (t.first + 1 < source) t.weights.push_back(f);
    }
  }
  return taps;
}

}  // namespace

// Gives the largest size of the same aspect that fits the box, enlarging too: 100x100 in 300x200
// gives 200x200. A caller that must not enlarge has to test first, as DecodePuzzle does. A zero
// anywhere gives 1x1.
void FitWithin(std::uint32_t width, std::uint32_t height, std::uint32_t box_width,
               std::uint32_t box_height, std::uint32_t& fitted_width, std::uint32_t& fitted_height) {
  if (width == 0 || height == 0 || box_width == 0 || box_height == 0) {
    fitted_width = fitted_height = 1;
    return;
  }
  // Compares the aspects by cross-multiplying in 64 bits, so nothing is rounded or overflows.
  // 1600x900 in 800x600: 720000 <= 960000, so the width is the limit and the height becomes 720800
  // / 1600 = 450.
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
  // A zero size gives an empty picture, which also keeps AxisTaps from dividing by zero.
  if (source.width == 0 || source.height == 0 || width == 0 || height == 0) return out;
  out.width = width;
  out.height = height;
  out.pixels.resize(std::size_t(width) * height);
  const std::vector<Taps> rows = AxisTaps(source.height, height);
  const std::vector<Taps> columns = AxisTaps(source.width, width);
  std::vector<float> line(std::size_t(source.width) * 4);
  for (std::uint32_t y = 0; y < height; ++y) {
    // Vertical pass into one row of accumulators...
    std::fill(line.begin(), line.end(), 0.0f);
    const Taps& row = rows[y];
    for (std::size_t k = 0; k < row.weights.size(); ++k) {
      const std::uint32_t* in = source.pixels.data() + std::size_t(row.first + k) * source.width;
      const float w = row.weights[k];
      for (std::uint32_t x = 0; x < source.width; ++x) {
        const std::uint32_t p = in[x];
        // All four channels are weighted alike, alpha included. That suits premultiplied colour,
        // where a transparent pixel adds no colour of its own.
        float* acc = &line[std::size_t(x) * 4];
        acc[0] += w * float(p & 0xFF);
        acc[1] += w * float((p >> 8) & 0xFF);
        acc[2] += w * float((p >> 16) & 0xFF);
        acc[3] += w * float(p >> 24);
      }
    }
    // ...then the horizontal pass into the output row.
    std::uint32_t* target = out.pixels.data() + std::size_t(y) * width;
    for (std::uint32_t x = 0; x < width; ++x) {
      const Taps& column = columns[x];
      float c[4] = {0, 0, 0, 0};
      for (std::size_t k = 0; k < column.weights.size(); ++k) {
        const float* acc = &line[std::size_t(column.first + k) * 4];
        for (int i = 0; i < 4; ++i) c[i] += column.weights[k] * acc[i];
      }
      std::uint32_t p = 0;
      // Adding 0.5 rounds to nearest when the cast cuts the fraction; the clamp holds sums that
      // float error pushes past 255.
      for (int i = 0; i < 4; ++i) p |= std::uint32_t(std::clamp(c[i] + 0.5f, 0.0f, 255.0f)) << (8 * i);
      target[x] = p;
    }
  }
  return out;
}

// Lays premultiplied pixels over an opaque background and leaves each with alpha 255, so a second
// call changes nothing. The top byte of `background` is not used.
void Flatten(Picture& picture, std::uint32_t background) {
  const std::uint32_t bg[3] = {background & 0xFF, (background >> 8) & 0xFF, (background >> 16) & 0xFF};
  for (std::uint32_t& p : picture.pixels) {
    const std::uint32_t alpha = p >> 24;
    if (alpha == 255) continue;
    std::uint32_t out = 0xFF000000;
    for (int i = 0; i < 3; ++i) {
      // The colour already carries its alpha, so just the background is scaled. Channel 100 at
      // alpha 128 over 30 gives 100 + (30 * 127 + 127) / 255 = 115. The minimum below catches a
      // colour larger than its alpha allows.
      const std::uint32_t c = ((p >> (8 * i)) & 0xFF) + (bg[i] * (255 - alpha) + 127) / 255;
      out |= std::min<std::uint32_t>(c, 255) << (8 * i);
    }
    p = out;
  }
}

}  // namespace morlavin
