// What the decode child sends back to the player, through a memory file: a
// small header the player checks, then the text (the solution, or the message
// saying why the file cannot be shown), then the picture's pixels.
#pragma once

#include <QByteArray>
#include <QSize>

#include "loader.h"

// Everything the child writes for `puzzle`.
QByteArray EncodeAnswer(const LoadedPuzzle& puzzle);

// Reads an answer as it arrives. A picture larger than `screen`, a header
// that does not add up, a format the window does not draw, or bytes after the
// end make the answer malformed.
class AnswerReader {
 public:
  enum class State { kNeedMore, kDone, kMalformed };
  explicit AnswerReader(QSize screen) : screen_(screen) {}
  State Feed(const char* data, qsizetype size);
  // At the end of the stream: kDone only when a whole answer came.
  State Finish();
  LoadedPuzzle Take() { return std::move(puzzle_); }

 private:
  State Parse();
  QSize screen_;
  QByteArray buffer_;
  State state_ = State::kNeedMore;
  qsizetype expected_ = -1;  // whole answer's length once the header is read
  LoadedPuzzle puzzle_;
};
