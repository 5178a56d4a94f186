// What of a PNG a system decoder is given. A decoder that reads and inflates
// every chunk whole (Windows' own does) can be made to allocate a gigabyte by
// a text chunk of a few hundred kilobytes; only the chunks that make the
// pixels are handed to it, so no such chunk ever reaches it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace corvella::player {

// The largest colour profile (iCCP, inflated) handed to a decoder. Display
// and camera profiles are a few kilobytes; a profile past this is dropped and
// the picture is drawn as sRGB.
inline constexpr std::size_t kMaxColourProfileBytes = 1024 * 1024;

// `png` with only the chunks that make or change its pixels, in their order:
// the critical ones (IHDR, PLTE, IDAT, IEND and any unknown critical chunk,
// which a decoder must refuse), transparency, gamma, chromaticities, sRGB,
// cICP and a colour profile that inflates within kMaxColourProfileBytes.
// Nothing after IEND is kept. None when a chunk runs past the end of the
// bytes: the file is cut off, or lies about a chunk's length to make a
// decoder allocate it, and is no picture (as libpng, on Linux, finds too).
// `png` must start with the PNG signature.
std::optional<std::string> PixelChunksOnly(std::string_view png);

}  // namespace corvella::player
