// The editor's rules, the difficulty measure and the search for readings.
#include "editor.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

#include <hunspell/hunspell.hxx>

#include <algorithm>
#include <cmath>
#include <functional>

namespace editor {
namespace {

using collection::Error;

// The file is read whole. One that cannot be opened throws with its path and the system's reason,
// so a missing list ends the loading instead of passing for an empty one.
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw Error((path + ": " + file.errorString()).toStdString());
  return file.readAll();
}

// Lines of a list, without blank ones and # comments.
QStringList Lines(const QString& path) {
  QStringList lines;
  for (const QByteArray& raw : ReadAll(path).split('\n')) {
    // Trimming also drops a tab that an empty last column leaves at the end of a line, so such a
    // row reaches the Lexicon's field counts with a field too few and is refused there.
    const QString line = QString::fromUtf8(raw).trimmed();
    if (!line.isEmpty() && !line.startsWith('#')) lines << line;
  }
  return lines;
}

// Knows only lower-case vowels without accents. Capitals have to be lowered first, and a word that
// ends in an accented vowel keeps it when stems are cut.
bool Vowel(QChar c) { return QStringLiteral("aeiou").contains(c); }

// Endings that make a word from a noun's stem: an answer built so from a key's
// stem gives itself away (STELL-ARE from stella, NAV-ETTA from nave).
const QStringList& Suffixes() {
  static const QStringList suffixes = {
      "are",   "ari",   "ario",  "aria",  "arie",  "ata",   "ate",   "ato",    "ati",    "aio",  "aia",
      "aiolo", "aiola", "ino",   "ina",   "ini",   "ine",   "etto",  "etta",   "etti",   "ette", "ello",
      "ella",  "elli",  "elle",  "one",   "oni",   "ona",   "otto",  "otta",   "uccio",  "uccia", "accio",
      "accia", "ale",   "ali",   "ista",  "isti",  "iere",  "ieri",  "iera",   "eria",   "erie", "oso",
      "osa",   "osi",   "ose",   "uto",   "uta",   "ura",   "ature", "atura",  "icello", "iccio", "eggiare",
      "eggio", "ame",   "ificio", "icino", "olino", "acchio", "ezza",  "ile",    "ili"};
  return suffixes;
}

QString Lower(const QString& s) { return s.toLower(); }

// Where the answer's word breaks fall in its letters: after letter 3 for "FAR COMPERE".
std::vector<int> Breaks(const Puzzle& p) {
  // The sum runs on from word to word: words of 3, 2 and 4 letters give breaks 3 and 5. No break
  // follows the last word, so a one-word answer gives an empty list.
  std::vector<int> breaks;
  int at = 0;
  const QStringList words = p.Words();
  for (int i = 0; i + 1 < words.size(); ++i) breaks.push_back(at += words[i].size());
  return breaks;
}

// A key used twice counts twice here, and a group without a key adds nothing.
int KeyLetters(const Puzzle& p) {
  int n = 0;
  for (const Group& g : p.reading) n += g.key.size();
  return n;
}

// The least common of the answer's words that carry meaning (four letters or
// more); very common when there is none.
double RarestZipf(const Puzzle& p, const Lexicon& lexicon) {
  // With 8 left standing, DifficultyScore adds nothing for rarity. A word that the frequency list
  // lacks has Zipf 0, which makes it the rarest at once.
  double rarest = 8;
  for (const QString& word : p.Words())
    if (word.size() >= 4) rarest = std::min(rarest, lexicon.Zipf(Lower(word)));
  return rarest;
}

// How `word` (lower case) gives `key` away, or empty when it does not.
QString GivesAway(const QString& word, const QString& key, const Lexicon& lexicon) {
  // Both strings must be lower case, since these comparisons and the word sets tell capitals
  // apart. The first test that holds gives the reason, and the rest are not tried.
  if (word == key) return "is the key itself";
  // A key of one or two letters can only match as the whole word, because its letters turn up in
  // many words by chance. This return also guarantees that key.back() below has a letter to read.
  if (key.size() < 3) return {};
  // Another form of the same word: the two differ only in their last vowels
  // (OCCHIO for occhi, STELLE for stella). A short word is not one: PER in
  // "pera NNI = PER ANNI" is the key divided anew.
  const auto stem = [](QString w) {
    while (!w.isEmpty() && Vowel(w.back())) w.chop(1);
    return w;
  };
  // occhio and occhi both shrink to occh, stella and stelle to stell. The floor of four letters is
  // on the answer word: per and pera share the stem per, and only the floor keeps them apart.
  if (word.size() >= 4 && stem(word) == stem(key)) return "is a form of the key";
  // For stella the stems tried are stella and stell, and stellare is stell plus the listed ending
  // are. The rest of the word must equal an ending whole; a longer rest is left to the compound
  // tests below.
  for (const QString& stem : {key, Vowel(key.back()) ? key.chopped(1) : QString()})
    if (!stem.isEmpty() && word.startsWith(stem) && Suffixes().contains(word.mid(stem.size())))
      return "is made from the key's stem";
  // The rest of a compound counts as a word when it is known as it stands or once a final a, e, i
  // or o is added. Rests of one or two letters are refused, as too many of them would be words by
  // accident.
  const auto word_like = [&](const QString& part) {
    if (part.size() < 3) return false;
    if (lexicon.Known(part)) return true;
    for (QChar v : QStringLiteral("aeio"))
      if (lexicon.Known(part + v)) return true;
    return false;
  };
  if (word.size() > key.size() && word.startsWith(key) && word_like(word.mid(key.size())))
    return "is a compound that keeps the key whole";
  if (word.size() > key.size() && word.endsWith(key) && word_like(word.chopped(key.size())))
    return "is a compound that keeps the key whole";
  return {};
}

using PuzzleCheck = std::function<void(const Puzzle&, const Context&, QStringList& why)>;
using CollectionCheck = std::function<void(const std::vector<Puzzle>&, const Context&, std::vector<Finding>&)>;

// A rule's scope decides which of the two functions is filled: kPuzzle rules give `one`, the other
// scopes leave it empty and give `all`. CheckOne and CheckScope call by scope without testing, and
// calling an empty std::function throws, so a new rule must keep scope and function in step.
struct RuleBody {
  Rule rule;
  PuzzleCheck one;
  CollectionCheck all = {};
};

constexpr Rule::Scope kPuzzle = Rule::Scope::kPuzzle;
constexpr Rule::Scope kCollection = Rule::Scope::kCollection;
constexpr Rule::Scope kShare = Rule::Scope::kShare;

// The key's names a give-away is judged by: its own, and for several of a
// thing the one of it (RICCIO from ricci).
QStringList Names(const Group& g, const Manifest& manifest) {
  // The key's own name comes first and the name after "plural:" (seven characters, hence mid(7))
  // last. Formula relies on this order when it takes back().
  QStringList names = {g.key};
  if (const auto key = manifest.find(g.key); key != manifest.end() && key->second.source.startsWith("plural:"))
    names << key->second.source.mid(7);
  return names;
}

// A key with the graphemes beside it, one or several of it alike: "U/nave/".
QString Formula(const Group& g, const Manifest& manifest) {
  // Taking the last name makes one riccio and several ricci with the same graphemes beside them
  // count as the same formula.
  return g.before + '/' + Names(g, manifest).back() + '/' + g.after;
}

// A collection rule that counts rows by a property and reports a share out
// of bounds once, on the last row.
CollectionCheck Share(const char* rule, bool (*has)(const Puzzle&), double bound, bool least, const char* what) {
  // The returned function holds copies of the arguments, but `rule` and `what` are bare pointers,
  // so they must point to text that lives as long as the static table below, as string literals
  // do. A share equal to the bound passes, and an empty table returns before the division.
  return [=](const std::vector<Puzzle>& puzzles, const Context&, std::vector<Finding>& out) {
    if (puzzles.empty()) return;
    const auto count = std::count_if(puzzles.begin(), puzzles.end(), has);
    const double share = static_cast<double>(count) / static_cast<double>(puzzles.size());
    if (least ? share < bound : share > bound)
      out.push_back({puzzles.back().number, rule,
                     QStringLiteral("%1 of %2 rows (%3 %) %4").arg(count).arg(puzzles.size())
                         .arg(100 * share, 0, 'f', 1).arg(what)});
  };
}

// Built once, at the first call. The order here is the order of Rules() and of the findings within
// a scope. Collection rules write their name again in each finding; it must match the name in
// their Rule, because the stats mode counts findings by that name.
const std::vector<RuleBody>& Bodies() {
  static const std::vector<RuleBody> bodies = {
      {{"spells", "the first reading spells the answer", kPuzzle},
       [](const Puzzle& p, const Context&, QStringList& why) {
         if (p.Letters() != QString(p.answer).remove(' '))
           why << "the reading spells " + p.Letters() + ", not " + p.answer;
       }},
      {{"answer-repeats", "no answer repeats, nor is a plural or another form of another answer", kCollection},
       {},
       [](const std::vector<Puzzle>& puzzles, const Context&, std::vector<Finding>& out) {
         std::map<QString, int> seen;  // letters, and one-word answers without their last vowels
         // The first row with a form is the one stored, so later repeats all point back to it. A
         // one-word answer given twice matches both by its letters and by its stem, and yields two
         // findings.
         for (const Puzzle& p : puzzles) {
           const QString letters = QString(p.answer).remove(' ');
           QStringList forms = {letters};
           QString stem = letters;
           while (!stem.isEmpty() && Vowel(stem.back().toLower())) stem.chop(1);
           // STELLA and STELLE both leave STELL*, so the second is reported. The star keeps a stem
           // from being taken for a whole answer with the same letters, and stems under three
           // letters are left out because unrelated short words would share them.
           if (p.Words().size() == 1 && stem.size() >= 3 && stem != letters) forms << stem + "*";
           for (const QString& form : forms) {
             if (const auto it = seen.find(form); it != seen.end())
               out.push_back({p.number, "answer-repeats",
                              QStringLiteral("%1 repeats rebus %2, or is another form of it").arg(p.answer).arg(it->second)});
             else
               seen[form] = p.number;
           }
         }
       }},
      {{"graphemes-in-a-row", "no more than three graphemes in a row", kPuzzle},
       [](const Puzzle& p, const Context&, QStringList& why) {
         // Only a key ends a run, so the graphemes after one key and those before the next add up:
         // two after and two before make a run of four, though no group holds more than two.
         int run = 0;
         for (const Group& g : p.reading) {
           run += g.before.size();
           if (run > kMaxGraphemesInARow) why << QStringLiteral("%1 graphemes in a row").arg(run);
           if (!g.key.isEmpty()) run = 0;
           run += g.after.size();
         }
         // The graphemes after the last key have no later group in which to be tested, so they are
         // tested here.
         if (run > kMaxGraphemesInARow) why << QStringLiteral("%1 graphemes in a row").arg(run);
       }},
      {{"keys-carry-half", "the keys carry at least half of the letters", kPuzzle},
       [](const Puzzle& p, const Context&, QStringList& why) {
         // Doubling the key letters avoids rounding a half: of 7 letters, 3 in keys give 6 and
         // fail, 4 give 8 and pass.
         if (KeyLetters(p) * 2 < p.Letters().size())
           why << QStringLiteral("keys carry %1 of %2 letters").arg(KeyLetters(p)).arg(p.Letters().size());
       }},
      {{"gives-itself-away",
        "no answer word is a key, a form of one, made from its stem or a compound keeping it whole", kPuzzle},
       [](const Puzzle& p, const Context& c, QStringList& why) {
         // Each answer word is held against each key under each of its names, so one row can give
         // several reasons.
         for (const QString& word : p.Words())
           for (const Group& g : p.reading) {
             if (g.key.isEmpty()) continue;
             for (const QString& name : Names(g, c.manifest))
               if (const QString how = GivesAway(Lower(word), name, c.lexicon); !how.isEmpty())
                 why << word + " " + how + " \"" + name + "\"";
           }
       }},
      {{"known-words", "every answer word is in witalian, hunspell-it or the allow-list", kPuzzle},
       [](const Puzzle& p, const Context& c, QStringList& why) {
         for (const QString& word : p.Words())
           if (!c.lexicon.Known(Lower(word))) why << word + " is in no word list";
       }},
      {{"common-words", "every answer word of four letters or more has a Zipf frequency of 2.5 or more", kPuzzle},
       [](const Puzzle& p, const Context& c, QStringList& why) {
         // Being known is not enough: a word from the allow-list that the frequency list lacks has
         // Zipf 0 and fails here.
         for (const QString& word : p.Words())
           if (word.size() >= 4 && c.lexicon.Zipf(Lower(word)) < kMinZipf)
             why << QStringLiteral("%1 is too rare (Zipf %2)").arg(word).arg(c.lexicon.Zipf(Lower(word)));
       }},
      {{"decent", "no answer word or key is on the deny-list", kPuzzle},
       [](const Puzzle& p, const Context& c, QStringList& why) {
         QStringList words;
         for (const QString& word : p.Words()) words << Lower(word);
         for (const Group& g : p.reading) words << g.key;
         for (const QString& word : words)
           if (!word.isEmpty() && c.lexicon.Denied(word)) why << word + " is on the deny-list";
       }},
      {{"key-in-manifest", "every key is a pictogram of the manifest", kPuzzle},
       [](const Puzzle& p, const Context& c, QStringList& why) {
         for (const Group& g : p.reading)
           if (!g.key.isEmpty() && !c.manifest.contains(g.key)) why << "no pictogram \"" + g.key + "\" in the manifest";
       }},
      {{"same-letters-moved", "no two puzzles have the same keys and graphemes, only placed otherwise", kCollection},
       {},
       [](const std::vector<Puzzle>& puzzles, const Context&, std::vector<Finding>& out) {
         // Keys and graphemes are sorted apart, so their places in the reading drop out: U before
         // nave and U after nave both give "nave/U". A key used twice stays twice in the
         // signature.
         std::map<QString, int> seen;
         for (const Puzzle& p : puzzles) {
           QStringList keys;
           QString graphemes;
           for (const Group& g : p.reading) {
             if (!g.key.isEmpty()) keys << g.key;
             graphemes += g.before + g.after;
           }
           keys.sort();
           std::sort(graphemes.begin(), graphemes.end());
           const QString signature = keys.join(',') + '/' + graphemes;
           if (const auto it = seen.find(signature); it != seen.end())
             out.push_back({p.number, "same-letters-moved",
                            QStringLiteral("the keys and graphemes of rebus %1, placed otherwise").arg(it->second)});
           else
             seen[signature] = p.number;
         }
       }},
      {{"key-overuse", "no key is in more than six puzzles", kCollection},
       {},
       [](const std::vector<Puzzle>& puzzles, const Context&, std::vector<Finding>& out) {
         // The set makes a key that is used twice in one puzzle count once for it. Numbers are
         // added in row order, so back() is the last row with the key, and that row carries the
         // finding.
         std::map<QString, std::vector<int>> uses;
         for (const Puzzle& p : puzzles) {
           std::set<QString> keys;
           for (const Group& g : p.reading)
             if (!g.key.isEmpty()) keys.insert(g.key);
           for (const QString& key : keys) uses[key].push_back(p.number);
         }
         for (const auto& [key, numbers] : uses)
           if (numbers.size() > static_cast<size_t>(kMaxPuzzlesPerKey))
             out.push_back({numbers.back(), "key-overuse",
                            QStringLiteral("\"%1\" is in %2 puzzles").arg(key).arg(numbers.size())});
       }},
      {{"swap", "no key named by another of its names spells another answer with the same diagram", kPuzzle},
       [](const Puzzle& p, const Context& c, QStringList& why) {
         // `at` is where the key starts in the answer's letters. Each other name is put in the
         // key's place and the result is cut at the answer's own word lengths; the row fails when
         // all the pieces are known words.
         const QString letters = p.Letters();
         const QStringList words = p.Words();
         int at = 0;
         for (const Group& g : p.reading) {
           at += g.before.size();
           const auto key = c.manifest.find(g.key);
           if (key != c.manifest.end())
             for (const QString& other : key->second.also) {
               // Another name may have several words, so its blanks go before it is fitted in
               // among the letters.
               const QString otherLetters = QString(other).remove(' ').toUpper();
               const QString swapped = letters.left(at) + otherLetters + letters.mid(at + g.key.size());
               // A name of another length would shift the letters after it and no longer fit the
               // diagram. For nave in UNAVE, at offset 1, only other names of four letters are
               // tried further. A swap that spells the same letters is no second answer.
               if (swapped.size() != letters.size() || swapped == letters) continue;
               QStringList split;
               bool all = true;
               for (qsizetype from = 0, i = 0; i < words.size(); from += words[i].size(), ++i) {
                 split << swapped.mid(from, words[i].size());
                 all = all && c.lexicon.Known(Lower(split.back()));
               }
               if (all)
                 why << "naming \"" + g.key + "\" as \"" + other + "\" spells " + split.join(' ') + " " + p.Diagram();
             }
           at += g.key.size() + g.after.size();
         }
       }},
      {{"named-first", "every key was named with its word first by readers who saw it blind", kPuzzle},
       [](const Puzzle& p, const Context& c, QStringList& why) {
         for (const Group& g : p.reading) {
           const auto key = c.manifest.find(g.key);
           // A key that is not in the manifest is passed over here because the key-in-manifest
           // rule already reports it.
           if (key == c.manifest.end() || key->second.NamedFirst()) continue;
           why << (key->second.blind.isEmpty() ? "\"" + g.key + "\" was never read blind"
                                               : "\"" + g.key + "\" was read blind as " + key->second.blind.join('/'));
         }
       }},
      {{"family", "no key stays whole inside an answer word of its root, and no answer word names what the key shows or does", kPuzzle},
       [](const Puzzle& p, const Context& c, QStringList& why) {
         for (const Group& g : p.reading) {
           if (g.key.isEmpty()) continue;
           for (const QString& name : Names(g, c.manifest)) {
             // A key without a row in the families list has nothing to be judged by and gives no
             // finding under that name.
             const Lexicon::Family* family = c.lexicon.FamilyOf(name);
             if (!family) continue;
             for (const QString& upper : p.Words()) {
               const QString word = Lower(upper);
               // A shared root counts only when the key's name also stands whole inside the word,
               // whereas for the meaning entries below a match of the word is enough.
               for (const QString& entry : family->root)
                 if (word.contains(name) && InFamily(word, entry))
                   why << upper + " keeps \"" + name + "\" whole and shares its root (" + entry + ")";
               for (const QString& entry : family->meaning)
                 if (InFamily(word, entry)) why << upper + " names what \"" + name + "\" shows or does (" + entry + ")";
             }
           }
         }
       }},
      {{"usual-forms", "answer words are in their usual forms: no rare persons of verbs, no pronouns attached, but in a set phrase", kPuzzle},
       [](const Puzzle& p, const Context& c, QStringList& why) {
         // An answer in the phrase table skips the whole rule, so its words may have any form.
         if (!c.lexicon.SetPhrase(p.answer).isEmpty()) return;
         // First and second persons plural, present and future (POSSEDIAMO,
         // SAREMO), and a verb with a pronoun attached (AVERMI, CHIAMIAMOLO,
         // FATELO).
         static const QRegularExpression persons(
             "(iamo|iate|emmo|ammo|immo|ereste|areste|ireste|[aeivdr]re(mo|te))$");
         // Captures the verb up to the r that lost its final e: avermi gives ave, and ave plus re
         // makes avere. The check below needs that infinitive.
         static const QRegularExpression attached("^(.{2,}[aei])r(mi|ti|ci|vi|si|lo|la|li|le|ne|gli|sene|cene)$");
         static const QRegularExpression attachedToPerson("(iamo|ando|endo|ate|ete|ite)(mi|ti|ci|vi|si|lo|la|li|le|ne|gli)$");
         for (const QString& upper : p.Words()) {
           const QString word = Lower(upper);
           // A word on the usual-forms list skips both tests, which look only at endings and would
           // also catch ordinary words that end alike.
           if (c.lexicon.UsualForm(word)) continue;
           if (persons.match(word).hasMatch()) why << upper + " is a rare person of a verb";
           const QRegularExpressionMatch m = attached.match(word);
           // The first pattern counts only if the rebuilt infinitive is a known word, which spares
           // nouns that just end in the same letters. The second needs no lookup: fatelo matches
           // by ate followed by lo.
           if ((m.hasMatch() && c.lexicon.Known(m.captured(1) + "re")) || attachedToPerson.match(word).hasMatch())
             why << upper + " has a pronoun attached";
         }
       }},
      {{"set-phrases", "an answer of several words is an idiom, saying, title or set expression of the phrase table", kPuzzle},
       [](const Puzzle& p, const Context& c, QStringList& why) {
         // The lookup takes the answer exactly as written, capitals and blanks included. One-word
         // answers have no such table to be in and pass.
         if (p.Words().size() > 1 && c.lexicon.SetPhrase(p.answer).isEmpty())
           why << p.answer + " is not in the phrase table";
       }},
      {{"editor-cut", "the answer is not one the editor cut", kPuzzle},
       [](const Puzzle& p, const Context& c, QStringList& why) {
         if (const QString reason = c.lexicon.Cut(p.answer); !reason.isEmpty()) why << p.answer + ": " + reason;
       }},
      {{"divided-anew", "a phrase is read across one of its word breaks", kPuzzle},
       [](const Puzzle& p, const Context&, QStringList& why) {
         // A break inside a group of graphemes is enough here, which is less than Redivided asks
         // for.
         if (p.Words().size() > 1 && !DividedAnew(p)) why << "the reading follows the answer's words";
       }},
      {{"hard-is-redivided", "a difficile rebus is read across a word break or from two keys or more", kPuzzle},
       [](const Puzzle& p, const Context&, QStringList& why) {
         // Reads the difficulty stored in the puzzle, so whoever builds a puzzle has to set it
         // before calling CheckOne.
         if (p.difficulty == Difficulty::kHard && !Redivided(p)) why << "difficile, but one whole key with letters";
       }},
      {{"formula", "the same key with the same graphemes beside it is in at most two puzzles", kCollection},
       {},
       [](const std::vector<Puzzle>& puzzles, const Context& c, std::vector<Finding>& out) {
         std::map<QString, std::vector<int>> uses;
         // A key that stands without graphemes in its group has no formula and is not counted.
         for (const Puzzle& p : puzzles)
           for (const Group& g : p.reading)
             if (!g.key.isEmpty() && !(g.before + g.after).isEmpty()) uses[Formula(g, c.manifest)].push_back(p.number);
         for (const auto& [formula, numbers] : uses)
           if (numbers.size() > static_cast<size_t>(kMaxFormulaUses))
             out.push_back({numbers.back(), "formula",
                            QStringLiteral("%1 is in %2 puzzles").arg(formula).arg(numbers.size())});
       }},
      {{"word-reuse", "no answer word of five letters or more is in more than two answers", kCollection},
       {},
       [](const std::vector<Puzzle>& puzzles, const Context&, std::vector<Finding>& out) {
         std::map<QString, std::vector<int>> uses;
         for (const Puzzle& p : puzzles) {
           const QStringList words = p.Words();
           // The set counts a word once for an answer that says it twice.
           for (const QString& word : std::set<QString>(words.begin(), words.end()))
             if (word.size() >= 5) uses[word].push_back(p.number);
         }
         for (const auto& [word, numbers] : uses)
           if (numbers.size() > static_cast<size_t>(kMaxAnswersPerWord))
             out.push_back({numbers.back(), "word-reuse", QStringLiteral("%1 is in %2 answers").arg(word).arg(numbers.size())});
       }},
      {{"redivided-share", "at least half of the rebuses are read across a word break or from two keys or more", kShare},
       {},
       Share("redivided-share", Redivided, kLeastRedividedShare, true, "are re-divided")},
      {{"key-and-letter-share", "at most 3 % of the rebuses are one key and one letter", kShare},
       {},
       Share("key-and-letter-share", KeyAndLetter, kMostKeyAndLetterShare, false, "are one key and one letter")},
      {{"difficulty", "the difficulty in the table is the measured one", kPuzzle},
       [](const Puzzle& p, const Context& c, QStringList& why) {
         // Puzzles built by the search get their difficulty from this same measure and pass. For
         // table rows the stored word can fall behind when the frequency list or the weights
         // change.
         const Difficulty measured = MeasuredDifficulty(p, c.lexicon);
         if (measured != p.difficulty)
           why << QStringLiteral("measured %1 (score %2), the table says %3")
                      .arg(collection::DifficultyWord(measured))
                      .arg(DifficultyScore(p, c.lexicon), 0, 'f', 2)
                      .arg(collection::DifficultyWord(p.difficulty));
       }},
  };
  return bodies;
}

}  // namespace

// Counts the keys that a word break cuts. A break must lie strictly inside: in PER ANNI the break
// is at 3, so pera (0 to 4) is cut, while a key per would end at 3 and not be. The inner break
// statement counts a key once even if two word breaks fall in it.
int Cesure(const Puzzle& p) {
  const std::vector<int> breaks = Breaks(p);
  int at = 0, count = 0;
  for (const Group& g : p.reading) {
    at += g.before.size();
    if (!g.key.isEmpty())
      for (int b : breaks)
        if (b > at && b < at + g.key.size()) {
          ++count;
          break;
        }
    at += g.key.size() + g.after.size();
  }
  return count;
}

// Tests graphemes as well as keys, each part by itself. Graphemes after one key and before the
// next are two parts, so a word break exactly between them does not count.
bool DividedAnew(const Puzzle& p) {
  const std::vector<int> breaks = Breaks(p);
  int at = 0;
  for (const Group& g : p.reading)
    for (const QString& part : {g.before, g.key, g.after}) {
      for (int b : breaks)
        if (b > at && b < at + part.size()) return true;
      at += static_cast<int>(part.size());
    }
  return false;
}

// Two keys are enough, even the same one twice, and even if both stop at word breaks. A break
// inside graphemes alone does not count, unlike in DividedAnew.
bool Redivided(const Puzzle& p) { return Cesure(p) > 0 || KeyCount(p) >= 2; }

// Nave with one letter has 5 letters, 4 of them from the key, and 5 is 4 + 1.
bool KeyAndLetter(const Puzzle& p) { return KeyCount(p) == 1 && p.Letters().size() == KeyLetters(p) + 1; }

bool Key::NamedFirst() const {
  // A rebus reads letters, not accents: "tè" names the key "te".
  const auto plain = [](const QString& name) {
    QString out;
    // Form D splits an accented letter into the letter and a combining mark, and dropping the
    // marks leaves the bare letter.
    for (QChar c : name.normalized(QString::NormalizationForm_D))
      if (c.category() != QChar::Mark_NonSpacing) out += c;
    return out;
  };
  // One reader who said something else is enough to fail the key. The test for an empty list is
  // needed because all_of is true of an empty range, which would pass a key nobody has read.
  return !blind.isEmpty() &&
         std::all_of(blind.begin(), blind.end(), [&](const QString& name) { return plain(name) == word; });
}

// An entry ending in * matches any word that begins with the text before the star. Other entries
// match the same word or one that differs only in its last vowels, and the minimum lengths keep
// very short stems from matching by chance.
bool InFamily(const QString& word, const QString& entry) {
  if (entry.endsWith('*')) return word.startsWith(entry.chopped(1));
  if (word == entry) return true;
  const auto stem = [](QString w) {
    while (!w.isEmpty() && Vowel(w.back())) w.chop(1);
    return w;
  };
  return word.size() >= 3 && stem(word).size() >= 2 && stem(word) == stem(entry);
}

int KeyCount(const Puzzle& p) {
  return static_cast<int>(std::count_if(p.reading.begin(), p.reading.end(),
                                        [](const Group& g) { return !g.key.isEmpty(); }));
}

Manifest ReadManifest(const QString& path) {
  Manifest manifest;
  int line = 0;
  for (const QByteArray& raw : ReadAll(path).split('\n')) {
    // Counted before blank lines and comments are skipped, so the number in an error is the line's
    // place in the file.
    ++line;
    const QString text = QString::fromUtf8(raw);
    if (text.trimmed().isEmpty() || text.startsWith('#')) continue;
    const QStringList f = text.split('\t');
    const auto fail = [&](const QString& why) {
      throw Error(QStringLiteral("%1:%2: %3").arg(path).arg(line).arg(why).toStdString());
    };
    // fail() throws, so everything below can read f[0] to f[7] without further tests.
    if (f.size() != 8) fail("expected word, source, author, cldr, also, note, blind and read separated by tabs");
    if (f[0] == "word") continue;  // a header row
    // The two empty braces are the other names and the blind readings, filled in below. A "-" in
    // either column means none.
    Key key{f[0].trimmed(), f[1].trimmed(), f[2].trimmed(), f[3].trimmed(), {}, f[5].trimmed(), {}, f[7].trimmed()};
    if (f[6].trimmed() != "-") key.blind = f[6].trimmed().split('/');
    if (!key.blind.isEmpty() && !QRegularExpression("^\\d{4}-\\d{2}-\\d{2}$").match(key.read).hasMatch())
      fail("a blind reading needs its date");
    // Readings looks for keys in an answer's lowered letters, so a key with a capital, blank or
    // accent could not be matched as intended.
    if (!QRegularExpression("^[a-z]+$").match(key.word).hasMatch()) fail("\"" + key.word + "\" is not a key");
    for (const QString& other : f[4].split(',', Qt::SkipEmptyParts))
      if (other.trimmed() != "-") key.also << other.trimmed();
    // emplace leaves an existing entry alone and returns false, which is how a repeated key is
    // found.
    if (!manifest.emplace(key.word, key).second) fail("\"" + key.word + "\" repeats");
  }
  return manifest;
}

Lexicon::Lexicon(const QString& editorDir) {
  const char* aff = "/usr/share/hunspell/it_IT.aff";
  const char* dic = "/usr/share/hunspell/it_IT.dic";
  // Checked before the Hunspell object is made, so that a missing dictionary ends in a message
  // saying what to install.
  if (!QFile::exists(aff) || !QFile::exists(dic)) throw Error("no hunspell-it dictionary (install hunspell-it)");
  for (const QString& word : Lines("/usr/share/dict/italian")) witalian_.insert(word.toLower());
  hunspell_ = std::make_unique<Hunspell>(aff, dic);
  for (const QString& line : Lines(editorDir + "/allowed-words.tsv")) {
    const QStringList f = line.split('\t');
    if (f.size() != 2 || f[1].trimmed().isEmpty())
      throw Error(("allowed-words.tsv: \"" + line + "\" needs a word and a reason").toStdString());
    allowed_.insert(f[0].trimmed().toLower());
  }
  for (const QString& line : Lines(editorDir + "/denied-words.txt")) denied_.insert(line.toLower());
  // Splits a row and throws unless it has exactly `count` fields and the last is not blank.
  // SetPhrase and Cut depend on this, since an empty text is their sign for "not in the table".
  const auto fields = [](const QString& file, const QString& line, int count) {
    const QStringList f = line.split('\t');
    if (f.size() != count || f.back().trimmed().isEmpty())
      throw Error((file + ": \"" + line + "\" needs " + QString::number(count) + " fields").toStdString());
    return f;
  };
  const auto entries = [](const QString& text) {
    QStringList list;
    for (const QString& e : text.split(',', Qt::SkipEmptyParts))
      if (e.trimmed() != "-") list << e.trimmed();
    return list;
  };
  for (const QString& line : Lines(editorDir + "/families.tsv")) {
    const QStringList f = fields("families.tsv", line, 3);
    // Assignment by key means that a second row for the same key replaces the first; the phrase
    // and cut tables behave alike.
    families_[f[0].trimmed()] = {entries(f[1]), entries(f[2])};
  }
  for (const QString& line : Lines(editorDir + "/phrases.tsv")) {
    const QStringList f = fields("phrases.tsv", line, 2);
    // The phrase keeps its case, unlike the words of the usual forms, so it must be written as
    // answers are: in capitals, with single blanks.
    phrases_[f[0].trimmed()] = f[1].trimmed();
  }
  for (const QString& line : Lines(editorDir + "/cuts.tsv")) {
    const QStringList f = fields("cuts.tsv", line, 2);
    cuts_[f[0].trimmed()] = f[1].trimmed();
  }
  for (const QString& line : Lines(editorDir + "/usual-forms.tsv"))
    usualForms_.insert(fields("usual-forms.tsv", line, 2)[0].trimmed().toLower());
  for (const QString& line : Lines(editorDir + "/data/italian-word-frequency.tsv")) {
    const qsizetype tab = line.indexOf('\t');
    if (tab < 0) continue;
    const QString word = line.left(tab);
    const double zipf = line.mid(tab + 1).toDouble();
    // Only the first row of a word counts. Going by emplace's result keeps the map and the ordered
    // list in step, with each word once and in the order of the file.
    if (zipf_.emplace(word, zipf).second) byFrequency_.emplace_back(word, zipf);
  }
}

// Defaulted in this file because destroying the Hunspell object needs its full type, which is
// included here.
Lexicon::~Lexicon() = default;
Lexicon::Lexicon(Lexicon&&) noexcept = default;

// Expects lower case. The two sets are asked first, and the spell checker only for words that
// neither holds.
bool Lexicon::Known(const QString& word) const {
  if (word.isEmpty()) return false;
  return witalian_.contains(word) || allowed_.contains(word) || hunspell_->spell(word.toStdString());
}

double Lexicon::Zipf(const QString& word) const {
  const auto it = zipf_.find(word);
  // The 0 for an unlisted word acts as the rarest value in the rules and scores.
  return it == zipf_.end() ? 0 : it->second;
}

bool Lexicon::Denied(const QString& word) const { return denied_.contains(word); }

// The pointer leads into the lexicon's own map, so it must not outlive the lexicon. Null means
// that the key has no row.
const Lexicon::Family* Lexicon::FamilyOf(const QString& key) const {
  const auto it = families_.find(key);
  return it == families_.end() ? nullptr : &it->second;
}

QString Lexicon::SetPhrase(const QString& answer) const {
  const auto it = phrases_.find(answer);
  // Empty means not in the table, and a found entry is not empty because the loader refuses blank
  // reasons.
  return it == phrases_.end() ? QString() : it->second;
}

QString Lexicon::Cut(const QString& answer) const {
  const auto it = cuts_.find(answer);
  return it == cuts_.end() ? QString() : it->second;
}

bool Lexicon::UsualForm(const QString& word) const { return usualForms_.contains(word); }

QStringList Lexicon::CommonWords(double zipf) const {
  QStringList words;
  for (const auto& [word, z] : byFrequency_)
    if (z >= zipf) words << word;
  return words;
}

const std::vector<Rule>& Rules() {
  static const std::vector<Rule> rules = [] {
    std::vector<Rule> r;
    for (const RuleBody& b : Bodies()) r.push_back(b.rule);
    return r;
  }();
  return rules;
}

// Runs every rule for single rows without stopping at the first failure, so the caller gets all
// the reasons. An empty result means that the row passes.
std::vector<Finding> CheckOne(const Puzzle& puzzle, const Context& context) {
  std::vector<Finding> out;
  for (const RuleBody& b : Bodies()) {
    if (b.rule.scope != kPuzzle) continue;
    QStringList why;
    b.one(puzzle, context, why);
    for (const QString& w : why) out.push_back({puzzle.number, b.rule.name, w});
  }
  return out;
}

std::vector<Finding> CheckScope(const std::vector<Puzzle>& puzzles, const Context& context, Rule::Scope scope) {
  std::vector<Finding> out;
  // The single-row rules have no `all` function, so this scope has to be served through CheckOne.
  if (scope == kPuzzle) {
    for (const Puzzle& p : puzzles)
      for (Finding& f : CheckOne(p, context)) out.push_back(std::move(f));
    return out;
  }
  for (const RuleBody& b : Bodies())
    if (b.rule.scope == scope) b.all(puzzles, context, out);
  return out;
}

std::vector<Finding> Check(const std::vector<Puzzle>& puzzles, const Context& context) {
  std::vector<Finding> out;
  for (Rule::Scope scope : {kPuzzle, kCollection, kShare})
    for (Finding& f : CheckScope(puzzles, context, scope)) out.push_back(std::move(f));
  return out;
}

// Where the answer's word breaks fall in the reading: inside a key, inside a
// group of graphemes, or between two parts; and the joins between parts that
// are no word break, which the solver has to close up.
struct Division {
  int inKeys = 0, inGraphemes = 0, joins = 0;
};

Division Divide(const Puzzle& p) {
  const std::vector<int> breaks = Breaks(p);
  Division d;
  std::vector<std::pair<int, bool>> parts;  // length, is a key
  for (const Group& g : p.reading)
    for (const QString& part : {g.before, g.key, g.after})
      if (!part.isEmpty()) parts.emplace_back(static_cast<int>(part.size()), &part == &g.key);
  int at = 0;
  for (size_t i = 0; i < parts.size(); ++i) {
    const auto [size, isKey] = parts[i];
    for (int b : breaks)
      if (b > at && b < at + size) ++(isKey ? d.inKeys : d.inGraphemes);
    at += size;
    // A join is counted where one part ends and another begins with no word break there. In pera
    // NNI for PER ANNI the parts meet at 4 and the break is at 3, which makes one join. The last
    // part has nothing after it and is left out.
    if (i + 1 < parts.size() && std::find(breaks.begin(), breaks.end(), at) == breaks.end()) ++d.joins;
  }
  return d;
}

double DifficultyScore(const Puzzle& p, const Lexicon& lexicon) {
  const Division d = Divide(p);
  const double letters = static_cast<double>(p.Letters().size());
  double score = 1.2 * d.inKeys + 0.6 * d.inGraphemes + 0.3 * d.joins + 0.6 * (KeyCount(p) - 1);
  // Rarity adds from 0 to 1.5: nothing from Zipf 5 up, 0.75 at 3.5, and the full 1.5 at 2 or
  // below.
  score += 0.5 * std::clamp(5.0 - RarestZipf(p, lexicon), 0.0, 3.0);
  // Letters past the tenth add 0.05 each, so an answer of 14 letters gains 0.2.
  score += 0.05 * std::max(0.0, letters - 10);
  return score;
}

Difficulty MeasuredDifficulty(const Puzzle& puzzle, const Lexicon& lexicon) {
  const double score = DifficultyScore(puzzle, lexicon);
  // Each limit belongs to the harder level: a score equal to kMediumFrom is medium, one equal to
  // kHardFrom is hard.
  return score < kMediumFrom ? Difficulty::kEasy : score < kHardFrom ? Difficulty::kMedium : Difficulty::kHard;
}

double Appeal(const Puzzle& p, const Lexicon& lexicon) {
  const double letters = static_cast<double>(p.Letters().size());
  // A key used twice, or one of two letters, is the cheap way to a reading.
  std::set<QString> keys;
  // A two-letter key used twice costs 2 in all: 0.5 for each use, and 1 for the repeat.
  double cheap = 0;
  for (const Group& g : p.reading) {
    if (g.key.isEmpty()) continue;
    if (!keys.insert(g.key).second) cheap += 1;
    if (g.key.size() < 3) cheap += 0.5;
  }
  // For U with nave, 4 of 5 letters come from one uncut key: the Zipf value gains 2 × 4 / 5 = 1.6
  // and loses 0.3 for the one grapheme, a net 1.3.
  return RarestZipf(p, lexicon) + 2.0 * KeyLetters(p) / letters + 0.5 * Cesure(p) + 0.3 * (KeyCount(p) - 1) -
         0.3 * (letters - KeyLetters(p)) - cheap;
}

std::vector<Puzzle> Readings(const QString& answer, const Context& context, int limit) {
  // Lowered because the manifest's keys are lower case; graphemes are put back in capitals when a
  // reading is built.
  const QString letters = QString(answer).remove(' ').toLower();
  std::vector<Puzzle> found;
  // Depth first over the letters: at each place a key that fits, or a run of
  // graphemes (never two runs together).
  std::vector<std::pair<QString, bool>> parts;  // text, is a key
  std::function<void(qsizetype)> walk = [&](qsizetype at) {
    // Bounds the accepted readings, not the steps taken: rejected ones do not count. For an answer
    // that reaches the bound, the ranking below sees only what the search met first.
    if (found.size() > 2000) return;
    if (at == letters.size()) {
      Puzzle p;
      p.answer = answer;
      // Graphemes wait here for the next key and become its `before`; those left at the end become
      // the last key's `after`. Graphemes between two keys thus have one place only, and a reading
      // is not found twice in two groupings.
      QString pending;
      for (const auto& [text, isKey] : parts) {
        if (!isKey) {
          pending = text.toUpper();
          continue;
        }
        p.reading.push_back({pending, text, {}});
        pending.clear();
      }
      // A path of graphemes alone builds no group, and back() on the next line needs one.
      if (p.reading.empty()) return;
      p.reading.back().after = pending;
      // Must come before CheckOne, whose difficulty rules compare the stored value with the
      // measured one.
      p.difficulty = MeasuredDifficulty(p, context.lexicon);
      if (CheckOne(p, context).empty()) found.push_back(p);
      return;
    }
    for (const auto& [word, key] : context.manifest)
      if (letters.mid(at).startsWith(word)) {
        // `parts` is shared by all levels of the search, so each push is undone after the walk
        // returns; otherwise the next choice would start from a wrong path.
        parts.emplace_back(word, true);
        walk(at + word.size());
        parts.pop_back();
      }
    // Without this test a run of two graphemes would be found again as two runs of one, and the
    // limit on a run's length could be passed by chaining runs.
    if (parts.empty() || parts.back().second)
      for (int n = 1; n <= kMaxGraphemesInARow && at + n <= letters.size(); ++n) {
        parts.emplace_back(letters.mid(at, n), false);
        walk(at + n);
        parts.pop_back();
      }
  };
  walk(0);
  // Stable, so readings of equal appeal keep the order in which the search found them and the
  // output is the same from run to run.
  std::stable_sort(found.begin(), found.end(), [&](const Puzzle& a, const Puzzle& b) {
    return Appeal(a, context.lexicon) > Appeal(b, context.lexicon);
  });
  if (found.size() > static_cast<size_t>(limit)) found.resize(limit);
  return found;
}

}  // namespace editor
