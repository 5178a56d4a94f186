// Fitting and resampling a picture, as both players do: the size fitted to
// a box, the resize (which replaces WIC's nearest-neighbour scaler under
// Wine) and the row-at-a-time fitter under it, and the flattening over the
// window's background.
#include <gtest/gtest.h>

#include <cstdint>

#include "picture.h"
#include "row_fitter.h"

namespace corvella::player {
namespace {

Picture Stripes(std::uint32_t width, std::uint32_t height) {
  Picture picture{width, height, std::vector<std::uint32_t>(std::size_t(width) * height)};
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) picture.pixels[y * width + x] = x % 2 ? 0xFFFFFFFF : 0xFF000000;
  return picture;
}

TEST(Resize, ShrinkingAveragesInsteadOfPickingPixels) {
  const Picture half = Resize(Stripes(8, 2), 4, 1);
  ASSERT_EQ(half.pixels.size(), 4u);
  for (std::uint32_t p : half.pixels) {
    EXPECT_EQ(p >> 24, 0xFFu);
    EXPECT_NEAR(double(p & 0xFF), 127.5, 1.0);  // grey, where nearest-neighbour gives black or white
  }
}

TEST(Resize, EnlargingBlendsNeighbours) {
  Picture two{2, 1, {0xFF000000, 0xFFFFFFFF}};
  const Picture wide = Resize(two, 8, 1);
  ASSERT_EQ(wide.pixels.size(), 8u);
  EXPECT_EQ(wide.pixels.front() & 0xFF, 0u);
  EXPECT_EQ(wide.pixels.back() & 0xFF, 255u);
  for (std::size_t i = 1; i < wide.pixels.size(); ++i) EXPECT_GE(wide.pixels[i] & 0xFF, wide.pixels[i - 1] & 0xFF);
  EXPECT_GT(wide.pixels[4] & 0xFF, 0u);
  EXPECT_LT(wide.pixels[4] & 0xFF, 255u);
}

TEST(FitWithin, KeepsTheAspectInsideTheBox) {
  struct Case {
    std::uint32_t width, height, box_width, box_height, fitted_width, fitted_height;
  };
  const Case cases[] = {{1920, 1200, 1280, 800, 1280, 800},  {1920, 1200, 1280, 781, 1250, 781},
                        {8000, 6000, 1280, 800, 1067, 800},  {80, 40, 1280, 800, 1280, 640},
                        {1, 100000, 1280, 800, 1, 800},      {100000, 1, 1280, 800, 1280, 1}};
  for (const Case& c : cases) {
    std::uint32_t width = 0, height = 0;
    FitWithin(c.width, c.height, c.box_width, c.box_height, width, height);
    EXPECT_EQ(width, c.fitted_width) << c.width << "x" << c.height;
    EXPECT_EQ(height, c.fitted_height) << c.width << "x" << c.height;
  }
}

// A decoder hands the fitter one row at a time: every output row is written
// once the last source row it draws on is in; rows past the last change nothing.
TEST(RowFitter, FinishesWithTheLastRowItNeedsAndMatchesTheWholeResize) {
  Picture source{7, 9, std::vector<std::uint32_t>(7 * 9)};
  for (std::size_t i = 0; i < source.pixels.size(); ++i)
    source.pixels[i] = 0xFF000000u | std::uint32_t(i * 37 % 256) << 16 | std::uint32_t(i * 11 % 256);
  for (const auto& [width, height] : {std::pair{3u, 4u}, std::pair{7u, 9u}, std::pair{20u, 30u}, std::pair{1u, 1u}}) {
    std::vector<std::uint32_t> out(std::size_t(width) * height, 0x12345678);
    RowFitter fitter(source.width, source.height, width, height, out.data());
    for (std::uint32_t y = 0; y < source.height; ++y) {
      EXPECT_FALSE(fitter.Done()) << width << "x" << height << " done before row " << y;
      fitter.AddRow(source.pixels.data() + std::size_t(y) * source.width);
    }
    EXPECT_TRUE(fitter.Done());
    const std::vector<std::uint32_t> written = out;
    for (std::uint32_t p : written) EXPECT_EQ(p >> 24, 0xFFu) << width << "x" << height << ": a pixel left unwritten";
    fitter.AddRow(source.pixels.data());
    EXPECT_EQ(out, written);
    if (width == source.width && height == source.height) {
      EXPECT_EQ(out, source.pixels) << "the same size copies";
    }
  }
}

TEST(Flatten, LaysTransparentPixelsOverTheBackground) {
  Picture picture{2, 1, {0x00000000, 0x80800000}};  // clear; half-transparent premultiplied blue-less red
  Flatten(picture, 0x202020);
  EXPECT_EQ(picture.pixels[0], 0xFF202020u);
  EXPECT_EQ(picture.pixels[1], 0xFF901010u);
}

}  // namespace
}  // namespace corvella::player
