// libFuzzer target: the player's loader on arbitrary bytes must return an
// image or a message, never crash, never decode beyond its bounds.
#include <QBuffer>
#include <QGuiApplication>

#include <cstdint>
#include <cstdlib>

#include "loader.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static QGuiApplication application(*argc, *argv);  // fonts for SVG text need it
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  LoadedPuzzle puzzle = LoadPuzzle(buffer, QSize(1280, 800));
  if (puzzle.image.isNull() == puzzle.message.isEmpty()) std::abort();  // exactly one of them
  if (!puzzle.image.isNull() && qint64(puzzle.image.width()) * puzzle.image.height() > kMaxDecodedPixels)
    std::abort();
  return 0;
}
