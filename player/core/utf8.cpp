// Strict UTF-8 decoding and encoding.
#include "utf8.h"

#include <cstdint>

namespace corvella::player {

// Turns bytes into code points and back; decoding appends to `out` without clearing it and stops
// at the first bad sequence, and encoding a decoded text gives the same bytes again.
bool DecodeUtf8(std::string_view text, std::u32string& out) {
  for (std::size_t at = 0; at < text.size();) {
    const std::uint8_t lead = std::uint8_t(text[at]);
    const int extra = lead < 0x80 ? 0 : (lead >> 5) == 6 ? 1 : (lead >> 4) == 14 ? 2 : (lead >> 3) == 30 ? 3 : -1;
    // A sequence needs `extra` + 1 bytes, so this check keeps the reads of text[at + i] inside the
    // text.
    if (extra < 0 || text.size() - at <= std::size_t(extra)) return false;
    // The mask drops the length bits: for lead 0xE2, `extra` is 2 and 0x3F >> 2 leaves 0x2.
    std::uint32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int i = 1; i <= extra; ++i) {
      const std::uint8_t next = std::uint8_t(text[at + i]);
      if ((next >> 6) != 2) return false;
      c = (c << 6) | (next & 0x3F);
    }
    // The least value that needs each length: C1 81 decodes to 0x41, below 0x80, and is refused.
    constexpr std::uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    if (c < kLeast[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    out.push_back(c);
    at += 1 + std::size_t(extra);
  }
  return true;
}

std::string EncodeUtf8(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) {
    if (c < 0x80) {
      out.push_back(char(c));
    } else if (c < 0x800) {
      out.push_back(char(0xC0 | (c >> 6)));
      out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      // 0x20AC becomes E2 82 AC.
      out.push_back(char(0xE0 | (c >> 12)));
      out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(char(0x80 | (c & 0x3F)));
    } else {
      out.push_back(char(0xF0 | (c >> 18)));
      out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(char(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

}  // namespace corvella::player
