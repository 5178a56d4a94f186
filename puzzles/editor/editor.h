// The editor's checks on the rebus collection, the difficulty measured from a
// puzzle's properties, and the search for first readings that the candidate
// generator offers. One set of rules serves the collection's test and the
// generator, so a suggestion never fails the test it will meet.
#pragma once

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "collection.h"

class Hunspell;

namespace editor {

using collection::Difficulty;
using collection::Group;
using collection::Puzzle;

// The thresholds the rules apply; docs/puzzles.md explains them.
inline constexpr int kMaxGraphemesInARow = 3;
inline constexpr int kMaxPuzzlesPerKey = 8;
inline constexpr double kMinZipf = 2.5;  // each answer word of four letters or more

// A row of the pictogram manifest (puzzles/pictograms/manifest.tsv).
struct Key {
  QString word;    // "stella": pictograms/stella.svg
  QString source;  // "openmoji:2B50", "drawn", or "plural:pera" for several of another key
  QString author;
  QString cldr;    // the emoji's Italian CLDR short name; "-" for a drawing of our own
  QStringList also;  // other names a solver might give the picture
  QString note;    // why the word holds where the CLDR name is another
};
using Manifest = std::map<QString, Key>;
Manifest ReadManifest(const QString& path);  // throws collection::Error

// The Italian words the rules know.
class Lexicon {
 public:
  // From Debian's witalian and hunspell-it, the frequency list and the
  // editor's allow- and deny-lists in `editorDir`. Throws collection::Error
  // naming a list that is missing.
  explicit Lexicon(const QString& editorDir);
  ~Lexicon();
  Lexicon(Lexicon&&) noexcept;

  // Lower case words; "known" is in a dictionary or on the allow-list.
  bool Known(const QString& word) const;
  double Zipf(const QString& word) const;  // 0 when the list does not hold it
  bool Denied(const QString& word) const;
  // Words of the frequency list at or above `zipf`, most common first.
  QStringList CommonWords(double zipf) const;

 private:
  std::set<QString> witalian_, allowed_, denied_;
  std::vector<std::pair<QString, double>> byFrequency_;
  std::map<QString, double> zipf_;
  std::unique_ptr<Hunspell> hunspell_;
};

// A reason a rule gives against a puzzle.
struct Finding {
  int number = 0;  // the puzzle's number
  QString rule;    // the rule's name
  QString why;
};

struct Context {
  const Lexicon& lexicon;
  const Manifest& manifest;
};

// The rules, in the order they are reported. A per-puzzle rule also filters
// the generator's candidates; a collection rule looks at all rows together.
struct Rule {
  const char* name;
  const char* says;  // what it asks of a puzzle, for the test's report
  bool perPuzzle;
};
const std::vector<Rule>& Rules();

// Everything the rules find over `puzzles`.
std::vector<Finding> Check(const std::vector<Puzzle>& puzzles, const Context& context);
// Only the per-puzzle rules, for one puzzle.
std::vector<Finding> CheckOne(const Puzzle& puzzle, const Context& context);

// The keys a word break of the answer splits (cesure), and the keys read.
int Cesure(const Puzzle& puzzle);
int KeyCount(const Puzzle& puzzle);

// How hard a puzzle is, from what can be measured: words in the answer, keys
// split across its word breaks (cesure), how common its words are, how many
// keys and grapheme groups. docs/puzzles.md gives the weights and the bounds.
double DifficultyScore(const Puzzle& puzzle, const Lexicon& lexicon);
Difficulty MeasuredDifficulty(const Puzzle& puzzle, const Lexicon& lexicon);

// First readings of `answer` (capitals, words separated by blanks) with the
// manifest's keys, as puzzles numbered 0 whose difficulty is measured; only
// those passing every per-puzzle rule. At most `limit`, best first.
std::vector<Puzzle> Readings(const QString& answer, const Context& context, int limit);
// The rank the generator orders candidates by: higher is better.
double Appeal(const Puzzle& puzzle, const Lexicon& lexicon);

}  // namespace editor
