// The player's bounds, the same on every system: what a puzzle file may cost
// before it is refused, and how long its reading may take.
#pragma once

#include <cstdint>

namespace corvella::player {

// Files above this size are not read: no puzzle picture needs it.
inline constexpr std::uint64_t kMaxPuzzleBytes = 256ull * 1024 * 1024;
// Raster pictures declaring, or decoding to, more pixels than this are
// refused (256 MiB at 4 bytes a pixel); vectors are drawn at screen size.
inline constexpr std::uint64_t kMaxDecodedPixels = 64ull * 1024 * 1024;
// A longer description is not a solution, whatever it holds.
inline constexpr std::size_t kMaxSolutionChars = 500;
// The longest a description's bytes can be and still hold kMaxSolutionChars
// characters (four bytes each in UTF-8): nothing is read or inflated past it.
inline constexpr std::size_t kMaxSolutionBytes = 4 * kMaxSolutionChars;

// From the decode child's start to its whole answer. Past it the window
// gives up on the picture and ends the child.
inline constexpr int kDecodeDeadlineMs = 4000;
// A Windows child process takes far longer to start than a fork (and longer
// still under Wine): its deadline counts this much more.
inline constexpr int kChildProcessStartMs = 1000;
// The decode child's own bounds: address space (room for the decoder's
// copies beside 256 MiB of pixels) and processor time.
inline constexpr std::uint64_t kChildMemoryBytes = 1024ull * 1024 * 1024;
inline constexpr int kChildCpuSeconds = 3;

}  // namespace corvella::player
