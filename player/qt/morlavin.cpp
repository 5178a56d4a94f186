// The puzzle player: shows the working file beside it, maximized. The file is
// decoded in a limited child process forked before the toolkit starts, while
// the window shows at once and stays responsive.
#include <QApplication>
#include <QScreen>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <sys/mman.h>

#include "DecodeClient.h"
#include "bench_marks.h"
#include "PlayerWindow.h"
#include "decode_job.h"
#include "layout.h"
#include "puzzle_file.h"
#include "state_report.h"

namespace {

// The first touch of each fresh page traps, and where that is dear (a virtual
// machine: 15 to 25 us a page measured, some 50 ms of faults for decoding and
// fitting one 1600 x 1200 picture) it costs more than decoding. Both
// processes' big blocks (the decoded picture, its fitted copy, the toolkit's
// own start) therefore come from a stretch of heap given huge pages: one
// fault per 2 MiB instead of per 4 KiB. Made before the fork, the child has
// it too.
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

int main(int argc, char* argv[]) {
  (void)argc;
  BenchMark("main");
  HeapInHugePages();
  const std::string working = corvella::WorkingFile(corvella::BaseDirectory()).string();
  PuzzleFile file = OpenPuzzle(working);
  DecodeChild child;
  const char* fault = std::getenv(morlavin::kDecoderFaultVariable);
  const bool noStart = morlavin::ParseDecoderFault(fault ? fault : "") == morlavin::DecoderFault::kNoStart;
  if (file.fd >= 0) {
    if (!noStart) child = StartDecodeChild(file.fd, RunDecodeJob);
    CloseFile(file.fd);
  }
  BenchMark("forked");

  // Arguments are ignored: the toolkit gets the program's name only.
  static int toolkitArgc = 1;
  static char* toolkitArgv[] = {argv[0], nullptr};
  QApplication application(toolkitArgc, toolkitArgv);
  BenchMark("toolkit");
  QScreen* screen = QGuiApplication::primaryScreen();
  const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;

  // The child gets the screen's size as soon as it is known: it fits the
  // picture while the window is made.
  DecodeClient decoder(child, available.size() * ratio);
  if (file.message.empty()) decoder.Start();
  // Closing while the child decodes ends it at once.
  QObject::connect(&application, &QCoreApplication::aboutToQuit, &decoder, &DecodeClient::Stop);

  PlayerWindow window;
  QObject::connect(&decoder, &DecodeClient::Finished, &window, &PlayerWindow::ShowPuzzle);
  if (!file.message.empty()) window.ShowPuzzle(Refused(file.message));
  // Without a window manager a maximize request does nothing: fill the screen ourselves.
  window.setGeometry(available);
  window.showMaximized();
  BenchMark("shown");
  return application.exec();
}
