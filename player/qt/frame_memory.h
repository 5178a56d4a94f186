// The memory the window's frames are drawn in, made ready on another thread
// while the window is being shown. A first touch of a fresh page costs a
// fault per 4 KiB, dear on virtual machines (docs/benchmarks.md); done
// ahead, it costs the window nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <thread>

namespace corvella::player {

class FrameMemory {
 public:
  FrameMemory() = default;
  FrameMemory(const FrameMemory&) = delete;
  FrameMemory& operator=(const FrameMemory&) = delete;
  ~FrameMemory();

  // Starts making [start, start + bytes), packed 32-bit pixels, present and
  // filled with `ground`. Nothing may read or draw it, and it must not be
  // let go, before Wait returns.
  void Prepare(void* start, std::size_t bytes, std::uint32_t ground);
  // Returns once the memory is ready (at once if none was being prepared).
  void Wait();

 private:
  std::thread worker_;
};

}  // namespace corvella::player
