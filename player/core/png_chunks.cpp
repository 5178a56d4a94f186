// Copying a PNG's chunks, verbatim, without those no pixel depends on.
#include "png_chunks.h"

#include <zlib.h>

#include <algorithm>
#include <array>

#include "byte_order.h"

namespace corvella::player {
namespace {

bool Critical(std::string_view type) { return type[0] >= 'A' && type[0] <= 'Z'; }

// Whether an iCCP chunk's profile inflates, whole, to no more than
// kMaxColourProfileBytes. The output goes to a small buffer reused over and
// over: only its count matters.
bool ProfileWithinBound(std::string_view data) {
  const std::size_t name_end = data.find('\0');
  if (name_end == std::string_view::npos || name_end + 2 > data.size() || data[name_end + 1] != 0) return false;
  const std::string_view packed = data.substr(name_end + 2);
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return false;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  stream.avail_in = uInt(packed.size());
  std::array<Bytef, 16384> sink;
  std::size_t produced = 0;
  int result = Z_OK;
  while (result == Z_OK && produced <= kMaxColourProfileBytes) {
    stream.next_out = sink.data();
    stream.avail_out = uInt(sink.size());
    result = inflate(&stream, Z_NO_FLUSH);
    produced += sink.size() - stream.avail_out;
    if (result == Z_BUF_ERROR && stream.avail_in == 0) break;  // cut off
  }
  inflateEnd(&stream);
  return result == Z_STREAM_END && produced <= kMaxColourProfileBytes;
}

bool ChangesPixels(std::string_view type, std::string_view data) {
  if (Critical(type)) return true;
  constexpr std::array<std::string_view, 5> kept = {"tRNS", "gAMA", "cHRM", "sRGB", "cICP"};
  if (std::find(kept.begin(), kept.end(), type) != kept.end()) return true;
  return type == "iCCP" && ProfileWithinBound(data);
}

}  // namespace

std::optional<std::string> PixelChunksOnly(std::string_view png) {
  std::string out(png.substr(0, std::min<std::size_t>(8, png.size())));
  std::size_t at = 8;
  while (at < png.size()) {
    if (png.size() - at < 12 || Be32(png, at) > png.size() - at - 12) return std::nullopt;
    const std::size_t length = Be32(png, at);
    const std::string_view type = png.substr(at + 4, 4);
    const std::string_view chunk = png.substr(at, 12 + length);
    if (ChangesPixels(type, chunk.substr(8, length))) out += chunk;
    if (type == "IEND") break;
    at += 12 + length;
  }
  return out;
}

}  // namespace corvella::player
