// The decode child's job.
#include "decode_job.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <memory>
#include <sys/mman.h>
#include <unistd.h>

#include "bench_marks.h"
#include "loader.h"
#include "picture_header.h"
#include "puzzle_file.h"
#include "state_report.h"

namespace corvella::player {

namespace {

// The first touch of each fresh page traps, and where that is dear (a virtual
// machine: docs/benchmarks.md) it can cost more than decoding. A raster's few
// big blocks (the decoded picture, its fitted copy) therefore come from a
// stretch of heap given huge pages: one fault per 2 MiB instead of per 4 KiB.
// Not for vectors: one may hold hundreds of embedded pictures, and blocks
// kept in the heap instead of returned would double its peak memory.
void HeapInHugePages() {
  constexpr std::size_t kStretch = std::size_t(30) << 20, kHuge = std::size_t(2) << 20;
  ::mallopt(M_MMAP_THRESHOLD, 32 << 20);  // big blocks from the heap, not mappings of their own
  ::mallopt(M_TRIM_THRESHOLD, INT_MAX);   // and the heap kept when they are freed
  char* stretch = static_cast<char*>(std::malloc(kStretch));
  if (!stretch) return;
  const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(stretch);
  const std::uintptr_t first = (start + kHuge - 1) & ~(kHuge - 1), last = (start + kStretch) & ~(kHuge - 1);
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
  std::free(stretch);
}

}  // namespace

void RunDecodeJob(const ChildEnds& ends) {
  BenchMark("child-start");
  std::string bytes;
  const bool read = ReadWholeFile(ends.puzzle, &bytes);
  ::close(ends.puzzle);
  if (!read) ::_exit(2);
  Confine();

  // Its own toolkit, with no window system. Vectors may hold text, which
  // needs fonts and so the GUI part; rasters decode without it, sooner.
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::unsetenv("QT_QPA_PLATFORMTHEME");
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  ::unsetenv("SESSION_MANAGER");
  static int argc = 1;
  static char name[] = "morlavin-decode";
  static char* argv[] = {name, nullptr};
  const bool raster = Sniff(bytes) != Format::kUnknown;
  if (raster) HeapInHugePages();
  std::unique_ptr<QCoreApplication> application(raster ? new QCoreApplication(argc, argv)
                                                       : new QGuiApplication(argc, argv));
  // Setting up fonts costs more than drawing a puzzle: for a vector that
  // names text it is done now, while the player's window starts. The bundled
  // puzzles hold none (their letters are outlines), and leaving it out frees
  // the cores for the window's own start; text a vector holds all the same
  // (through an entity, say) still finds its fonts, only later.
  if (!raster && bytes.find("text") != std::string::npos) {
    QImage warm(8, 8, QImage::Format_ARGB32_Premultiplied);
    QPainter(&warm).drawText(0, 8, QStringLiteral("R"));
  }
  BenchMark("child-toolkit");
  DenyProgramsAndSockets();

  // Test hook: a decoder that crashes or never returns, which only this child may suffer.
  const char* fault = std::getenv(kDecoderFaultVariable);
  switch (ParseDecoderFault(fault ? fault : "")) {
    case DecoderFault::kCrash: std::raise(SIGSEGV); break;
    case DecoderFault::kHang: for (;;) ::pause();
    default: break;
  }

  PuzzleDecoder decoder(QByteArray::fromStdString(bytes));
  bytes = std::string();
  BenchMark("child-parsed");
  const std::optional<DecodeRequest> request = ReceiveRequest(ends);
  if (!request) ::_exit(0);  // the player gave up
  BenchMark("child-size");
  const LoadedPuzzle puzzle = decoder.Finish(QSize(int(request->box_width), int(request->box_height)));
  BenchMark("child-finished");
  // The picture goes through shared memory, in one pass from the image's own
  // lines to where the window draws them from: a pipe would take it 64 KiB
  // at a time, a wake-up of the window for each, and a copy on each side.
  const QByteArray lead = AnswerLead(puzzle);
  if (!WriteAnswerFile(ends.answer, std::string_view(lead.constData(), std::size_t(lead.size())),
                       AnswerPixels(puzzle)))
    ::_exit(3);
  BenchMark("child-written");
  ::_exit(WriteAll(ends.done, "\1", 1) ? 0 : 3);
}

}  // namespace corvella::player
