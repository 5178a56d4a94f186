// A puzzle's solution, from the description a picture carries, and the one
// rule for its text on every system.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvella::player {

enum class TextEncoding { kLatin1, kUtf8 };

// `raw` as a solution, in UTF-8: text that is not valid in its encoding, is
// blank, or is longer than kMaxSolutionChars characters is no solution.
// Line breaks stay; other control characters become blanks, and blanks and
// line breaks at either end go.
std::optional<std::string> SolutionText(std::string_view raw, TextEncoding encoding);

// Whether `text` is valid UTF-8 (no overlong forms, surrogates or cut-off sequences).
bool IsValidUtf8(std::string_view text);

// The solution a raster file carries: the PNG text "Description" (tEXt and
// zTXt in Latin-1, iTXt in UTF-8; compressed text inflated to no more than
// the longest a solution can be, plus one byte) or the first JPEG comment,
// taken as UTF-8. None for other formats (a vector's description is read by
// its own parser and given to SolutionText).
std::optional<std::string> ReadSolution(std::string_view bytes);

}  // namespace corvella::player
