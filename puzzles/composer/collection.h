// The rebus collection as data: reading the table, and composing each puzzle
// from it as an SVG picture (text as outlines) or a PNG picture.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <stdexcept>
#include <vector>

namespace collection {

// A broken table, a missing pictogram or font, a file that cannot be written.
struct Error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// One part of a reading: a picture named by a pictogram, or letters shown as they stand.
struct Part {
  QString text;  // as read aloud: "NAVE", "TTA"
  bool picture = false;
};

struct Puzzle {
  int number = 0;
  std::vector<Part> reading;
  QString solution;

  QString Reading() const;      // "NAVE + TTA"
  QString Description() const;  // "NAVE + TTA = NAVETTA", written into the file's metadata
  QString Hint() const;         // "Soluzione: una parola di 7 lettere"
  QString FileName() const;     // "morlavin_0013.lim"
};

// Reads the table: one puzzle a line, "NNNN<TAB>reading<TAB>SOLUTION"; blank
// lines and lines starting with # are skipped. In a reading, parts are separated
// by " + "; a part in square brackets, [NAVE], is the picture pictograms/nave.svg,
// any other part is letters. Throws Error naming the line when a row is malformed,
// a number or a solution repeats, the reading's parts do not spell the solution,
// or the description would pass the 500 characters a player shows.
std::vector<Puzzle> ReadTable(const QString& path);

// Draws puzzles. Needs a QGuiApplication (the offscreen platform will do).
class Composer {
 public:
  // fontDirs: folders searched, in order, for LiberationSans-Regular.ttf and -Bold.ttf.
  Composer(QString pictogramDir, const QStringList& fontDirs);

  // The puzzle as SVG: frame, title, pictures and letters, hint, all text as
  // outlines, and the description in metadata/RDF/dc:description.
  QByteArray Svg(const Puzzle& puzzle) const;
  // That SVG rendered to fit within size, aspect kept, with a Description text.
  QImage Png(const Puzzle& puzzle, QSize size) const;

  static QStringList DefaultFontDirs();

 private:
  QString Pictogram(const QString& name) const;

  QString pictogramDir_;
  QString regularFamily_;
  QString boldFamily_;
};

}  // namespace collection
