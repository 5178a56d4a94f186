// Reading a puzzle picture for the player, safely: any file gives either an
// image no larger than the screen needs or a message to show instead, and the
// puzzle's solution when the file carries one.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QSize>
#include <QString>

struct LoadedPuzzle {
  QImage image;      // null when the file cannot be shown
  QString message;   // why, in Italian, when image is null
  QString solution;  // plain text from the file's description; empty when it has none
};

// Files above this size are not read: no puzzle picture needs it.
constexpr qint64 kMaxPuzzleBytes = 256LL * 1024 * 1024;
// Raster pictures declaring (or decoding to) more pixels than this are refused
// (about 256 MiB at 4 bytes a pixel); vectors are drawn at screen size.
constexpr qint64 kMaxDecodedPixels = 64LL * 1024 * 1024;
// A longer description is not a solution, whatever it holds.
constexpr int kMaxSolutionChars = 500;

// Loads the picture in the file at `path` in this process: the file checks of
// OpenPuzzle (sandbox.h), then DecodePuzzle.
LoadedPuzzle LoadPuzzle(const QString& path, QSize screen);

// Decodes a whole puzzle file's bytes, told apart by content, into a picture
// that fits within `screen`, with its solution. The decode child runs this;
// references the file makes to other files resolve against the working
// directory, which the child has made empty.
LoadedPuzzle DecodePuzzle(const QByteArray& bytes, QSize screen);

// The messages the player shows, shared by the window and the decode child.
QString MessageNotAPicture();
QString MessageTooLarge();
QString MessageEmpty();

// The description texts the solution comes from, each validated (UTF-8, at
// most kMaxSolutionChars): empty when there is none.
QString SvgDescription(const QByteArray& svg);

struct JpegSegments {
  bool complete = false;  // the segments run on to an end-of-image marker
  QByteArray comment;     // the first COM segment's bytes
};
// Walks a JPEG's segments and entropy-coded data to the end-of-image marker.
JpegSegments WalkJpeg(const QByteArray& jpeg);

// The same in two steps, so that the work that does not depend on the screen
// (checks, parsing a vector, decoding a PNG) is done while the window starts.
class PuzzleDecoder {
 public:
  explicit PuzzleDecoder(const QByteArray& bytes);
  LoadedPuzzle Finish(QSize screen);

 private:
  bool IsVector() const;
  QImage Read();

  QByteArray bytes_;
  QBuffer buffer_;
  QImageReader reader_;
  QByteArray format_;
  QSize declared_;
  JpegSegments jpeg_;
  QImage image_;     // decoded early
  QString refused_;  // the message, once the file is refused
};

// `utf8` as a solution: valid UTF-8, not blank, at most kMaxSolutionChars.
QString SolutionText(const QByteArray& utf8);
