// Reading picture headers by walking each format's own structure.
#include "picture_header.h"

#include <algorithm>
#include <cstring>

#include "bounds.h"
#include "byte_order.h"

namespace corvella::player {
namespace {

constexpr DeclaredPicture kBroken{HeaderVerdict::kBroken, 0, 0};

// The shared last step of the format readers: a zero side makes the header broken, so a kSized
// verdict has both sides above 0.
DeclaredPicture Sized(std::uint64_t width, std::uint64_t height) {
  if (width == 0 || height == 0) return kBroken;
  return {HeaderVerdict::kSized, width, height};
}

DeclaredPicture PngSize(std::string_view b) {
  // The first chunk must be IHDR: length 13, then width and height.
  if (b.size() < 24 || b.substr(12, 4) != "IHDR") return kBroken;
  // The 8-byte signature and the chunk's length and type fill the first 16 bytes; width and height
  // follow, big-endian, and end at the 24 checked above.
  return Sized(Be32(b, 16), Be32(b, 20));
}

DeclaredPicture JpegSize(std::string_view b) {
  const JpegWalk walk = WalkJpeg(b);
  // A height of 0 defers it to a DNL marker, which no decoder here supports.
  if (!walk.complete) return kBroken;
  // A complete walk that met no frame header leaves both sides 0, which Sized turns into kBroken.
  return Sized(walk.width, walk.height);
}

DeclaredPicture GifSize(std::string_view b) {
  // Six bytes of signature and seven of logical screen descriptor; the size and flags read below
  // lie within them.
  if (b.size() < 13) return kBroken;
  std::uint64_t width = Le16(b, 6), height = Le16(b, 8);
  std::size_t at = 13;
  const std::uint8_t flags = std::uint8_t(b[10]);
  // The low three bits give the table's size: 7 means 3 << 8 = 768 bytes, that is 256 colours of
  // three bytes.
  if (flags & 0x80) at += 3u << ((flags & 7) + 1);  // global colour table
  // The first frame may reach beyond the logical screen.
  while (at < b.size()) {
    const std::uint8_t kind = std::uint8_t(b[at]);
    if (kind == 0x2C) {
      if (at + 10 > b.size()) return kBroken;
      // The frame's left edge plus its width: on a screen 100 wide, a frame at 20 that is 90 wide
      // makes 110.
      width = std::max<std::uint64_t>(width, std::uint64_t(Le16(b, at + 1)) + Le16(b, at + 5));
      height = std::max<std::uint64_t>(height, std::uint64_t(Le16(b, at + 3)) + Le16(b, at + 7));
      break;
    }
    // Anything but an extension ends the search, as does running out of bytes, and the logical
    // screen's size then stands.
    if (kind != 0x21 || at + 2 > b.size()) break;
    at += 2;  // introducer and label, then data sub-blocks up to a zero length
    while (at < b.size() && b[at] != 0) at += 1 + std::uint8_t(b[at]);
    // Steps over the zero that ends the sub-blocks, on to the next block.
    ++at;
  }
  return Sized(width, height);
}

DeclaredPicture BmpSize(std::string_view b) {
  if (b.size() < 26) return kBroken;
  const std::uint32_t header = Le32(b, 14);
  // The 12-byte header stores its sides as 16-bit numbers; the headers of 40 bytes and more read
  // below use signed 32-bit ones.
  if (header == 12) return Sized(Le16(b, 18), Le16(b, 20));
  if (header < 40) return kBroken;
  // Height is negative for a picture stored top-down.
  const std::int64_t width = std::int32_t(Le32(b, 18));
  // Widened to 64 bits before the sign is turned, as the lowest 32-bit value has no positive
  // counterpart in 32 bits.
  const std::int64_t height = std::int32_t(Le32(b, 22));
  if (width <= 0) return kBroken;
  return Sized(std::uint64_t(width), std::uint64_t(height < 0 ? -height : height));
}

DeclaredPicture TiffSize(std::string_view b) {
  if (b.size() < 8) return kBroken;
  // Sniff has already matched "II" or "MM", so the first letter alone settles the byte order of
  // every number that follows.
  const bool little = b[0] == 'I';
  auto u16 = [&](std::size_t at) { return little ? Le16(b, at) : Be16(b, at); };
  auto u32 = [&](std::size_t at) { return little ? Le32(b, at) : Be32(b, at); };
  const std::size_t ifd = u32(4);
  // Comparing before subtracting keeps the unsigned difference from wrapping when the offset lies
  // past the end.
  if (ifd > b.size() || b.size() - ifd < 2) return kBroken;
  const std::size_t count = u16(ifd);
  std::uint64_t width = 0, height = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t entry = ifd + 2 + 12 * i;
    if (entry + 12 > b.size()) return kBroken;
    const std::uint32_t tag = u16(entry), type = u16(entry + 2);
    // Type 3 is a 16-bit value, held in the first two bytes of the value field in either byte
    // order, and type 4 a 32-bit one. Another type reads as 0, so a width or height stored that
    // way ends as kBroken.
    const std::uint64_t value = type == 3 ? u16(entry + 8) : type == 4 ? u32(entry + 8) : 0;
    if (tag == 256) width = value;
    if (tag == 257) height = value;
  }
  return Sized(width, height);
}

DeclaredPicture IcoSize(std::string_view b) {
  // Six bytes of header, then sixteen for each entry; 0 in a size byte means 256.
  const std::size_t count = Le16(b, 4);
  if (count == 0 || b.size() < 6 + 16 * count) return kBroken;
  std::uint64_t width = 0, height = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t entry = 6 + 16 * i;
    // Width and height are maximised separately, so entries of 16 x 48 and 32 x 32 count as 32 x
    // 48, which no single entry has.
    width = std::max<std::uint64_t>(width, b[entry] ? std::uint8_t(b[entry]) : 256);
    height = std::max<std::uint64_t>(height, b[entry + 1] ? std::uint8_t(b[entry + 1]) : 256);
  }
  return Sized(width, height);
}

bool StartsWith(std::string_view b, std::string_view prefix) { return b.substr(0, prefix.size()) == prefix; }

}  // namespace

Format Sniff(std::string_view b) {
  using namespace std::string_view_literals;
  if (StartsWith(b, "\x89PNG\r\n\x1a\n"sv)) return Format::kPng;
  if (StartsWith(b, "\xFF\xD8"sv)) return Format::kJpeg;
  if (StartsWith(b, "GIF87a"sv) || StartsWith(b, "GIF89a"sv)) return Format::kGif;
  if (StartsWith(b, "BM"sv)) return Format::kBmp;
  // The sv suffix keeps the zero bytes in these signatures; as plain C strings they would end at
  // the first zero and match too much.
  if (StartsWith(b, "II*\0"sv) || StartsWith(b, "MM\0*"sv)) return Format::kTiff;
  if (b.size() >= 6 && StartsWith(b, "\0\0\1\0"sv)) return Format::kIco;
  return Format::kUnknown;
}

JpegWalk WalkJpeg(std::string_view jpeg) {
  JpegWalk walk;
  const auto* b = reinterpret_cast<const unsigned char*>(jpeg.data());
  const std::size_t n = jpeg.size();
  // Assumes the caller has seen the start marker, as it is not tested here. Input of two bytes or
  // fewer skips the loop and comes back incomplete.
  std::size_t i = 2;  // past the start-of-image marker
  while (i < n) {
    // Decoders skip stray bytes before a marker; so does the walk.
    const void* ff = std::memchr(b + i, 0xFF, n - i);
    if (!ff) return walk;
    i = std::size_t(static_cast<const unsigned char*>(ff) - b);
    while (i < n && b[i] == 0xFF) ++i;  // fill bytes
    if (i >= n) return walk;
    const unsigned char marker = b[i++];
    if (marker == 0xD9) {
      walk.complete = true;
      return walk;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
    if (i + 2 > n) return walk;
    const std::size_t length = (std::size_t(b[i]) << 8) | b[i + 1];
    // The length counts its own two bytes, so 2 is an empty segment; anything less would make the
    // subtraction below wrap.
    if (length < 2 || i + length > n) return walk;
    const std::string_view segment = jpeg.substr(i + 2, length - 2);
    // The first comment wins, even an empty one. It is a view into `jpeg` and lives no longer than
    // those bytes.
    if (marker == 0xFE && !walk.comment) walk.comment = segment;
    // C0 to CF are frame headers except C4 (Huffman tables), C8 (reserved) and CC (arithmetic
    // coding conditioning).
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame && walk.width == 0 && walk.height == 0 && segment.size() >= 5) {
      // Byte 0 of the segment is the sample precision; the height comes before the width.
      walk.height = Be16(segment, 1);
      walk.width = Be16(segment, 3);
    }
    i += length;
    if (marker != 0xDA) continue;
    // Entropy-coded data after a start of scan runs to the next marker that
    // is neither a stuffed zero nor a restart.
    for (;;) {
      const void* next = std::memchr(b + i, 0xFF, n - i);
      if (!next) return walk;
      i = std::size_t(static_cast<const unsigned char*>(next) - b);
      if (i + 1 >= n) return walk;
      const unsigned char after = b[i + 1];
      if (after == 0x00 || (after >= 0xD0 && after <= 0xD7) || after == 0xFF) {
        // After FF FF only one byte is passed, because the second FF may begin a marker: in FF FF
        // D9 the next turn finds FF D9 and leaves the end marker to the outer loop.
        i += (after == 0xFF) ? 1 : 2;
        continue;
      }
      break;
    }
  }
  return walk;
}

DeclaredPicture ReadDeclaredSize(std::string_view b) {
  switch (Sniff(b)) {
    case Format::kPng: return PngSize(b);
    case Format::kJpeg: return JpegSize(b);
    case Format::kGif: return GifSize(b);
    case Format::kBmp: return BmpSize(b);
    case Format::kTiff: return TiffSize(b);
    case Format::kIco: return IcoSize(b);
    case Format::kUnknown: break;
  }
  // An unrecognised format returns the default verdict, kUnknown, which CheckPuzzleBytes lets
  // through to the decoder.
  return {};
}

bool DecodedSizeAllowed(std::uint64_t width, std::uint64_t height) {
  // 8192 x 8192 is exactly the limit and passes; 8192 x 8193 does not. Bounding the width first
  // keeps the product with a 32-bit height below 2^58.
  return width > 0 && height > 0 && width <= kMaxDecodedPixels && width * height <= kMaxDecodedPixels;
}

// The tests run from cheapest to dearest, so an oversized file is refused before its header is
// walked. No message means only that decoding may be tried, not that it will succeed.
std::optional<Message> CheckPuzzleBytes(std::string_view bytes) {
  if (bytes.empty()) return Message::kEmptyFile;
  if (bytes.size() > kMaxPuzzleBytes) return Message::kFileTooLarge;
  const DeclaredPicture declared = ReadDeclaredSize(bytes);
  if (declared.verdict == HeaderVerdict::kBroken) return Message::kNotAPicture;
  if (declared.verdict == HeaderVerdict::kSized && !DecodedSizeAllowed(declared.width, declared.height))
    return Message::kPictureTooLarge;
  return std::nullopt;
}

}  // namespace corvella::player
