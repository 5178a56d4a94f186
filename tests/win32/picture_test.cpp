// The Windows player's own picture code: declared sizes read from headers
// (the bound that keeps hostile files away from WIC), solution texts from
// every PNG text chunk and the JPEG comment, and the resize that replaces
// WIC's nearest-neighbour scaler under Wine.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "picture.h"
#include "picture_header.h"

namespace morlavin {
namespace {

// Binary mode keeps Windows from translating line ends inside image data. A file that cannot be
// opened reads as an empty string.
std::string Read(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

std::string Corpus(const char* name) { return Read(std::string(CORVELLA_CORPUS "/") + name); }
std::string Fixture(const char* name) { return Read(std::string(CORVELLA_FIXTURES "/") + name); }

// The sides are 64 bits wide because a declared size can pass the signed 32-bit range, as the
// top-down bitmap's height does.
struct SizeCase {
  const char* file;
  HeaderVerdict verdict;
  std::uint64_t width, height;
};

TEST(DeclaredSize, ReadFromEachFormatsHeader) {
  // Only kSized comes with dimensions; broken and unknown input must report 0 by 0. The height
  // 2147483648 is the magnitude of the lowest signed 32-bit number: bitmaps mark top-down rows
  // with a negative height, and that one cannot be negated within 32 bits.
  const SizeCase cases[] = {
      {"good.png", HeaderVerdict::kSized, 80, 40},
      {"good.jpg", HeaderVerdict::kSized, 120, 90},
      {"huge-header.png", HeaderVerdict::kSized, 50000, 50000},
      {"huge-header.jpg", HeaderVerdict::kSized, 50000, 50000},
      {"large-header.jpg", HeaderVerdict::kSized, 8000, 6000},
      {"huge-declared.bmp", HeaderVerdict::kSized, 50000, 50000},
      {"huge-topdown.bmp", HeaderVerdict::kSized, 4, 2147483648ull},
      {"huge-screen.gif", HeaderVerdict::kSized, 65535, 65535},
      {"huge-frame.gif", HeaderVerdict::kSized, 65535, 65535},
      {"huge-declared.tiff", HeaderVerdict::kSized, 100000, 100000},
      {"height-from-dnl.jpg", HeaderVerdict::kBroken, 0, 0},
      {"truncated.jpg", HeaderVerdict::kBroken, 0, 0},
      {"huge-progressive.jpg", HeaderVerdict::kBroken, 0, 0},  // cut off: no end-of-image marker
      {"stray-byte-huge-frame.jpg", HeaderVerdict::kSized, 55551, 61439},
      {"random.bin", HeaderVerdict::kUnknown, 0, 0},
      {"good.svg", HeaderVerdict::kUnknown, 0, 0},
      {"empty.lim", HeaderVerdict::kUnknown, 0, 0},
  };
  for (const SizeCase& c : cases) {
    const DeclaredPicture declared = ReadDeclaredSize(Corpus(c.file));
    // The file name is added to each check because one loop runs all the cases.
    EXPECT_EQ(declared.verdict, c.verdict) << c.file;
    EXPECT_EQ(declared.width, c.width) << c.file;
    EXPECT_EQ(declared.height, c.height) << c.file;
  }
}

// Tries every prefix, from empty to one byte short of the whole file. Any verdict will do, but
// kSized must not come with a zero side, which a caller could divide by or allocate from.
TEST(DeclaredSize, EveryCutOfAHeaderIsSafe) {
  for (const char* name : {"good.png", "good.jpg", "huge-frame.gif", "huge-declared.bmp", "huge-declared.tiff"}) {
    const std::string whole = Corpus(name);
    for (std::size_t size = 0; size < whole.size(); ++size) {
      const DeclaredPicture declared = ReadDeclaredSize(std::string_view(whole).substr(0, size));
      EXPECT_NE(declared.verdict == HeaderVerdict::kSized && (declared.width == 0 || declared.height == 0), true);
    }
  }
}

TEST(Solution, FromEveryKindOfTextChunkAndTheJpegComment) {
  // The markup and the ampersand must come back as plain characters, neither stripped nor
  // interpreted.
  EXPECT_EQ(ReadSolution(Fixture("win-solution.png")), L"PERCH\u00C8 & <b>NO</b>");  // tEXt, Latin-1
  EXPECT_EQ(ReadSolution(Fixture("win-solution.jpg")), L"CITT\u00C0");               // COM, UTF-8
  EXPECT_EQ(ReadSolution(Fixture("win-solution-long.png")),                          // zTXt
            L"PALLA + CANE + STRO = PALLACANESTRO, UNA SOLUZIONE LUNGA PI\u00D9 DI QUARANTA CARATTERI");
  EXPECT_EQ(ReadSolution(Fixture("win-solution-utf8.png")),  // compressed iTXt, UTF-8
            L"CANE = CANE, CON UN SEGNO CHE IL LATIN-1 NON HA: \u20AC E ANCORA TESTO");
  // A picture without a solution and bytes that are no picture both give an empty text, not an
  // error.
  EXPECT_EQ(ReadSolution(Corpus("good.png")), L"");
  EXPECT_EQ(ReadSolution(Corpus("random.bin")), L"");
}

TEST(Solution, CutOffCompressedTextGivesNothingRatherThanGarbage) {
  const std::string whole = Fixture("win-solution-long.png");
  const std::size_t chunk = whole.find("zTXt");
  // Stops the test here if the chunk is absent, since the offsets below are counted from it.
  ASSERT_NE(chunk, std::string::npos);
  // Starts just past the four letters of the chunk type and damages 86 successive positions, one
  // per round.
  for (std::size_t cut = chunk + 4; cut < chunk + 90; ++cut) {
    // A fresh copy each round keeps the damage to a single byte. XOR with a nonzero value is
    // certain to change that byte.
    std::string damaged = whole;
    damaged[cut] = char(damaged[cut] ^ 0x5A);
    const std::wstring solution = ReadSolution(damaged);
    // Only the length is bounded here; the text that survives the damage is not compared.
    EXPECT_LE(solution.size(), kMaxSolutionChars);
  }
}

TEST(Solution, LongTextIsCutAt500Characters) {
  // A JPEG comment of 600 letters.
  std::string jpeg = Corpus("good.jpg");
  const std::string text(600, 'A');
  // A JPEG segment is its marker, then a big-endian length that counts its own two bytes, then the
  // data. For 600 letters the length is 602, or 0x025A, so the bytes 02 and 5A are written.
  const std::string segment = std::string("\xFF\xFE", 2) + char((text.size() + 2) >> 8) +
                              char((text.size() + 2) & 0xFF) + text;
  // Offset 2 is just after the start-of-image marker, which must remain first.
  jpeg.insert(2, segment);
  // Text over the limit is shortened to exactly the limit, not rejected.
  EXPECT_EQ(ReadSolution(jpeg), std::wstring(kMaxSolutionChars, L'A'));
}

// Even columns are opaque black and odd ones opaque white, the same in every row, so any two
// neighbouring columns average to mid-grey.
Picture Stripes(std::uint32_t width, std::uint32_t height) {
  Picture picture{width, height, std::vector<std::uint32_t>(std::size_t(width) * height)};
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) picture.pixels[y * width + x] = x % 2 ? 0xFFFFFFFF : 0xFF000000;
  return picture;
}

TEST(Resize, ShrinkingAveragesInsteadOfPickingPixels) {
  // Each result pixel covers a block two wide and two high, with two black and two white pixels:
  // 510 / 4 = 127.5. The tolerance of 1 accepts rounding either way.
  const Picture half = Resize(Stripes(8, 2), 4, 1);
  ASSERT_EQ(half.pixels.size(), 4u);
  for (std::uint32_t p : half.pixels) {
    EXPECT_EQ(p >> 24, 0xFFu);
    EXPECT_NEAR(double(p & 0xFF), 127.5, 1.0);  // grey, where nearest-neighbour gives black or white
  }
}

TEST(Resize, EnlargingBlendsNeighbours) {
  // One black and one white pixel: the ends must keep those colours and the values between may
  // never fall from left to right.
  Picture two{2, 1, {0xFF000000, 0xFFFFFFFF}};
  const Picture wide = Resize(two, 8, 1);
  ASSERT_EQ(wide.pixels.size(), 8u);
  EXPECT_EQ(wide.pixels.front() & 0xFF, 0u);
  EXPECT_EQ(wide.pixels.back() & 0xFF, 255u);
  for (std::size_t i = 1; i < wide.pixels.size(); ++i) EXPECT_GE(wide.pixels[i] & 0xFF, wide.pixels[i - 1] & 0xFF);
  // Index 4 lies just right of the middle, so a true blend is neither black nor white there;
  // repeating the nearest pixel would fail.
  EXPECT_GT(wide.pixels[4] & 0xFF, 0u);
  EXPECT_LT(wide.pixels[4] & 0xFF, 255u);
}

TEST(FitWithin, KeepsTheAspectInsideTheBox) {
  struct Case {
    std::uint32_t width, height, box_width, box_height, fitted_width, fitted_height;
  };
  // The tighter side sets the scale and the other is rounded: 1920 x 1200 in 1280 x 781 is bound
  // by height, and 1920 * 781 / 1200 = 1249.6 gives 1250. Small pictures grow, as 80 x 40 does
  // sixteenfold. A side that would round to 0 stays at 1, as for 1 x 100000.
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

TEST(Flatten, LaysTransparentPixelsOverTheBackground) {
  Picture picture{2, 1, {0x00000000, 0x80800000}};  // clear; half-transparent premultiplied blue-less red
  Flatten(picture, 0x202020);
  EXPECT_EQ(picture.pixels[0], 0xFF202020u);
  // Premultiplied colour is added as it stands, and only the background is scaled, by (255 - 128)
  // / 255: 0x20 becomes about 0x10. Red is then 0x80 + 0x10 = 0x90, green and blue are 0x10, and
  // the result is opaque.
  EXPECT_EQ(picture.pixels[1], 0xFF901010u);
}

}  // namespace
}  // namespace morlavin
