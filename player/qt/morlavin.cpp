// The puzzle player: shows the working file beside it, maximized. The file is
// decoded in a limited child process forked before the toolkit starts, while
// the window shows at once and stays responsive.
#include <QApplication>
#include <QScreen>

#include <csignal>
#include <cstdlib>
#include <optional>
#include <thread>

#include "DecodeClient.h"
#include "bench_marks.h"
#include "PlayerWindow.h"
#include "decode_job.h"
#include "display_size.h"
#include "install_layout.h"
#include "puzzle_file.h"
#include "puzzle_key.h"
#include "record.h"
#include "record_files.h"
#include "state_report.h"

using namespace corvella::player;

namespace {

// The picture fitted within `box`; the window lays it over its own ground.
DecodeRequest Request(QSize box) {
  return DecodeRequest{std::uint32_t(qBound(1, box.width(), int(kMaxBoxSide))),
                       std::uint32_t(qBound(1, box.height(), int(kMaxBoxSide))), kBackground.Pixel()};
}

}  // namespace

int main(int argc, char* argv[]) {
  (void)argc;
  BenchMark("main");
  // A write to a pipe whose reader died (the decode child's) fails with
  // EPIPE rather than ending the player; set once, before any thread.
  ::signal(SIGPIPE, SIG_IGN);
  const std::string working = corvella::WorkingFile(corvella::BaseDirectory()).string();
  PuzzleFile file = OpenPuzzle(working);
  DecodeChild child;
  const char* fault = std::getenv(kDecoderFaultVariable);
  const bool noStart = ParseDecoderFault(fault ? fault : "") == DecoderFault::kNoStart;
  std::shared_future<std::string> key;
  if (file.fd >= 0) {
    if (!noStart) child = StartDecodeChild(file.fd, RunDecodeJob);
    key = HashPuzzle(file.fd);
    CloseFile(file.fd);
  }
  BenchMark("forked");
  // The child gets the screen's size as soon as it is known, asked of the
  // display server on a thread while the toolkit starts: a vector is drawn at
  // that size, so the child would otherwise wait for the toolkit.
  std::optional<QSize> early;
  std::thread asking;
  if (child.pid > 0) {
    // Read here: the toolkit changes the environment while it starts.
    const char* display = std::getenv("DISPLAY");
    asking = std::thread([&early, &child, display] {
      early = EarlyWorkArea(display);
      if (early && !SendRequest(child, Request(*early))) early.reset();
      if (early) BenchMark("early-size");
    });
  }

  // Arguments are ignored: the toolkit gets the program's name only.
  static int toolkitArgc = 1;
  static char* toolkitArgv[] = {argv[0], nullptr};
  QApplication application(toolkitArgc, toolkitArgv);
  BenchMark("toolkit");
  QScreen* screen = QGuiApplication::primaryScreen();
  const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
  if (asking.joinable()) asking.join();

  // Where the early size differs from the toolkit's (several monitors), the
  // window scales the picture as it draws it.
  const QSize fit = early.value_or(available.size() * ratio);
  DecodeClient decoder(child, Request(fit), early.has_value());
  if (!file.refusal) decoder.Start();
  // Closing while the child decodes ends it at once.
  QObject::connect(&application, &QCoreApplication::aboutToQuit, &decoder, &DecodeClient::Stop);

  PlayerWindow window;
  window.SetWorkingFile(working);
  // The record of solved puzzles is this process's alone, never the child's.
  SolvedRecord record(record_files::DataFolder(), SolvedRecord::LocalDate, RecordFaultFromEnvironment());
  window.KeepRecord(&record, [key] { return key.valid() ? key.get() : std::string(); });
  QObject::connect(&decoder, &DecodeClient::Finished, &window, &PlayerWindow::ShowPuzzle);
  if (file.refusal) window.ShowPuzzle(Refused(*file.refusal));
  // Without a window manager a maximize request does nothing: fill the screen ourselves.
  window.setGeometry(available);
  window.showMaximized();
  BenchMark("shown");
  return application.exec();
}
