// Frame memory made ready ahead, on Linux: madvise(MADV_POPULATE_WRITE)
// (Linux 5.14 and later; refused before, and the writes do it alone), then
// one write to every page.
#include "frame_memory.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

#include "bench_marks.h"

FrameMemory::~FrameMemory() { Wait(); }

void FrameMemory::Wait() {
  if (worker_.joinable()) worker_.join();
}

void FrameMemory::Prepare(void* start, std::size_t bytes) {
  if (worker_.joinable() || !start || bytes == 0) return;
  const std::size_t page = std::size_t(::sysconf(_SC_PAGESIZE));
  worker_ = std::thread([start, bytes, page] {
    const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(start) & ~std::uintptr_t(page - 1);
    ::madvise(reinterpret_cast<void*>(first), reinterpret_cast<std::uintptr_t>(start) + bytes - first,
              MADV_POPULATE_WRITE);
    // Even mapped, the first write to each page is what costs on the virtual
    // machines we measure on (5 ms for a full-screen frame), so it is made
    // here too. What is written does not matter: the first paint covers it all.
    auto* bytesAt = static_cast<volatile unsigned char*>(start);
    for (std::size_t at = 0; at < bytes; at += page) bytesAt[at] = 0;
    BenchMark("frame-ready");
  });
}
