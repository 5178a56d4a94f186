// The PNG path that shrinks while it decodes, against Qt's own decoder and
// smooth scaling, on PNGs of every colour type and bit depth it may meet.
#include <gtest/gtest.h>
#include <zlib.h>

#include <QImage>

#include <cmath>
#include <cstdint>
#include <string>

using namespace std::string_literals;

#include <QBuffer>

#include "hostile_png.h"
#include "loader.h"
#include "png_fit.h"

using namespace corvella::player;

namespace {

struct Kind {
  int colour_type, depth;
  bool transparency;  // a tRNS chunk
};

int Channels(int colour_type) {
  switch (colour_type) {
    case 0: case 3: return 1;
    case 2: return 3;
    case 4: return 2;
    default: return 4;
  }
}

// A smooth picture, so that two good area averages agree closely: each
// sample ramps along x and y, differently per channel.
std::string Png(const Kind& kind, std::uint32_t width, std::uint32_t height, bool interlaced = false) {
  using hostile_png::Be32;
  using hostile_png::Chunk;
  const int channels = Channels(kind.colour_type), max = (1 << kind.depth) - 1;
  std::string raw;
  for (std::uint32_t y = 0; y < height; ++y) {
    raw += '\0';  // no filter
    std::uint32_t bits = 0, count = 0;
    for (std::uint32_t x = 0; x < width; ++x) {
      for (int c = 0; c < channels; ++c) {
        const double ramp = (double(x) / width + double(y) / height + c * 0.3) / 2.6;
        std::uint32_t v = std::uint32_t(std::lround(ramp * max));
        if (kind.colour_type == 3) v = (x * 4 / width + y * 4 / height) % (max + 1);  // palette index
        if (kind.depth == 16) {
          raw += char(v >> 8);
          raw += char(v & 0xFF);
        } else {
          bits = bits << kind.depth | v;
          count += kind.depth;
          if (count == 8) raw += char(bits), bits = 0, count = 0;
        }
      }
    }
    if (count) raw += char(bits << (8 - count));
  }
  uLongf packed_size = compressBound(uLong(raw.size()));
  std::string packed(packed_size, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &packed_size, reinterpret_cast<const Bytef*>(raw.data()),
           uLong(raw.size()));
  packed.resize(packed_size);
  std::string png = "\x89PNG\r\n\x1a\n";
  png += Chunk("IHDR", Be32(width) + Be32(height) + char(kind.depth) + char(kind.colour_type) + '\0' + '\0' +
                           char(interlaced ? 1 : 0));
  if (kind.colour_type == 3) {
    std::string palette;
    for (int i = 0; i <= max; ++i) palette += {char(i * 255 / max), char(255 - i * 255 / max), char(i * 50)};
    png += Chunk("PLTE", palette);
  }
  if (kind.transparency) {
    if (kind.colour_type == 3) png += Chunk("tRNS", std::string{char(0), char(128)});
    else if (kind.colour_type == 0) png += Chunk("tRNS", std::string{0, 0});
    else png += Chunk("tRNS", std::string(6, '\0'));
  }
  png += Chunk("tEXt", std::string("Comment") + '\0' + "kept away from the decoder");
  png += Chunk("IDAT", packed) + Chunk("IEND", "");
  return png;
}

// The mean and largest difference of two pictures' channels, both premultiplied.
void Compare(const QImage& ours, const QImage& theirs, double& mean, int& largest) {
  const QImage a = ours.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const QImage b = theirs.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  double sum = 0;
  largest = 0;
  for (int y = 0; y < a.height(); ++y) {
    const auto* p = reinterpret_cast<const std::uint32_t*>(a.constScanLine(y));
    const auto* q = reinterpret_cast<const std::uint32_t*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x)
      for (int c = 0; c < 32; c += 8) {
        const int d = std::abs(int((p[x] >> c) & 0xFF) - int((q[x] >> c) & 0xFF));
        sum += d;
        largest = std::max(largest, d);
      }
  }
  mean = sum / (4.0 * a.width() * a.height());
}

const Kind kKinds[] = {{0, 1, false}, {0, 2, false}, {0, 4, false}, {0, 8, false}, {0, 16, false},
                       {0, 8, true},  {2, 8, false}, {2, 16, false}, {2, 8, true},  {3, 1, false},
                       {3, 2, false}, {3, 4, false}, {3, 8, false}, {3, 8, true},  {4, 8, false},
                       {4, 16, false}, {6, 8, false}, {6, 16, false}};

std::string Name(const Kind& kind) {
  return "colour type " + std::to_string(kind.colour_type) + ", " + std::to_string(kind.depth) + " bits" +
         (kind.transparency ? ", tRNS" : "");
}

TEST(PngFit, AtItsOwnSizeEveryKindDecodesAsQtDecodesIt) {
  for (const Kind& kind : kKinds) {
    const std::string png = Png(kind, 37, 21);
    const QImage ours = DecodePngFitted(png, QSize(1280, 800));
    const QImage theirs = QImage::fromData(QByteArray::fromStdString(png), "PNG");
    ASSERT_FALSE(ours.isNull()) << Name(kind);
    ASSERT_FALSE(theirs.isNull()) << Name(kind);
    ASSERT_EQ(ours.size(), theirs.size()) << Name(kind);
    EXPECT_EQ(ours.hasAlphaChannel(), theirs.hasAlphaChannel()) << Name(kind);
    double mean = 0;
    int largest = 0;
    Compare(ours, theirs, mean, largest);
    // 16-bit samples are cut to 8 bits before premultiplying, Qt's after.
    EXPECT_LE(largest, kind.depth == 16 ? 2 : 0) << Name(kind);
  }
}

TEST(PngFit, ShrunkEveryKindLooksAsQtsSmoothScaling) {
  for (const Kind& kind : kKinds) {
    const std::string png = Png(kind, 400, 300);
    const QSize screen(130, 200);
    const QImage ours = DecodePngFitted(png, screen);
    // Premultiplied first: Qt scales indexed pictures without smoothing, and
    // averages colour apart from alpha in some formats.
    QImage theirs = QImage::fromData(QByteArray::fromStdString(png), "PNG")
                        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ASSERT_FALSE(ours.isNull()) << Name(kind);
    theirs = theirs.scaled(theirs.size().scaled(screen, Qt::KeepAspectRatio), Qt::IgnoreAspectRatio,
                           Qt::SmoothTransformation);
    ASSERT_EQ(ours.size(), QSize(130, 97)) << Name(kind);
    ASSERT_EQ(ours.size(), theirs.size()) << Name(kind);
    double mean = 0;
    int largest = 0;
    Compare(ours, theirs, mean, largest);
    EXPECT_LT(mean, 1.5) << Name(kind);
  }
}

TEST(PngFit, LeavesWhatItDoesNotTakeToTheUsualPath) {
  const std::string good = Png({2, 8, false}, 40, 30);
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"interlaced", Png({2, 8, false}, 40, 30, true)},
      {"truncated in its pixels", good.substr(0, good.size() - 40)},
      {"a chunk running past the end", good.substr(0, 33) + hostile_png::Be32(1u << 31) + "tEXtab"},
      {"not a PNG", "GIF89a"},
  };
  for (const Case& c : cases) EXPECT_TRUE(DecodePngFitted(c.bytes, QSize(1280, 800)).isNull()) << c.what;
}

// A picture Qt's readers decode is shrunk smoothly too, though Qt scales
// an indexed one with transparent colours by picking pixels: one-pixel black
// and white stripes come out grey, not striped. (An interlaced PNG is one the
// row-by-row path leaves to Qt.)
TEST(PngFit, AnIndexedPictureWithTransparencyIsShrunkSmoothlyToo) {
  using hostile_png::Be32;
  using hostile_png::Chunk;
  // Adam7's seven passes, each a sub-picture of every dx-th pixel of every dy-th row.
  const int passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                            {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  std::string raw;
  for (const auto& pass : passes) {
    if (pass[0] >= 200 || pass[1] >= 10) continue;
    for (int y = pass[1]; y < 10; y += pass[3]) {
      raw += '\0';
      for (int x = pass[0]; x < 200; x += pass[2]) raw += char(x % 2);
    }
  }
  uLongf size = compressBound(uLong(raw.size()));
  std::string packed(size, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
           uLong(raw.size()));
  packed.resize(size);
  const std::string png = "\x89PNG\r\n\x1a\n" + Chunk("IHDR", Be32(200) + Be32(10) + "\x08\x03\0\0\x01"s) +
                          Chunk("PLTE", "\0\0\0\xff\xff\xff"s) + Chunk("tRNS", "\xff\xfe"s) +
                          Chunk("IDAT", packed) + Chunk("IEND", "");
  ASSERT_TRUE(DecodePngFitted(png, QSize(100, 100)).isNull());
  const LoadedPuzzle puzzle = DecodePuzzle(QByteArray::fromStdString(png), QSize(130, 100));
  ASSERT_FALSE(puzzle.image.isNull()) << (puzzle.refusal ? int(*puzzle.refusal) : 0);
  ASSERT_EQ(puzzle.image.size(), QSize(130, 6));
  // Each pixel averages about one and a half stripes: never black or white.
  for (int x = 0; x < puzzle.image.width(); ++x) EXPECT_NEAR(qGray(puzzle.image.pixel(x, 3)), 127, 50) << x;
}

}  // namespace
