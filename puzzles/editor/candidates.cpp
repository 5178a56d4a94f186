// corvella_candidates: proposes first readings for rebus answers, with the
// pictogram manifest's keys, that pass every rule a single puzzle must pass.
// Its output is suggestions for whoever curates the collection, who chooses.
//
//   corvella_candidates [options] words     answers taken from the frequency list
//   corvella_candidates [options] phrases FILE
//                                           answers written by a person, one a line
//                                           (capitals or not, words separated by blanks)
//   corvella_candidates [options] pairs     two-word phrases, a word of the frequency
//                                           list after or before one of the words phrases
//                                           start or end with most (di, per, con, ...; mio,
//                                           via, ...)
//   A phrase's readings are shown only when a key or a group of graphemes
//   straddles one of its word breaks: the reading is divided anew.
//   corvella_candidates [options] stats     figures of the collection table: kinds,
//                                           difficulties, the rules' measures, findings
//   corvella_candidates [options] scores    each row of the table with its difficulty
//                                           score and the difficulty that score gives
//   corvella_candidates [options] check FILE
//                                           what the rules say of rows a person wrote,
//                                           "reading<TAB>ANSWER" a line
//   corvella_candidates [options] select FILE...
//                                           a whole collection: the table's rows that still
//                                           pass, then rows of FILEs (lines printed by the
//                                           modes above, best first), each taken when the
//                                           collection's rules still hold with it; printed
//                                           as a table numbered from the easiest
// Options:
//   --zipf Z        words mode: answer words at least this common (default 3.5)
//   --min-keys N    only readings with at least N keys (default 1)
//   --per-answer N  readings shown per answer (default 3)
//   --puzzles DIR   the puzzles folder whose editor/ lists and pictogram
//                   manifest to use (default: the source tree's puzzles/)
//   --table FILE    leave out answers this collection table already has
//                   (default: DIR/collection.tsv)
//
// Each line printed is a table row without its number:
//   reading<TAB>ANSWER<TAB>difficulty<TAB>appeal
#include <QCoreApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

#include <cstdio>
#include <map>
#include <set>

#include "editor.h"

namespace {

// The figures a curator and a closing note want about a table.
void Stats(const std::vector<editor::Puzzle>& table, const editor::Context& context, QTextStream& out) {
  std::map<QString, int> kinds, levels, keyUses, formulas, redividedBy;
  int graphemes = 0, letters = 0, cesure = 0, maxRun = 0, redivided = 0, keyAndLetter = 0;
  double rarest = 9;
  for (const editor::Puzzle& p : table) {
    const int keys = editor::KeyCount(p);
    kinds[p.Words().size() > 1 ? "phrase" : keys > 1 ? "word from two keys or more" : "word from one key"]++;
    levels[collection::DifficultyWord(p.difficulty)]++;
    if (editor::Redivided(p)) {
      ++redivided;
      redividedBy[collection::DifficultyWord(p.difficulty)]++;
    }
    keyAndLetter += editor::KeyAndLetter(p);
    for (const editor::Group& g : p.reading)
      if (!g.key.isEmpty() && !(g.before + g.after).isEmpty()) {
        const auto key = context.manifest.find(g.key);
        const QString name = key != context.manifest.end() && key->second.source.startsWith("plural:")
                                 ? key->second.source.mid(7) : g.key;
        formulas[g.before + ' ' + name + ' ' + g.after]++;
      }
    int run = 0;
    for (const editor::Group& g : p.reading) {
      graphemes += g.before.size() + g.after.size();
      run += g.before.size();
      maxRun = std::max(maxRun, run);
      if (!g.key.isEmpty()) run = 0;
      run += g.after.size();
      maxRun = std::max(maxRun, run);
    }
    std::set<QString> used;
    for (const editor::Group& g : p.reading)
      if (!g.key.isEmpty()) used.insert(g.key);
    for (const QString& key : used) keyUses[key]++;
    letters += p.Letters().size();
    for (const QString& word : p.Words())
      if (word.size() >= 4) rarest = std::min(rarest, context.lexicon.Zipf(word.toLower()));
    cesure += editor::Cesure(p);
  }
  int mostUsed = 0;
  for (const auto& [key, uses] : keyUses) mostUsed = std::max(mostUsed, uses);
  out << "puzzles\t" << table.size() << '\n';
  for (const auto& [kind, n] : kinds) out << "kind\t" << kind << '\t' << n << '\n';
  for (const auto& [level, n] : levels)
    out << "difficulty\t" << level << '\t' << n << " (" << redividedBy[level] << " re-divided)\n";
  out << "re-divided (a key split by a word break, or two keys or more)\t" << redivided << '\n';
  out << "one key and one letter\t" << keyAndLetter << '\n';
  int mostFormula = 0;
  for (const auto& [formula, n] : formulas) mostFormula = std::max(mostFormula, n);
  out << "most puzzles one formula is in\t" << mostFormula << '\n';
  out << "graphemes\t" << graphemes << " of " << letters << " letters ("
      << QString::number(100.0 * graphemes / std::max(1, letters), 'f', 1) << " %)\n";
  out << "longest run of graphemes\t" << maxRun << '\n';
  out << "keys split by a word break (cesure)\t" << cesure << '\n';
  out << "distinct keys used\t" << keyUses.size() << " of " << context.manifest.size() << '\n';
  out << "most puzzles one key is in\t" << mostUsed << '\n';
  out << "rarest answer word (Zipf)\t" << rarest << '\n';
  std::map<QString, int> findings;
  for (const editor::Finding& f : editor::Check(table, context)) findings[f.rule]++;
  for (const editor::Rule& rule : editor::Rules()) out << "findings\t" << rule.name << '\t' << findings[rule.name] << '\n';
}

// Builds a collection from `pool`, best first: rows that fail a rule of their
// own are passed over, and a row is taken only when the collection's rules
// still hold with it. Re-divided rows go first, phrases before words; the
// others follow while the collection's shares allow. Numbered from the
// easiest, by measured score. Rows already in the table are taken first, so
// a collection chosen again keeps what the editor read.
std::vector<editor::Puzzle> Select(std::vector<editor::Puzzle> pool, const editor::Context& context, int target) {
  // Rows already in the table come first (number > 0), the rest by appeal.
  std::stable_sort(pool.begin(), pool.end(), [&](const editor::Puzzle& a, const editor::Puzzle& b) {
    if ((a.number > 0) != (b.number > 0)) return a.number > 0;
    return editor::Appeal(a, context.lexicon) > editor::Appeal(b, context.lexicon);
  });
  std::vector<editor::Puzzle> chosen;
  const auto findings = [&](const std::vector<editor::Puzzle>& rows) {
    return editor::CheckScope(rows, context, editor::Rule::Scope::kCollection).size();
  };
  std::set<QString> seen;
  const auto pass = [&](bool tableOnly, bool redivided, bool phrases) {
    for (const editor::Puzzle& p : pool) {
      if (static_cast<int>(chosen.size()) >= target) return;
      if (tableOnly && p.number == 0) return;  // the table's rows come first in the pool
      if (editor::Redivided(p) != redivided || (p.Words().size() > 1) != phrases) continue;
      if (seen.contains(p.answer) || !editor::CheckOne(p, context).empty()) continue;
      if (!redivided) {
        const auto re = std::count_if(chosen.begin(), chosen.end(), editor::Redivided);
        if (static_cast<double>(re) / static_cast<double>(chosen.size() + 1) < editor::kLeastRedividedShare) return;
        // The collection ends at most twice as large as its re-divided rows.
        const auto size = std::min<double>(target, 2.0 * static_cast<double>(re));
        const auto kl = std::count_if(chosen.begin(), chosen.end(), editor::KeyAndLetter) + editor::KeyAndLetter(p);
        if (static_cast<double>(kl) > editor::kMostKeyAndLetterShare * size) continue;
      }
      const size_t before = findings(chosen);
      chosen.push_back(p);
      if (findings(chosen) > before) {
        chosen.pop_back();
        continue;
      }
      seen.insert(p.answer);
    }
  };
  // The table's rows keep their keys before any candidate takes one.
  for (bool tableOnly : {true, false})
    for (bool redivided : {true, false})
      for (bool phrases : {true, false}) pass(tableOnly, redivided, phrases);
  std::stable_sort(chosen.begin(), chosen.end(), [&](const editor::Puzzle& a, const editor::Puzzle& b) {
    return editor::DifficultyScore(a, context.lexicon) < editor::DifficultyScore(b, context.lexicon);
  });
  for (size_t i = 0; i < chosen.size(); ++i) chosen[i].number = static_cast<int>(i + 1);
  return chosen;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCommandLineParser parser;
  parser.setApplicationDescription("Proposes first readings for rebus answers.");
  parser.addHelpOption();
  const QCommandLineOption zipf("zipf", "Least Zipf frequency of a word answer.", "Z", "3.5");
  const QCommandLineOption minKeys("min-keys", "Least number of keys.", "N", "1");
  const QCommandLineOption perAnswer("per-answer", "Readings shown per answer.", "N", "3");
  const QCommandLineOption puzzles("puzzles", "The puzzles folder.", "DIR", CORVELLA_PUZZLES_DIR);
  const QCommandLineOption table("table", "Collection table whose answers are left out.", "FILE");
  const QCommandLineOption target("target", "select: rows in the collection.", "N", "600");
  parser.addOptions({zipf, minKeys, perAnswer, puzzles, table, target});
  parser.addPositionalArgument("mode", "words, or phrases FILE");
  parser.process(app);
  const QStringList args = parser.positionalArguments();
  try {
    const QString dir = parser.value(puzzles);
    const editor::Lexicon lexicon(dir + "/editor");
    const editor::Manifest manifest = editor::ReadManifest(dir + "/pictograms/manifest.tsv");
    const editor::Context context{lexicon, manifest};
    const QString tablePath = parser.isSet(table) ? parser.value(table) : dir + "/collection.tsv";
    std::set<QString> taken;
    if (QFile::exists(tablePath))
      for (const collection::Puzzle& p : collection::ReadTable(tablePath))
        taken.insert(QString(p.answer).remove(' '));

    QTextStream out(stdout);
    if (args.value(0) == "stats") {
      Stats(collection::ReadTable(tablePath), context, out);
      return 0;
    }
    if (args.value(0) == "scores") {
      for (const editor::Puzzle& p : collection::ReadTable(tablePath))
        out << QStringLiteral("%1").arg(p.number, 4, 10, QLatin1Char('0')) << '\t' << p.Reading() << '\t' << p.answer
            << '\t' << QString::number(editor::DifficultyScore(p, lexicon), 'f', 2) << '\t'
            << collection::DifficultyWord(editor::MeasuredDifficulty(p, lexicon)) << '\n';
      return 0;
    }
    if (args.value(0) == "check" && args.size() == 2) {
      // Rows a person wrote, "reading<TAB>ANSWER" a line: what each rule a
      // row must pass alone says of it.
      QFile file(args[1]);
      if (!file.open(QIODevice::ReadOnly)) throw collection::Error((args[1] + ": " + file.errorString()).toStdString());
      for (const QByteArray& line : file.readAll().split('\n')) {
        const QStringList f = QString::fromUtf8(line).split('\t');
        if (f.size() < 2 || f[0].startsWith('#')) continue;
        editor::Puzzle p;
        try {
          p.reading = collection::ParseReading(f[0]);
        } catch (const collection::Error& e) {
          out << f[0] << '\t' << f[1] << "\tmalformed: " << e.what() << '\n';
          continue;
        }
        p.answer = f[1];
        p.difficulty = editor::MeasuredDifficulty(p, lexicon);
        QStringList why;
        for (const editor::Finding& finding : editor::CheckOne(p, context)) why << finding.rule + ": " + finding.why;
        out << p.Reading() << '\t' << p.answer << '\t' << (why.isEmpty() ? "passes" : why.join("; ")) << '\n';
      }
      return 0;
    }
    if (args.value(0) == "select") {
      std::vector<editor::Puzzle> pool;
      for (editor::Puzzle p : collection::ReadTable(tablePath)) {
        p.difficulty = editor::MeasuredDifficulty(p, lexicon);
        pool.push_back(p);
      }
      for (const QString& path : args.mid(1)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) throw collection::Error((path + ": " + file.errorString()).toStdString());
        for (const QByteArray& line : file.readAll().split('\n')) {
          const QStringList f = QString::fromUtf8(line).split('\t');
          if (f.size() < 2 || f[0].startsWith('#')) continue;
          editor::Puzzle p;
          p.reading = collection::ParseReading(f[0]);
          p.answer = f[1];
          p.difficulty = editor::MeasuredDifficulty(p, lexicon);
          pool.push_back(p);
        }
      }
      const std::vector<editor::Puzzle> chosen = Select(pool, context, parser.value(target).toInt());
      int number = 0;
      for (const editor::Puzzle& p : chosen)
        out << QStringLiteral("%1").arg(++number, 4, 10, QLatin1Char('0')) << '\t' << p.Reading() << '\t' << p.answer
            << '\t' << collection::DifficultyWord(p.difficulty) << '\n';
      return 0;
    }
    QStringList answers;
    if (args.value(0) == "words") {
      static const QRegularExpression plain("^[a-z]{5,13}$");
      for (const QString& word : lexicon.CommonWords(parser.value(zipf).toDouble()))
        if (plain.match(word).hasMatch()) answers << word.toUpper();
    } else if (args.value(0) == "pairs") {
      static const QRegularExpression plain("^[a-z]{4,10}$");
      // Words that start or end the phrases people say most: prepositions,
      // articles, a few verbs, adverbs and possessives.
      const QStringList before = {"a",   "al",   "da",   "dal",  "di",    "del",  "in",   "nel",  "con",
                                  "su",  "sul",  "per",  "tra",  "fra",   "il",   "la",   "lo",   "le",
                                  "un",  "una",  "non",  "che",  "ma",    "se",   "mi",   "ti",   "si",
                                  "ci",  "ne",   "col",  "far",  "dar",   "fare", "dare", "stare", "avere",
                                  "buon", "bel", "gran", "mal",  "ben",   "tutto", "ogni", "senza", "dopo",
                                  "sotto", "sopra", "come", "dove", "molto", "poco", "tre",  "due",  "mio",
                                  "era", "ora",  "poi",  "mai",  "sempre"};
      const QStringList after = {"mio", "mia",  "tuo", "tua",   "suo",   "sua",  "mai",  "qui",  "poi",
                                 "ora", "bene", "male", "via",  "fuori", "dentro", "sempre", "ancora", "tanto"};
      for (const QString& word : lexicon.CommonWords(parser.value(zipf).toDouble()))
        if (plain.match(word).hasMatch()) {
          for (const QString& first : before) answers << (first + " " + word).toUpper();
          for (const QString& last : after) answers << (word + " " + last).toUpper();
        }
    } else if (args.value(0) == "phrases" && args.size() == 2) {
      QFile file(args[1]);
      if (!file.open(QIODevice::ReadOnly)) throw collection::Error((args[1] + ": " + file.errorString()).toStdString());
      for (const QByteArray& line : file.readAll().split('\n')) {
        const QString phrase = QString::fromUtf8(line).simplified().toUpper();
        if (!phrase.isEmpty() && !phrase.startsWith('#')) answers << phrase;
      }
    } else {
      std::fprintf(stderr, "%s", qPrintable(parser.helpText()));
      return 1;
    }

    for (const QString& answer : answers) {
      if (taken.contains(QString(answer).remove(' '))) continue;
      int shown = 0;
      for (const editor::Puzzle& p : editor::Readings(answer, context, 50)) {
        if (editor::KeyCount(p) < parser.value(minKeys).toInt()) continue;
        out << p.Reading() << '\t' << p.answer << '\t' << collection::DifficultyWord(p.difficulty) << '\t'
            << QString::number(editor::Appeal(p, lexicon), 'f', 2) << '\n';
        if (++shown == parser.value(perAnswer).toInt()) break;
      }
      out.flush();
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "corvella_candidates: %s\n", e.what());
    return 1;
  }
}
