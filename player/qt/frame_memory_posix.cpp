// Frame memory made ready ahead, on Linux: madvise(MADV_POPULATE_WRITE)
// (Linux 5.14 and later; refused before, and the writes do it alone), then
// the ground written over it.
#include "frame_memory.h"

#include <algorithm>
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

#include "bench_marks.h"

namespace corvella::player {

FrameMemory::~FrameMemory() { Wait(); }

void FrameMemory::Wait() {
  if (worker_.joinable()) worker_.join();
}

void FrameMemory::Prepare(void* start, std::size_t bytes, std::uint32_t ground) {
  if (worker_.joinable() || !start || bytes == 0) return;
  worker_ = std::thread([start, bytes, ground] {
    const std::uintptr_t page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(start) & ~(page - 1);
    ::madvise(reinterpret_cast<void*>(first), reinterpret_cast<std::uintptr_t>(start) + bytes - first,
              MADV_POPULATE_WRITE);
    // Even mapped, the first write to each page is what costs on virtual
    // machines, so the frame is written here too, with the window's ground.
    std::fill_n(static_cast<std::uint32_t*>(start), bytes / sizeof(std::uint32_t), ground);
    BenchMark("frame-ready");
  });
}

}  // namespace corvella::player
