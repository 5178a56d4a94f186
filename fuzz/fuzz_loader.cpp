// libFuzzer target: what the player's decode child does with a puzzle's
// bytes -- DecodePuzzle in a working directory that resolves no relative
// name, then the answer it sends, read back as the player reads it. Any input
// must give an image within the screen or a message, never a crash.
#include <QGuiApplication>

#include <cstdint>
#include <cstdlib>

#include "answer.h"
#include "loader.h"
#include "sandbox.h"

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
  if (puzzle.image.isNull() == puzzle.message.isEmpty()) std::abort();  // exactly one of them
  if (puzzle.solution.size() > kMaxSolutionChars) std::abort();
  const QByteArray answer = EncodeAnswer(puzzle);
  AnswerReader reader(kScreen);
  if (reader.Feed(answer.constData(), answer.size()) != AnswerReader::State::kDone) std::abort();
  const LoadedPuzzle back = reader.Take();
  if (back.image != puzzle.image || back.message != puzzle.message || back.solution != puzzle.solution)
    std::abort();
  return 0;
}
