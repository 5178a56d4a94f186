// What a puzzle file says about itself before any decoder sees it: its format,
// told from its content, and the size its own header declares, so that a
// hostile header never reaches a decoder that trusts it. Every length is
// checked against the bytes there are.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "messages.h"

namespace corvella::player {

enum class Format { kUnknown, kPng, kJpeg, kGif, kBmp, kTiff, kIco };

// The raster format the first bytes name; kUnknown for anything else (SVG
// included: a vector is left to the decoder that reads it).
Format Sniff(std::string_view bytes);

enum class HeaderVerdict {
  kSized,    // a known format whose header declares its size
  kBroken,   // a known format whose header is cut off or impossible
  kUnknown,  // not one of the formats read here; a decoder may still know it
};

struct DeclaredPicture {
  HeaderVerdict verdict = HeaderVerdict::kUnknown;
  std::uint64_t width = 0;
  std::uint64_t height = 0;
};

// The declared size of a PNG, JPEG, GIF, BMP, TIFF or ICO. For GIF the larger
// of the logical screen and the first frame counts, for ICO the largest entry.
DeclaredPicture ReadDeclaredSize(std::string_view bytes);

struct JpegWalk {
  bool complete = false;                 // the segments run on to an end-of-image marker
  std::optional<std::string_view> comment;  // the first COM segment's bytes
  std::uint64_t width = 0, height = 0;   // from the first frame header; 0 when none
};
// Walks a JPEG's segments and entropy-coded data, from the start, to the
// end-of-image marker. Data after it (a phone's appended video) is ignored.
JpegWalk WalkJpeg(std::string_view jpeg);

// The file checks every player makes before decoding: empty, above
// kMaxPuzzleBytes, a known format that is broken (a JPEG is broken unless
// its segments reach the end marker: decoders fill a cut-off one with grey
// and call it a success), or a declared size above kMaxDecodedPixels.
std::optional<Message> CheckPuzzleBytes(std::string_view bytes);

// Whether a decoded picture of this size may be kept: what a file declares
// is not always what comes out (an icon directory may name 256 x 256 and
// hold a far larger PNG).
bool DecodedSizeAllowed(std::uint64_t width, std::uint64_t height);

}  // namespace corvella::player
