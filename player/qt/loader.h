// Decoding a puzzle's bytes with Qt, in the decode child: any file gives
// either an image no larger than the screen needs or a message to show
// instead, and the puzzle's solution when the file carries one. The rules
// (bounds, checks, the solution's text) are the player core's; this only
// decodes, draws vectors and fits.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QSize>
#include <QString>

#include <memory>
#include <optional>
#include <string_view>

#include "decode_protocol.h"
#include "messages.h"

namespace corvella::player {

struct LoadedPuzzle {
  QImage image;                    // null when the file cannot be shown
  std::optional<Message> refusal;  // why, exactly when image is null; the window words it
  QString solution;                // plain text from the file's description; empty when it has none
};

// A message in place of a picture.
LoadedPuzzle Refused(Message why);

// Decodes a whole puzzle file's bytes, told apart by content, into a picture
// that fits within `screen`, with its solution. References the file makes to
// other files resolve against the working directory, which the child has
// made empty.
LoadedPuzzle DecodePuzzle(const QByteArray& bytes, QSize screen);

// The description in an SVG's metadata, as Inkscape writes it, by the core's
// solution rule: empty when there is none.
QString SvgDescription(const QByteArray& svg);

// The same in two steps, so that the work that does not depend on the screen
// (checks, parsing a vector, decoding a GIF or BMP) is done while the window
// starts; a PNG waits for the screen, to be shrunk while it decodes.
class PuzzleDecoder {
 public:
  explicit PuzzleDecoder(const QByteArray& bytes);
  LoadedPuzzle Finish(QSize screen);

 private:
  void OpenReader();
  bool IsVector() const;
  QImage Read();

  QByteArray bytes_;
  QBuffer buffer_;
  QImageReader reader_;
  QByteArray format_;
  QSize declared_;
  bool png_ = false;  // tried first with libspng
  QImage image_;     // decoded early
  QString solution_;  // read early
  std::optional<Message> refused_;  // set once the file is refused
};

// The answer the child writes (the core's protocol): its header and
// solution, or a whole refusal; then a picture's pixels (the image's own
// lines). EncodeAnswer gives both as one array.
QByteArray AnswerLead(const LoadedPuzzle& puzzle);
std::string_view AnswerPixels(const LoadedPuzzle& puzzle);
QByteArray EncodeAnswer(const LoadedPuzzle& puzzle);
// The window's checked reading of an answer; none when it is malformed. With
// an `owner` (the answer's mapping), the picture is drawn from its lines where
// they lie, which must then be aligned, and keeps the owner alive; without, it
// is copied.
std::optional<LoadedPuzzle> ReadPuzzleAnswer(std::string_view bytes, const DecodeRequest& request,
                                             std::shared_ptr<const void> owner = {});

}  // namespace corvella::player
