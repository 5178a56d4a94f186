// libFuzzer target: what the player's decode child does with a puzzle's
// bytes -- DecodePuzzle in a working directory that resolves no relative
// name, then the answer it sends, read back as the player reads it. Any input
// must give an image within the screen or a message, never a crash.
#include <QGuiApplication>

#include <cstdint>
#include <cstdlib>

#include "bounds.h"
#include "confinement.h"
#include "loader.h"

using namespace corvella::player;

namespace {
const QSize kScreen(1280, 800);
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static QGuiApplication application(*argc, *argv);  // fonts for SVG text need it
  LeaveFileSystem();  // as the child does: "dalvisk.lim" and friends name nothing
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const LoadedPuzzle puzzle = DecodePuzzle(bytes, kScreen);
  if (puzzle.image.isNull() != puzzle.refusal.has_value()) std::abort();  // exactly one of them
  if (std::size_t(puzzle.solution.size()) > corvella::player::kMaxSolutionChars) std::abort();
  const QByteArray answer = EncodeAnswer(puzzle);
  const corvella::player::DecodeRequest request{std::uint32_t(kScreen.width()), std::uint32_t(kScreen.height()), 0};
  const auto back = ReadPuzzleAnswer(std::string_view(answer.constData(), std::size_t(answer.size())), request);
  if (!back) std::abort();
  if (back->image != puzzle.image || back->refusal != puzzle.refusal || back->solution != puzzle.solution)
    std::abort();
  return 0;
}
