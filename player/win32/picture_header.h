// What a picture file says about itself before any decoder sees it: its
// declared size (so a hostile header never reaches a decoder that trusts it)
// and the puzzle's solution stored in its text metadata.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace morlavin {

enum class HeaderVerdict {
  kSized,       // a known format whose header declares its size
  kBroken,      // a known format whose header is cut off or impossible
  kUnknown,     // not one of the formats read here; a decoder may still know it
};

struct DeclaredPicture {
  HeaderVerdict verdict = HeaderVerdict::kUnknown;
  std::uint64_t width = 0;
  std::uint64_t height = 0;
};

// Reads the declared size of a PNG, JPEG, GIF, BMP or TIFF held in `bytes`.
// For GIF the larger of the logical screen and the first frame counts.
DeclaredPicture ReadDeclaredSize(std::string_view bytes);

// The solution a puzzle carries: the PNG text chunk "Description" (tEXt in
// Latin-1, or uncompressed iTXt in UTF-8) or the JPEG comment. Control
// characters other than line breaks become blanks; empty when there is none.
std::wstring ReadSolution(std::string_view bytes);

// Longest solution shown; anything longer is cut there.
constexpr std::size_t kMaxSolutionChars = 500;

}  // namespace morlavin
