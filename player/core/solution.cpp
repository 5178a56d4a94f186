// Reading a solution from a PNG's text chunks or a JPEG's comment.
#include "solution.h"

#include <zlib.h>

#include "bounds.h"
#include "byte_order.h"
#include "picture_header.h"
#include "utf8.h"

namespace corvella::player {
namespace {

// Decodes `raw` into code points; false when it is not valid in its encoding.
bool Decode(std::string_view raw, TextEncoding encoding, std::u32string& out) {
  if (encoding == TextEncoding::kUtf8) return DecodeUtf8(raw, out);
  for (char c : raw) out.push_back(std::uint8_t(c));
  return true;
}

// A zlib stream inflated to at most kMaxSolutionBytes + 1 bytes: enough to
// tell a description that is too long, never the gigabyte a small hostile
// chunk can hold. None when the stream is damaged.
std::optional<std::string> Inflate(std::string_view in) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return std::nullopt;
  std::string out(kMaxSolutionBytes + 1, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  stream.avail_in = uInt(std::min<std::size_t>(in.size(), 0xFFFFFFFFu));
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = uInt(out.size());
  const int result = inflate(&stream, Z_FINISH);
  const std::size_t produced = out.size() - stream.avail_out;
  inflateEnd(&stream);
  // A full buffer is too long a text, whether or not the stream ended there.
  if (result != Z_STREAM_END && produced < out.size()) return std::nullopt;
  out.resize(produced);
  return out;
}

std::optional<std::string> PngSolution(std::string_view b) {
  std::size_t at = 8;
  while (b.size() - at >= 12) {
    const std::size_t length = Be32(b, at);
    const std::string_view type = b.substr(at + 4, 4);
    if (length > b.size() - at - 12 || type == "IEND") break;
    const std::string_view data = b.substr(at + 8, length);
    at += 12 + length;
    const std::size_t nul = data.find('\0');
    if (nul == std::string_view::npos || data.substr(0, nul) != "Description") continue;
    const std::string_view rest = data.substr(nul + 1);
    if (type == "tEXt") return SolutionText(rest, TextEncoding::kLatin1);
    if (type == "zTXt") {
      // Compression method 0, then a zlib stream.
      if (rest.empty() || rest[0] != 0) return std::nullopt;
      const auto text = Inflate(rest.substr(1));
      return text ? SolutionText(*text, TextEncoding::kLatin1) : std::nullopt;
    }
    if (type == "iTXt") {
      // Compression flag and method, language tag, translated keyword, text.
      if (rest.size() < 2 || rest[1] != 0) return std::nullopt;
      const std::size_t language_end = rest.find('\0', 2);
      if (language_end == std::string_view::npos) return std::nullopt;
      const std::size_t translated_end = rest.find('\0', language_end + 1);
      if (translated_end == std::string_view::npos) return std::nullopt;
      const std::string_view text = rest.substr(translated_end + 1);
      if (rest[0] == 0) return SolutionText(text, TextEncoding::kUtf8);
      const auto inflated = Inflate(text);
      return inflated ? SolutionText(*inflated, TextEncoding::kUtf8) : std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> SolutionText(std::string_view raw, TextEncoding encoding) {
  if (raw.size() > kMaxSolutionBytes) return std::nullopt;
  std::u32string text;
  if (!Decode(raw, encoding, text)) return std::nullopt;
  std::u32string clean;
  for (char32_t c : text) {
    if (c == U'\r') continue;
    clean.push_back(c == U'\n' ? c : (c < 0x20 || (c >= 0x7F && c < 0xA0)) ? U' ' : c);
  }
  const auto first = clean.find_first_not_of(U" \n");
  if (first == std::u32string::npos) return std::nullopt;
  clean = clean.substr(first, clean.find_last_not_of(U" \n") - first + 1);
  if (clean.size() > kMaxSolutionChars) return std::nullopt;
  return EncodeUtf8(clean);
}

bool IsValidUtf8(std::string_view text) {
  std::u32string decoded;
  return Decode(text, TextEncoding::kUtf8, decoded);
}

std::optional<std::string> ReadSolution(std::string_view bytes) {
  switch (Sniff(bytes)) {
    case Format::kPng: return PngSolution(bytes);
    case Format::kJpeg: {
      const JpegWalk walk = WalkJpeg(bytes);
      if (!walk.comment) return std::nullopt;
      return SolutionText(*walk.comment, TextEncoding::kUtf8);
    }
    default: return std::nullopt;
  }
}

}  // namespace corvella::player
