// Reads picture headers and text metadata by walking the file's own
// structure, with every length checked against the bytes there are.
#include "picture_header.h"

#include <optional>

namespace morlavin {
namespace {

// Recognises a picture by its first bytes, then reads the size it declares, or the description
// text it carries, without decoding a pixel. ReadDeclaredSize hands the bytes to one reader per
// format, and each ends in Sized or kBroken. ReadSolution takes text from PNG chunks or JPEG
// comments, inflating it where compressed, and passes it through Clean. The byte readers below
// check no bounds themselves: each caller must first make sure the bytes are there.
std::uint32_t Be16(std::string_view b, std::size_t at) {
  return (std::uint32_t(std::uint8_t(b[at])) << 8) | std::uint8_t(b[at + 1]);
}
std::uint32_t Be32(std::string_view b, std::size_t at) {
  return (Be16(b, at) << 16) | Be16(b, at + 2);
}
std::uint32_t Le16(std::string_view b, std::size_t at) {
  return (std::uint32_t(std::uint8_t(b[at + 1])) << 8) | std::uint8_t(b[at]);
}
std::uint32_t Le32(std::string_view b, std::size_t at) {
  return (Le16(b, at + 2) << 16) | Le16(b, at);
}

// A zero side counts as a broken header, so a kSized result has both sides above zero. The sides
// are 64-bit because GIF adds an offset to a width and BMP negates a height.
DeclaredPicture Sized(std::uint64_t width, std::uint64_t height) {
  if (width == 0 || height == 0) return {HeaderVerdict::kBroken, 0, 0};
  return {HeaderVerdict::kSized, width, height};
}
constexpr DeclaredPicture kBroken{HeaderVerdict::kBroken, 0, 0};

constexpr std::string_view kPngSignature("\x89PNG\r\n\x1a\n", 8);

// `substr` from 0 accepts a text shorter than the signature and returns what there is, so these
// tests need no length check.
bool IsPng(std::string_view b) { return b.substr(0, 8) == kPngSignature; }
bool IsJpeg(std::string_view b) { return b.substr(0, 2) == std::string_view("\xFF\xD8", 2); }

DeclaredPicture PngSize(std::string_view b) {
  // The first chunk must be IHDR: length 13, then width and height.
  if (b.size() < 24 || b.substr(12, 4) != "IHDR") return kBroken;
  return Sized(Be32(b, 16), Be32(b, 20));
}

// Calls `visit(marker, segment)` for each JPEG segment before the scan data;
// returns false when the structure is broken before a scan starts.
template <typename Visit>
bool WalkJpeg(std::string_view b, Visit visit) {
  // Starts past the two bytes IsJpeg matched.
  std::size_t at = 2;
  while (at < b.size()) {
    // Decoders skip stray bytes before a marker, so the walk does too.
    at = b.find('\xFF', at);
    if (at == std::string_view::npos) return false;
    while (at < b.size() && std::uint8_t(b[at]) == 0xFF) ++at;  // fill bytes
    if (at >= b.size()) return false;
    const std::uint8_t marker = std::uint8_t(b[at++]);
    // These markers stand alone. Reading a length after one would take the next marker's bytes for
    // it and lose the walk.
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
    if (marker == 0xD9) return true;                                    // end of image
    if (at + 2 > b.size()) return false;
    const std::size_t length = Be16(b, at);
    // The length counts its own two bytes, so anything under 2 is malformed, and `length - 2`
    // below would wrap round.
    if (length < 2 || at + length > b.size()) return false;
    // A visitor that returns false has what it wanted; that ends the walk as a success.
    if (!visit(marker, b.substr(at + 2, length - 2))) return true;
    if (marker == 0xDA) return true;  // scan data follows; no header past it matters
    at += length;
  }
  return false;
}

DeclaredPicture JpegSize(std::string_view b) {
  std::optional<DeclaredPicture> found;
  WalkJpeg(b, [&](std::uint8_t marker, std::string_view segment) {
    // Frame headers use C0 to CF, except C4 (Huffman tables), C8 (reserved) and CC (arithmetic
    // coding conditions), which carry no size.
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (!frame) return true;
    // A height of 0 defers it to a DNL marker, which no decoder here supports.
    found = segment.size() < 5 ? kBroken : Sized(Be16(segment, 3), Be16(segment, 1));
    // The first frame header settles the size, so the walk stops here.
    return false;
  });
  // Decoders fill a cut-off JPEG with grey and call it a success; a whole one
  // ends with the end-of-image marker, give or take some trailing padding.
  const std::string_view tail = b.substr(b.size() > 4096 ? b.size() - 4096 : 0);
  // The marker must lie in the last 4096 bytes; a longer tail after it gives kBroken even when a
  // size was found.
  if (tail.find(std::string_view("\xFF\xD9", 2)) == std::string_view::npos) return kBroken;
  return found.value_or(kBroken);
}

DeclaredPicture GifSize(std::string_view b) {
  if (b.size() < 13) return kBroken;
  std::uint64_t width = Le16(b, 6), height = Le16(b, 8);
  std::size_t at = 13;
  const std::uint8_t flags = std::uint8_t(b[10]);
  // The low three bits give the table's size: 7 means 3 << 8 = 768 bytes, that is 256 colours of 3
  // bytes.
  if (flags & 0x80) at += 3u << ((flags & 7) + 1);  // global colour table
  // The first frame may reach beyond the logical screen.
  while (at < b.size()) {
    const std::uint8_t kind = std::uint8_t(b[at]);
    if (kind == 0x2C) {
      if (at + 10 > b.size()) return kBroken;
      // The frame's right edge is its left offset plus its width: a 100-wide screen with a 90-wide
      // frame at 20 counts as 110.
      width = std::max<std::uint64_t>(width, std::uint64_t(Le16(b, at + 1)) + Le16(b, at + 5));
      height = std::max<std::uint64_t>(height, std::uint64_t(Le16(b, at + 3)) + Le16(b, at + 7));
      break;
    }
    // Anything but an extension ends the search, and the size stays the logical screen's.
    if (kind != 0x21 || at + 2 > b.size()) break;
    at += 2;  // introducer and label, then data sub-blocks up to a zero length
    while (at < b.size() && b[at] != 0) at += 1 + std::uint8_t(b[at]);
    ++at;
  }
  return Sized(width, height);
}

DeclaredPicture BmpSize(std::string_view b) {
  if (b.size() < 26) return kBroken;
  const std::uint32_t header = Le32(b, 14);
  // The old 12-byte header stores its sides as unsigned 16-bit numbers, unlike the longer ones
  // below.
  if (header == 12) return Sized(Le16(b, 18), Le16(b, 20));
  if (header < 40 || b.size() < 26) return kBroken;
  // Height is negative for a top-down picture.
  const std::int64_t width = std::int32_t(Le32(b, 18));
  // Widened to 64 bits before the sign is changed: the lowest 32-bit value, -2147483648, has no
  // positive counterpart in 32 bits.
  const std::int64_t height = std::int32_t(Le32(b, 22));
  if (width <= 0) return kBroken;
  return Sized(std::uint64_t(width), std::uint64_t(height < 0 ? -height : height));
}

DeclaredPicture TiffSize(std::string_view b) {
  if (b.size() < 8) return kBroken;
  // The byte order mark decides how every later number is read, so `u16` and `u32` both go through
  // `little`.
  const bool little = b[0] == 'I';
  auto u16 = [&](std::size_t at) { return little ? Le16(b, at) : Be16(b, at); };
  auto u32 = [&](std::size_t at) { return little ? Le32(b, at) : Be32(b, at); };
  const std::size_t ifd = u32(4);
  if (ifd + 2 > b.size()) return kBroken;
  const std::size_t count = u16(ifd);
  std::uint64_t width = 0, height = 0;
  for (std::size_t i = 0; i < count; ++i) {
    // The directory is a 2-byte count followed by 12-byte entries: tag, type, count, then the
    // value at offset 8.
    const std::size_t entry = ifd + 2 + 12 * i;
    // Checked for each entry, even once both sides are known, so a directory running past the end
    // gives kBroken.
    if (entry + 12 > b.size()) return kBroken;
    const std::uint32_t tag = u16(entry), type = u16(entry + 2);
    // Type 3 is a 16-bit value and type 4 a 32-bit one. Another type reads as 0, which Sized turns
    // into kBroken if the tag is a side.
    const std::uint64_t value = type == 3 ? u16(entry + 8) : type == 4 ? u32(entry + 8) : 0;
    if (tag == 256) width = value;
    if (tag == 257) height = value;
  }
  return Sized(width, height);
}

// Appends one code point as UTF-16.
void Append(std::wstring& out, std::uint32_t c) {
  // Beyond 16 bits a surrogate pair is needed: 0x1F600 less 0x10000 is 0xF600, which gives 0xD83D
  // and 0xDE00.
  if (c >= 0x10000) {
    c -= 0x10000;
    out.push_back(wchar_t(0xD800 + (c >> 10)));
    out.push_back(wchar_t(0xDC00 + (c & 0x3FF)));
  } else {
    out.push_back(wchar_t(c));
  }
}

std::wstring FromLatin1(std::string_view text) {
  std::wstring out;
  // Through `uint8_t` first: a signed char above 0x7F would otherwise widen to a negative number
  // and a wrong character.
  for (char c : text) out.push_back(wchar_t(std::uint8_t(c)));
  return out;
}

// UTF-8 when it is valid, Latin-1 otherwise (JPEG comments carry no encoding).
std::wstring FromUtf8OrLatin1(std::string_view text) {
  std::wstring out;
  for (std::size_t at = 0; at < text.size();) {
    const std::uint8_t lead = std::uint8_t(text[at]);
    // The lead byte's top bits tell how many bytes follow; -1 marks a byte that cannot start a
    // sequence.
    const int extra = lead < 0x80 ? 0 : (lead >> 5) == 6 ? 1 : (lead >> 4) == 14 ? 2 : (lead >> 3) == 30 ? 3 : -1;
    // One bad sequence sends the whole text to Latin-1, so the result never mixes the two
    // readings.
    if (extra < 0 || at + extra >= text.size() + (extra == 0 ? 1 : 0)) return FromLatin1(text);
    // The mask keeps the lead's payload. For C3 A9 it is 0x1F: C3 gives 3, then (3 << 6) | 0x29
    // makes 0xE9.
    std::uint32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int i = 1; i <= extra; ++i) {
      const std::uint8_t next = std::uint8_t(text[at + i]);
      if ((next >> 6) != 2) return FromLatin1(text);
      c = (c << 6) | (next & 0x3F);
    }
    const std::uint32_t least[] = {0, 0x80, 0x800, 0x10000};
    // Rejects overlong forms, as C0 80 for 0, values past Unicode's end, and surrogates, which
    // UTF-8 may not encode.
    if (c < least[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return FromLatin1(text);
    Append(out, c);
    at += 1 + extra;
  }
  return out;
}

// Makes text from the file fit to show: line feeds stay, carriage returns go, other control
// characters become spaces, the ends are trimmed and the length is capped. Text with nothing but
// blanks comes back empty.
std::wstring Clean(std::wstring text) {
  std::wstring out;
  for (wchar_t c : text) {
    if (c == L'\r') continue;
    out.push_back(c == L'\n' ? c : (c < 0x20 || (c >= 0x7F && c < 0xA0)) ? L' ' : c);
  }
  const auto first = out.find_first_not_of(L" \n");
  if (first == std::wstring::npos) return {};
  out = out.substr(first, out.find_last_not_of(L" \n") - first + 1);
  if (out.size() > kMaxSolutionChars) {
    std::size_t cut = kMaxSolutionChars;
    // A cut right after a high surrogate would leave half a character, so it moves back by one.
    if (out[cut - 1] >= 0xD800 && out[cut - 1] < 0xDC00) --cut;  // keep surrogate pairs whole
    out.resize(cut);
  }
  return out;
}


// Just enough of inflate (RFC 1950/1951) for compressed PNG text: a zlib
// stream, decoded up to `limit` bytes of output, every read bounds-checked.
class Inflater {
 public:
  Inflater(std::string_view in, std::size_t limit) : in_(in), limit_(limit) {}

  std::optional<std::string> Run() {
    // The zlib header: the low four bits of the first byte must be 8, for deflate, and both bytes
    // as one number must divide by 31. 78 9C passes: 30876 = 31 * 996.
    if (in_.size() < 2 || (std::uint8_t(in_[0]) & 0x0F) != 8 || ((std::uint8_t(in_[0]) << 8) | std::uint8_t(in_[1])) % 31)
      return std::nullopt;
    pos_ = 2;
    bool last = false;
    // Reaching the limit ends the work as a success with cut text; bad data ends it with no text.
    // `failed_` is not cleared once set, so one Inflater serves one run.
    while (!last && !failed_ && out_.size() < limit_) {
      last = Bits(1);
      const std::uint32_t type = Bits(2);
      if (type == 0) Stored();
      else if (type == 1) Fixed();
      else if (type == 2) Dynamic();
      else failed_ = true;
    }
    if (failed_) return std::nullopt;
    // A block can overshoot before the loop looks again, a stored one by up to 65534 bytes, so the
    // excess is trimmed here.
    if (out_.size() > limit_) out_.resize(limit_);
    return out_;
  }

 private:
  static constexpr int kMaxBits = 15;
  struct Huffman {
    std::uint16_t count[kMaxBits + 1] = {};
    std::uint16_t symbol[288] = {};
  };

  // Takes `n` bits, lowest first, loading a byte only when short. At most 7 bits are therefore
  // left over, and Stored relies on that. Zero bits give 0 without reading, which the tables of
  // extra bits need.
  std::uint32_t Bits(int n) {
    while (bit_count_ < n) {
      if (pos_ >= in_.size()) {
        failed_ = true;
        return 0;
      }
      bit_buffer_ |= std::uint32_t(std::uint8_t(in_[pos_++])) << bit_count_;
      bit_count_ += 8;
    }
    const std::uint32_t value = bit_buffer_ & ((1u << n) - 1);
    bit_buffer_ >>= n;
    bit_count_ -= n;
    return value;
  }

  // Builds a canonical code from its lengths: how many codes there are of each length, and the
  // symbols sorted by length, then by value. `h` must come in zeroed, and no length may exceed
  // kMaxBits.
  static void Build(Huffman& h, const std::uint8_t* lengths, int n) {
    std::uint16_t offsets[kMaxBits + 1] = {};
    for (int i = 0; i < n; ++i) ++h.count[lengths[i]];
    // Length 0 means a symbol is unused, so it must not count as a code.
    h.count[0] = 0;
    for (int len = 1; len < kMaxBits; ++len) offsets[len + 1] = offsets[len] + h.count[len];
    for (int i = 0; i < n; ++i)
      if (lengths[i] != 0) h.symbol[offsets[lengths[i]]++] = std::uint16_t(i);
  }

  // Reads one bit at a time and compares with the first code of each length. With lengths 1, 2 and
  // 2 the codes are 0, 10 and 11; bits 1, 0 miss at length 1, then match at length 2 as the second
  // symbol. Returns -1 for a code no symbol has.
  int Decode(const Huffman& h) {
    int code = 0, first = 0, index = 0;
    for (int len = 1; len <= kMaxBits; ++len) {
      code |= int(Bits(1));
      if (failed_) return -1;
      const int count = h.count[len];
      // `code` does not fall below `first`, so the index is not negative; the test against 288
      // keeps it inside `symbol` when the lengths describe too many codes.
      if (code - count < first) return index + (code - first) < 288 ? h.symbol[index + (code - first)] : -1;
      index += count;
      first = (first + count) << 1;
      code <<= 1;
    }
    return -1;
  }

  void Stored() {
    // A stored block starts on a byte boundary. The bits left over belong to the byte already
    // taken, so clearing them loses padding alone.
    bit_buffer_ = 0;
    bit_count_ = 0;
    if (pos_ + 4 > in_.size()) {
      failed_ = true;
      return;
    }
    const std::size_t length = std::uint8_t(in_[pos_]) | (std::uint8_t(in_[pos_ + 1]) << 8);
    pos_ += 4;
    if (pos_ + length > in_.size()) {
      failed_ = true;
      return;
    }
    out_.append(in_.substr(pos_, length));
    pos_ += length;
  }

  // Decodes symbols up to the end-of-block code: below 256 a byte, above it a length followed by a
  // distance back into the output.
  void Codes(const Huffman& lengths, const Huffman& distances) {
    static constexpr std::uint16_t kLengthBase[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                                    31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static constexpr std::uint8_t kLengthExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                    2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    static constexpr std::uint16_t kDistanceBase[] = {1,    2,    3,    4,    5,    7,     9,     13,    17,  25,
                                                      33,   49,   65,   97,   129,  193,   257,   385,   513, 769,
                                                      1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
    static constexpr std::uint8_t kDistanceExtra[] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                      6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
    // One byte past the limit is let through on purpose: a size above the limit is how the last
    // line tells a full output from bad data.
    while (!failed_ && out_.size() <= limit_) {
      int symbol = Decode(lengths);
      if (symbol < 0) break;
      if (symbol < 256) {
        out_.push_back(char(symbol));
        continue;
      }
      if (symbol == 256) return;
      symbol -= 257;
      // The fixed code also has symbols 286 and 287, which have no length and would index past the
      // tables.
      if (symbol >= 29) break;
      // Symbol 266 becomes index 9: base 13 plus one extra bit, so 13 or 14.
      const std::size_t length = kLengthBase[symbol] + Bits(kLengthExtra[symbol]);
      const int code = Decode(distances);
      if (code < 0 || code >= 30) break;
      const std::size_t distance = kDistanceBase[code] + Bits(kDistanceExtra[code]);
      // A distance may not reach back before the first byte of output.
      if (failed_ || distance > out_.size()) break;
      // Byte by byte, because the copy may overlap what it writes: after "ab", distance 2 and
      // length 5 append "ababa".
      for (std::size_t i = 0; i < length; ++i) out_.push_back(out_[out_.size() - distance]);
    }
    // Each `break` above leaves the size within the limit, so bad data is marked as failed here;
    // the normal end returns before this line.
    if (out_.size() <= limit_) failed_ = true;
  }

  void Fixed() {
    std::uint8_t lengths[288 + 30];
    // The code lengths the format fixes for blocks that carry no table of their own.
    for (int i = 0; i < 288; ++i) lengths[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
    for (int i = 288; i < 288 + 30; ++i) lengths[i] = 5;
    Huffman literal, distance;
    Build(literal, lengths, 288);
    Build(distance, lengths + 288, 30);
    Codes(literal, distance);
  }

  void Dynamic() {
    static constexpr std::uint8_t kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    // The three counts must be read in this order, as each call takes the next bits of the stream.
    const int literals = int(Bits(5)) + 257, distances = int(Bits(5)) + 1, codes = int(Bits(4)) + 4;
    if (failed_ || literals > 286 || distances > 30) {
      failed_ = true;
      return;
    }
    std::uint8_t lengths[320] = {};
    for (int i = 0; i < codes; ++i) lengths[kOrder[i]] = std::uint8_t(Bits(3));
    Huffman code_lengths;
    // Build keeps nothing of `lengths`, so the loop below can write the real lengths over the same
    // array. It fills at least 258 entries, so none of the first 19 remains.
    Build(code_lengths, lengths, 19);
    for (int index = 0; index < literals + distances && !failed_;) {
      const int symbol = Decode(code_lengths);
      if (symbol < 0) {
        failed_ = true;
        return;
      }
      if (symbol < 16) {
        lengths[index++] = std::uint8_t(symbol);
        continue;
      }
      std::uint8_t repeated = 0;
      int times = 0;
      // 16 repeats the previous length 3 to 6 times, 17 writes 3 to 10 zeros and 18 writes 11 to
      // 138. A repeat with nothing before it is an error.
      if (symbol == 16) {
        if (index == 0) {
          failed_ = true;
          return;
        }
        repeated = lengths[index - 1];
        times = 3 + int(Bits(2));
      } else {
        times = symbol == 17 ? 3 + int(Bits(3)) : 11 + int(Bits(7));
      }
      // A run may cross from the literal lengths into the distance lengths, as they form one
      // sequence, but may not pass its end.
      if (index + times > literals + distances) {
        failed_ = true;
        return;
      }
      while (times-- > 0) lengths[index++] = repeated;
    }
    // Symbol 256 ends the block; without a code for it the block could not end properly.
    if (failed_ || lengths[256] == 0) {
      failed_ = true;
      return;
    }
    Huffman literal, distance;
    Build(literal, lengths, literals);
    Build(distance, lengths + literals, distances);
    Codes(literal, distance);
  }

  std::string_view in_;
  std::size_t limit_;
  std::size_t pos_ = 0;
  std::uint32_t bit_buffer_ = 0;
  int bit_count_ = 0;
  bool failed_ = false;
  std::string out_;
};

// Enough bytes for the longest solution shown, in UTF-8.
constexpr std::size_t kMaxSolutionBytes = kMaxSolutionChars * 4;

// Drops a UTF-8 sequence cut off at the end of text cut at kMaxSolutionBytes.
std::string WholeUtf8(std::string text) {
  // Steps back over the continuation bytes at the end, so that `lead - 1` is the last byte that
  // can start a sequence.
  std::size_t lead = text.size();
  while (lead > 0 && text.size() - lead < 4 && (std::uint8_t(text[lead - 1]) & 0xC0) == 0x80) --lead;
  if (lead == 0) return text;
  const std::uint8_t first = std::uint8_t(text[lead - 1]);
  const std::size_t needed = first < 0x80 ? 1 : (first >> 5) == 6 ? 2 : (first >> 4) == 14 ? 3 : 4;
  // "a" followed by E2 82 has 2 of the 3 bytes needed and becomes "a". Left in, the stump would
  // make FromUtf8OrLatin1 read the whole text as Latin-1.
  if (text.size() - (lead - 1) < needed) text.resize(lead - 1);
  return text;
}

std::wstring PngSolution(std::string_view b) {
  std::size_t at = 8;
  while (at + 12 <= b.size()) {
    const std::size_t length = Be32(b, at);
    const std::string_view type = b.substr(at + 4, 4);
    // The loop's condition keeps `b.size() - at - 12` from wrapping. A length past the end stops
    // the search instead of being trimmed.
    if (length > b.size() - at - 12 || type == "IEND") break;
    const std::string_view data = b.substr(at + 8, length);
    const std::size_t nul = data.find('\0');
    // The keyword must match exactly, case included. The first description that can be read wins;
    // one that fails to inflate is passed over for a later chunk.
    if (nul != std::string_view::npos && data.substr(0, nul) == "Description") {
      if (type == "tEXt") return Clean(FromLatin1(data.substr(nul + 1)));
      // zTXt: keyword, compression method 0, zlib stream of Latin-1 text (Qt
      // writes its text so from 40 characters on).
      if (type == "zTXt" && nul + 2 <= data.size() && data[nul + 1] == 0) {
        if (auto text = Inflater(data.substr(nul + 2), kMaxSolutionBytes).Run()) return Clean(FromLatin1(*text));
      }
      // iTXt: keyword, compression flag and method, language tag, translated keyword, UTF-8 text.
      if (type == "iTXt" && nul + 3 <= data.size() && data[nul + 2] == 0) {
        // The byte after the keyword is the flag, the next one the method, and the language tag
        // starts at `nul + 3`.
        const bool compressed = data[nul + 1] == 1;
        const std::size_t language_end = data.find('\0', nul + 3);
        const std::size_t translated_end =
            language_end == std::string_view::npos ? language_end : data.find('\0', language_end + 1);
        if (translated_end != std::string_view::npos) {
          const std::string_view text = data.substr(translated_end + 1);
          if (!compressed) return Clean(FromUtf8OrLatin1(text));
          if (auto inflated = Inflater(text, kMaxSolutionBytes).Run())
            return Clean(FromUtf8OrLatin1(WholeUtf8(*inflated)));
        }
      }
    }
    // Length, type and checksum take 4 bytes each, besides the data.
    at += 12 + length;
  }
  return {};
}

std::wstring JpegSolution(std::string_view b) {
  std::wstring found;
  WalkJpeg(b, [&](std::uint8_t marker, std::string_view segment) {
    if (marker != 0xFE) return true;
    found = Clean(FromUtf8OrLatin1(segment));
    // Goes on past a comment that Clean leaves empty, so the first one with text is used.
    return found.empty();
  });
  return found;
}

}  // namespace

DeclaredPicture ReadDeclaredSize(std::string_view b) {
  if (IsPng(b)) return PngSize(b);
  if (IsJpeg(b)) return JpegSize(b);
  if (b.substr(0, 6) == "GIF87a" || b.substr(0, 6) == "GIF89a") return GifSize(b);
  if (b.substr(0, 2) == "BM") return BmpSize(b);
  // The lengths are spelled out because the literals hold a zero byte, at which a plain conversion
  // would stop.
  if (b.substr(0, 4) == std::string_view("II*\0", 4) || b.substr(0, 4) == std::string_view("MM\0*", 4))
    return TiffSize(b);
  return {};
}

// Empty means no description was found or none could be read; GIF, BMP and TIFF files give that
// too.
std::wstring ReadSolution(std::string_view b) {
  if (IsPng(b)) return PngSolution(b);
  if (IsJpeg(b)) return JpegSolution(b);
  return {};
}

}  // namespace morlavin
