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
inline constexpr int kMaxPuzzlesPerKey = 6;
// The same key (one or several of it) with the same graphemes beside it.
inline constexpr int kMaxFormulaUses = 2;
// Answers that use the same word of five letters or more.
inline constexpr int kMaxAnswersPerWord = 2;
// Of the whole collection: rows read across a word break or from two keys or
// more, at least; rows of one key and one letter, at most.
inline constexpr double kLeastRedividedShare = 0.5;
inline constexpr double kMostKeyAndLetterShare = 0.03;
inline constexpr double kMinZipf = 2.5;  // each answer word of four letters or more

// A row of the pictogram manifest (puzzles/pictograms/manifest.tsv).
struct Key {
  QString word;    // "stella": pictograms/stella.svg
  QString source;  // "openmoji:2B50", "drawn", or "plural:pera" for several of another key
  QString author;
  QString cldr;    // the emoji's Italian CLDR short name; "-" for a drawing of our own
  QStringList also;  // other names a solver might give the picture
  QString note;    // why the word holds where the CLDR name is another
  QStringList blind;  // the names readers gave the picture, unlabelled among others; empty if never read
  QString read;       // the date of that reading

  // Every reader named the picture with the key's word first (accents aside).
  bool NamedFirst() const;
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

  // The editor's judgements, kept as data beside the lists (families.tsv,
  // phrases.tsv, cuts.tsv, usual-forms.tsv):
  // words sharing a key's root or spelling (homographs included), and words
  // naming what its picture shows or does. An entry "stem*" stands for every
  // word starting so, a plain entry for the word and its other endings.
  struct Family {
    QStringList root, meaning;
  };
  const Family* FamilyOf(const QString& key) const;
  // Why an answer of several words is a set phrase; empty when it is none.
  QString SetPhrase(const QString& answer) const;
  // Why the editor cut an answer; empty when it stands.
  QString Cut(const QString& answer) const;
  // A word that looks like a rare verb form or one with a pronoun attached
  // but is a usual word (RICHIAMO is a noun).
  bool UsualForm(const QString& word) const;

 private:
  std::set<QString> witalian_, allowed_, denied_;
  std::vector<std::pair<QString, double>> byFrequency_;
  std::map<QString, double> zipf_;
  std::unique_ptr<Hunspell> hunspell_;
  std::map<QString, Family> families_;
  std::map<QString, QString> phrases_, cuts_;
  std::set<QString> usualForms_;
};

// Whether `word` (lower case) is `entry` of a family: "stem*" or a word with
// its last vowels free.
bool InFamily(const QString& word, const QString& entry);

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
  enum class Scope {
    kPuzzle,      // each row alone; also filters the generator's candidates
    kCollection,  // rows together, and a row added can only break it
    kShare,       // a share of the whole collection, met once it is complete
  };
  const char* name;
  const char* says;  // what it asks, for the test's report
  Scope scope;
};
const std::vector<Rule>& Rules();

// Everything the rules find over `puzzles`; each finding names its rule.
std::vector<Finding> Check(const std::vector<Puzzle>& puzzles, const Context& context);
// Only the rules of one scope over all rows.
std::vector<Finding> CheckScope(const std::vector<Puzzle>& puzzles, const Context& context, Rule::Scope scope);
// Only the per-puzzle rules, for one puzzle.
std::vector<Finding> CheckOne(const Puzzle& puzzle, const Context& context);

// The keys a word break of the answer splits (cesure), and the keys read.
int Cesure(const Puzzle& puzzle);
int KeyCount(const Puzzle& puzzle);
// A key or a group of graphemes straddles a word break of the answer: the
// reading is divided anew, not read off word by word.
bool DividedAnew(const Puzzle& puzzle);
// Read across a word break (a key split by it) or from two keys or more: the
// solver must re-divide, not only add letters to one thing drawn.
bool Redivided(const Puzzle& puzzle);
// One key and one letter beside it (P arco): the cheapest kind of rebus.
bool KeyAndLetter(const Puzzle& puzzle);

// How hard a puzzle is, from the solver's work: the keys to find, the word
// breaks that fall inside a key or a group of graphemes, the joins of the
// reading that are no word break, how common the answer's words are.
// docs/puzzles.md gives the weights and the bounds.
double DifficultyScore(const Puzzle& puzzle, const Lexicon& lexicon);
inline constexpr double kMediumFrom = 0.9, kHardFrom = 1.6;
Difficulty MeasuredDifficulty(const Puzzle& puzzle, const Lexicon& lexicon);

// First readings of `answer` (capitals, words separated by blanks) with the
// manifest's keys, as puzzles numbered 0 whose difficulty is measured; only
// those passing every per-puzzle rule. At most `limit`, best first.
std::vector<Puzzle> Readings(const QString& answer, const Context& context, int limit);
// The rank the generator orders candidates by: higher is better.
double Appeal(const Puzzle& puzzle, const Lexicon& lexicon);

}  // namespace editor
