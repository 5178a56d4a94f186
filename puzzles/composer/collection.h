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

// One group of a first reading: a key (the thing drawn) with the graphemes
// written on it, read before or after its name ("F arco", "rada MA"); or
// graphemes standing alone, with no key.
struct Group {
  QString before;  // graphemes read before the key, capitals: "F"
  QString key;     // the key, lower case, drawn from pictograms/<key>.svg; empty for graphemes alone
  QString after;   // graphemes read after the key

  QString Text() const;     // "F arco", as the conventional notation writes it
  QString Letters() const;  // "FARCO"
};

enum class Difficulty { kEasy, kMedium, kHard };
// "facile", "medio", "difficile": the table's words, lower case.
QString DifficultyWord(Difficulty difficulty);

struct Puzzle {
  int number = 0;
  std::vector<Group> reading;  // the first reading, group by group
  QString answer;              // capitals, words separated by one blank: "FAR COMPERE"
  Difficulty difficulty = Difficulty::kEasy;

  QString Reading() const;      // "F arco, M pere"
  QString Letters() const;      // the reading's letters run together: "FARCOMPERE"
  QStringList Words() const;    // the answer's words
  QString Diagram() const;      // the answer's word lengths: "(3 7)"
  QString Description() const;  // "F arco, M pere = FAR COMPERE", written into the file's metadata
  QString Hint() const;         // the page's line under the pictures: "Diagramma (3 7): frase di 2 parole"
  QString FileName() const;     // "morlavin_0013.lim"
};

// The licence the composed puzzles carry in their metadata.
extern const char* const kLicence;
extern const char* const kLicenceUrl;

// Reads one row's reading: groups separated by ","; in a group, graphemes in
// capitals and at most one key in lower case, separated by blanks. Throws
// Error saying what is wrong.
std::vector<Group> ParseReading(const QString& text);

// Reads the table: one puzzle a line, "NNNN<TAB>reading<TAB>ANSWER<TAB>difficulty";
// blank lines and lines starting with # are skipped. Throws Error naming the
// line when a row is malformed, a number repeats, or the description would
// pass the 500 characters a player shows: what composing needs. Whether the
// rows make good rebuses is the editor's to check.
std::vector<Puzzle> ReadTable(const QString& path);
// The same, from the table's text; `name` is what messages call it.
std::vector<Puzzle> ParseTable(const QString& text, const QString& name);

// Draws puzzles. Needs a QGuiApplication (the offscreen platform will do).
class Composer {
 public:
  // fontDirs: folders searched, in order, for LiberationSans-Regular.ttf and -Bold.ttf.
  Composer(QString pictogramDir, const QStringList& fontDirs);

  // The puzzle as SVG: frame, title, difficulty, keys with their graphemes,
  // diagram, all text as outlines; the description and the licence in
  // metadata/RDF.
  QByteArray Svg(const Puzzle& puzzle) const;
  // That SVG rendered to fit within size, aspect kept, with Description and
  // Copyright texts.
  QImage Png(const Puzzle& puzzle, QSize size) const;

  static QStringList DefaultFontDirs();

  // The page is kPageWidth x kPageHeight units.
  static constexpr int kPageWidth = 960;
  static constexpr int kPageHeight = 600;
  // The height of the smallest capital letter on the puzzle's page, in page
  // units: what legibility on a small screen depends on.
  double SmallestCapHeight(const Puzzle& puzzle) const;

 private:
  QString Pictogram(const QString& name) const;

  QString pictogramDir_;
  QString regularFamily_;
  QString boldFamily_;
};

}  // namespace collection
