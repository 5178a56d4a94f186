// The bundled rebus collection: every composed puzzle in the bundle is a picture
// carrying its own solution, the collection is numbered without gaps, every row
// passes the editor's checks (and each check catches the fault it is for), and
// the composer's PNG mode and its table checks work.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <map>
#include <optional>
#include <ostream>
#include <set>

#include "collection.h"
#include "editor.h"
#include "support.h"

// Failures show texts as text.
void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {

const QString kTable = CORVELLA_COLLECTION "/collection.tsv";
const QString kPictograms = CORVELLA_COLLECTION "/pictograms";
const char* const kRdf = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
const char* const kDc = "http://purl.org/dc/elements/1.1/";

// What a composed puzzle says about itself, read back with an XML reader.
struct Composed {
  QString description;            // metadata > RDF > Work > dc:description
  QString rights;                 // metadata > RDF > Work > dc:rights
  QStringList groups;             // the labels of its groups, in order
  QStringList keys;               // the labels of its keys, in order
  QString hint;                   // the label of its hint
  QString difficulty;             // the label of its difficulty
  bool hasFontText = false;       // any <text> or font-family: the picture would need a font
};

Composed ReadComposed(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  QXmlStreamReader xml(&file);
  Composed c;
  QStringList open;  // element names from the root down
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement()) {
      open << xml.name().toString();
      const QString cls = xml.attributes().value("class").toString();
      const QString label = xml.attributes().value("aria-label").toString();
      if (cls == "group") c.groups << label;
      if (cls == "key") c.keys << label;
      if (cls == "hint") c.hint = label;
      if (cls == "difficulty") c.difficulty = label;
      if (xml.name() == u"text" || xml.attributes().hasAttribute("font-family")) c.hasFontText = true;
      const bool inWork = open.mid(open.size() - 4, 3) == QStringList{"metadata", "RDF", "Work"};
      if (xml.name() == u"description" && xml.namespaceUri() == QLatin1String(kDc) && inWork)
        c.description = xml.readElementText();
      if (xml.name() == u"rights" && xml.namespaceUri() == QLatin1String(kDc) && inWork)
        c.rights = xml.readElementText();
    }
    if (xml.isEndElement() ||
        (xml.isStartElement() && (xml.name() == u"description" || xml.name() == u"rights"))) {
      if (!open.isEmpty()) open.removeLast();
    }
  }
  EXPECT_FALSE(xml.hasError()) << path.toStdString() << ": " << xml.errorString().toStdString();
  return c;
}

// The reading's letters, with blanks and commas taken out.
QString Joined(const QString& reading) { return QString(reading).remove(QRegularExpression("[ ,]")).toUpper(); }

// The smallest screen a player is maximized on: 800 x 600, less a task bar.
// Capitals 16 px high there are twice those of the desktop's own 9 pt text.
constexpr double kSmallestWindowScale = std::min(800.0 / collection::Composer::kPageWidth,
                                                 560.0 / collection::Composer::kPageHeight);
constexpr double kLeastCapHeight = 16;

}  // namespace

TEST(Collection, EveryBundledPuzzleIsAPictureCarryingItsSolution) {
  const QDir bundle(CORVELLA_PUZZLE_DIR);
  const QStringList files = bundle.entryList({"morlavin_????.lim"}, QDir::Files, QDir::Name);
  const std::vector<collection::Puzzle> table = collection::ReadTable(kTable);
  ASSERT_EQ(static_cast<size_t>(files.size()), table.size()) << "the bundle and the table disagree";
  EXPECT_GE(files.size(), 60);

  const collection::Composer composer(kPictograms, collection::Composer::DefaultFontDirs());
  std::set<QString> solutions;
  for (qsizetype i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i].toStdString());
    // Numbered 0001 to N with no gap.
    EXPECT_EQ(files[i], QStringLiteral("morlavin_%1.lim").arg(i + 1, 4, 10, QLatin1Char('0')));
    const QString path = bundle.filePath(files[i]);

    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    EXPECT_EQ(reader.format(), "svg");
    const QImage picture = reader.read();
    EXPECT_FALSE(picture.isNull()) << reader.errorString().toStdString();

    const Composed c = ReadComposed(path);
    EXPECT_FALSE(c.hasFontText) << "visible text must be outlines";
    const qsizetype equals = c.description.lastIndexOf(" = ");
    ASSERT_GT(equals, 0) << "description: \"" << c.description.toStdString() << "\"";
    const QString reading = c.description.left(equals);
    const QString answer = c.description.mid(equals + 3);
    EXPECT_EQ(Joined(reading), QString(answer).remove(' '));
    EXPECT_EQ(c.groups.join(", "), reading) << "the keys and graphemes drawn are not the reading";
    EXPECT_EQ(c.description, table[i].Description()) << "the bundle is stale";
    EXPECT_EQ(c.rights, collection::kLicence);
    EXPECT_EQ(c.difficulty, collection::DifficultyWord(table[i].difficulty).toUpper());
    QStringList keys;
    for (const collection::Group& g : table[i].reading)
      if (!g.key.isEmpty()) keys << g.key;
    EXPECT_EQ(c.keys, keys);

    // The diagram is the answer's word lengths.
    const QRegularExpressionMatch hint = QRegularExpression("^Diagramma \\(([0-9 ]+)\\): (una parola|frase di (\\d+) parole)$").match(c.hint);
    ASSERT_TRUE(hint.hasMatch()) << "hint: \"" << c.hint.toStdString() << "\"";
    QStringList lengths;
    for (const QString& word : answer.split(' ')) lengths << QString::number(word.size());
    EXPECT_EQ(hint.captured(1), lengths.join(' '));
    EXPECT_TRUE(solutions.insert(answer).second) << answer.toStdString() << " repeats";

    // Every letter on the page is legible on the smallest screen.
    EXPECT_GE(composer.SmallestCapHeight(table[i]) * kSmallestWindowScale, kLeastCapHeight);
  }
}

// The pictogram library and its manifest agree: a file without a row has no
// credit, a row without a file draws a hole; a key whose emoji the CLDR names
// otherwise says why an Italian still names it so, and a drawing of ours, an
// OpenMoji file or a plural made from another key is credited as such.
TEST(Collection, EveryPictogramHasItsManifestRowAndCredit) {
  const editor::Manifest manifest = editor::ReadManifest(kPictograms + "/manifest.tsv");
  QFile creditsFile(kPictograms + "/CREDITS.md");
  ASSERT_TRUE(creditsFile.open(QIODevice::ReadOnly));
  const QString credits = QString::fromUtf8(creditsFile.readAll());
  std::set<QString> files, rows;
  for (const QString& name : QDir(kPictograms).entryList({"*.svg"}, QDir::Files)) files.insert(name.chopped(4));
  for (const auto& [word, key] : manifest) {
    rows.insert(word);
    SCOPED_TRACE(word.toStdString());
    EXPECT_TRUE(QRegularExpression("^(openmoji:[0-9A-F-]+|drawn|plural:[a-z]+)$").match(key.source).hasMatch())
        << key.source.toStdString();
    // Several of a thing drawn together are its plural, made from its own picture.
    if (key.source.startsWith("plural:")) {
      const auto singular = manifest.find(key.source.mid(7));
      ASSERT_NE(singular, manifest.end()) << "no singular " << key.source.toStdString();
      EXPECT_FALSE(singular->second.source.startsWith("plural:"));
      EXPECT_EQ(key.author, singular->second.author) << "a plural adds no author";
      EXPECT_EQ(key.cldr, "-");
    }
    EXPECT_FALSE(key.author.isEmpty());
    if (key.source == "drawn") {
      EXPECT_EQ(key.author, "Corvella");
      EXPECT_EQ(key.cldr, "-");
    } else if (!key.source.startsWith("plural:")) {
      EXPECT_TRUE(credits.contains("\n- " + key.author + ": ")) << key.author.toStdString() << " is not credited";
    }
    if (key.cldr != "-" && key.cldr != word) {
      EXPECT_TRUE(key.note.size() > 1) << "CLDR names it \"" << key.cldr.toStdString() << "\": the note must say why";
    }
  }
  EXPECT_EQ(files, rows);
  EXPECT_GE(manifest.size(), 150u);
  for (const char* shipped : {"CREDITS.md", "LICENSE-CC-BY-SA-4.0.txt"})
    EXPECT_TRUE(QFile::exists(kPictograms + "/" + shipped)) << shipped;
}

namespace {

const editor::Lexicon& Words() {
  static const editor::Lexicon lexicon(CORVELLA_COLLECTION "/editor");
  return lexicon;
}

const editor::Manifest& Pictograms() {
  static const editor::Manifest manifest = editor::ReadManifest(kPictograms + "/manifest.tsv");
  return manifest;
}

// A row of a fixture: "F arco, M pere" spelling "FAR COMPERE"; its difficulty
// is the measured one unless given.
collection::Puzzle Row(int number, const QString& reading, const QString& answer,
                       std::optional<collection::Difficulty> difficulty = {}) {
  collection::Puzzle p;
  p.number = number;
  p.reading = collection::ParseReading(reading);
  p.answer = answer;
  p.difficulty = difficulty ? *difficulty : editor::MeasuredDifficulty(p, Words());
  return p;
}

std::vector<collection::Puzzle> Times(int count, const QString& reading, const QString& answer) {
  std::vector<collection::Puzzle> rows;
  for (int i = 1; i <= count; ++i) rows.push_back(Row(i, reading, answer + QString(i, 'A')));
  return rows;
}

std::set<std::string> RulesFiring(const std::vector<collection::Puzzle>& rows, const editor::Manifest& manifest) {
  std::set<std::string> names;
  for (const editor::Finding& f : editor::Check(rows, {Words(), manifest})) names.insert(f.rule.toStdString());
  return names;
}

}  // namespace

// The editor's checks over the whole collection: no row breaks any of them.
TEST(Collection, EveryRowPassesTheEditorsChecks) {
  const std::vector<collection::Puzzle> table = collection::ReadTable(kTable);
  std::map<QString, QStringList> byRule;
  for (const editor::Finding& f : editor::Check(table, {Words(), Pictograms()}))
    byRule[f.rule] << QStringLiteral("  %1: %2").arg(f.number, 4, 10, QLatin1Char('0')).arg(f.why);
  for (const editor::Rule& rule : editor::Rules())
    EXPECT_FALSE(byRule.contains(rule.name)) << rule.name << " (" << rule.says << "):\n"
                                             << byRule[rule.name].join('\n').toStdString();
}

// Each rule, on a small fixture: it catches the bad rows and lets the good
// ones through. Every rule has its fixture here.
TEST(Collection, EachRuleCatchesItsFaultAndOnlyThat) {
  using collection::Difficulty;
  // The swap rule needs a key with another name that spells a word: a crafted
  // row of the manifest, a bow also called "orco".
  editor::Manifest swapped = Pictograms();
  swapped["arco"].word = "arco";
  swapped["arco"].also = {"orco"};
  editor::Manifest plain = Pictograms();
  plain["arco"].word = "arco";
  plain["arco"].also = {"arcobaleno"};
  // A bow one reader named otherwise, and one never read.
  editor::Manifest misread = plain, unread = plain;
  misread["arco"].blind = {"arco", "freccia"};
  unread["arco"].blind = {};
  const struct {
    const char* rule;
    std::vector<collection::Puzzle> bad, good;
    const editor::Manifest* manifest = nullptr;  // for the bad rows; the good ones get `plain`
  } fixtures[] = {
      {"spells", {Row(1, "sole, NNI", "SOLENNE")}, {Row(1, "sole, NNE", "SOLENNE")}},
      {"answer-repeats",
       {Row(1, "sole NNE", "SOLENNE"), Row(2, "SO, luna NNE", "SOLENNE")},
       {Row(1, "sole NNE", "SOLENNE"), Row(2, "S pera NZA", "SPERANZA")}},
      {"answer-repeats",
       {Row(1, "S pera NZA", "SPERANZA"), Row(2, "S pera NZE", "SPERANZE")},
       {Row(1, "S pera NZA", "SPERANZA"), Row(2, "sole NNE", "SOLENNE")}},
      {"answer-repeats",
       {Row(1, "STU dente", "STUDENTE"), Row(2, "STU denti", "STUDENTI")},
       {Row(1, "STU dente", "STUDENTE"), Row(2, "S pera NZA", "SPERANZA")}},
      {"same-letters-moved", {Row(1, "P arco", "PARCO"), Row(2, "arco P", "ARCOP")},
       {Row(1, "P arco", "PARCO"), Row(2, "M arco", "MARCO")}},
      {"graphemes-in-a-row", {Row(1, "S pera NZA, SA luna", "SPERANZASALUNA")},
       {Row(1, "S pera NZA, luna", "SPERANZALUNA")}},
      {"keys-carry-half", {Row(1, "re GAL", "REGAL")}, {Row(1, "ape RTO", "APERTO")}},
      {"gives-itself-away", {Row(1, "stella RE", "STELLARE")}, {Row(1, "sole NNE", "SOLENNE")}},
      {"gives-itself-away", {Row(1, "nave TTA", "NAVETTA")}, {Row(1, "S pera NZA", "SPERANZA")}},
      {"gives-itself-away", {Row(1, "pesce, cane", "PESCECANE")}, {Row(1, "P arco", "PARCO")}},
      {"gives-itself-away", {Row(1, "GIRA sole", "GIRASOLE")}, {Row(1, "sole NNE", "SOLENNE")}},
      {"gives-itself-away", {Row(1, "occhi O", "OCCHIO")}, {Row(1, "GIN occhi O", "GINOCCHIO")}},
      {"gives-itself-away", {Row(1, "ricci O", "RICCIO")}, {Row(1, "U topi A", "UTOPIA")}},
      {"gives-itself-away", {Row(1, "DIN uovo, luna", "DI NUOVO LUNA")}, {Row(1, "DIN uovo", "DI NUOVO")}},
      {"known-words", {Row(1, "sole NNX", "SOLENNX")}, {Row(1, "sole NNE", "SOLENNE")}},
      {"common-words", {Row(1, "sole RZIA", "SOLERZIA")}, {Row(1, "sole NNE", "SOLENNE")}},
      {"decent", {Row(1, "MER, DA", "MERDA")}, {Row(1, "sole NNE", "SOLENNE")}},
      {"key-in-manifest", {Row(1, "S orbo, NE", "SORBONE")}, {Row(1, "sole NNE", "SOLENNE")}},
      {"key-overuse", Times(7, "sole", "SOLE"), Times(6, "sole", "SOLE")},
      {"swap", {Row(1, "P arco", "PARCO")}, {Row(1, "P arco", "PARCO")}, &swapped},
      {"difficulty", {Row(1, "sole NNE", "SOLENNE", Difficulty::kHard)}, {Row(1, "sole NNE", "SOLENNE")}},
      {"named-first", {Row(1, "P arco", "PARCO")}, {Row(1, "P arco", "PARCO")}, &misread},
      {"named-first", {Row(1, "P arco", "PARCO")}, {Row(1, "P arco", "PARCO")}, &unread},
      // The key whole inside a word of its root; an answer naming what it shows or does.
      {"family", {Row(1, "moto RE", "MOTORE")}, {Row(1, "C ape LLO", "CAPELLO")}},
      {"family", {Row(1, "U nave, LA", "UNA VELA")}, {Row(1, "U nave, NDO", "UNA VENDO")}},
      {"usual-forms", {Row(1, "C api RLO", "CAPIRLO")}, {Row(1, "C api RE", "CAPIRE")}},
      {"usual-forms", {Row(1, "C api, amo", "CAPIAMO")}, {Row(1, "C api TO", "CAPITO")}},
      {"usual-forms", {Row(1, "SA remo", "SAREMO")}, {Row(1, "P ape RE", "PAPERE")}},
      {"set-phrases", {Row(1, "IL cane", "IL CANE")}, {Row(1, "DIN uovo", "DI NUOVO")}},
      {"editor-cut", {Row(1, "AL lago", "AL LAGO")}, {Row(1, "DIN uovo", "DI NUOVO")}},
      {"divided-anew", {Row(1, "IL cane", "IL CANE")}, {Row(1, "DIN uovo", "DI NUOVO")}},
      {"hard-is-redivided", {Row(1, "P arco", "PARCO", Difficulty::kHard)},
       {Row(1, "S ape, re", "SAPERE", Difficulty::kHard), Row(2, "F arco, M pere", "FAR COMPERE", Difficulty::kHard)}},
      // One or several of a key with the same letters beside it are one formula.
      {"formula", {Row(1, "U nave", "UNAVE"), Row(2, "U navi", "UNAVI"), Row(3, "U nave, sole", "UNAVESOLE")},
       {Row(1, "U nave", "UNAVE"), Row(2, "U navi", "UNAVI"), Row(3, "A nave", "ANAVE")}},
      {"word-reuse", {Row(1, "DIN uovo", "DI NUOVO"), Row(2, "N uovo", "NUOVO"), Row(3, "DAN uovo", "DA NUOVO")},
       {Row(1, "DIN uovo", "DI NUOVO"), Row(2, "N uovo", "NUOVO"), Row(3, "N uova", "NUOVA")}},
      {"redivided-share", {Row(1, "P arco", "PARCO"), Row(2, "sole NNE", "SOLENNE")},
       {Row(1, "P arco", "PARCO"), Row(2, "S ape, re", "SAPERE")}},
      {"key-and-letter-share", {Row(1, "P arco", "PARCO"), Row(2, "S ape, re", "SAPERE")},
       {Row(1, "sole NNE", "SOLENNE"), Row(2, "S ape, re", "SAPERE")}},
  };
  std::set<std::string> covered;
  for (const auto& f : fixtures) {
    SCOPED_TRACE(f.rule);
    covered.insert(f.rule);
    const editor::Manifest& bad = f.manifest ? *f.manifest : Pictograms();
    const editor::Manifest& good = f.manifest ? plain : Pictograms();
    EXPECT_TRUE(RulesFiring(f.bad, bad).contains(f.rule)) << "the bad rows pass";
    EXPECT_FALSE(RulesFiring(f.good, good).contains(f.rule)) << "the good rows fail";
  }
  for (const editor::Rule& rule : editor::Rules()) EXPECT_TRUE(covered.contains(rule.name)) << rule.name << " has no fixture";
}

// The generator proposes readings of a phrase a person wrote, each of which
// passes every rule a puzzle must pass, and spells the phrase.
TEST(Collection, TheGeneratorFindsReadingsThatPassTheChecks) {
  const editor::Context context{Words(), Pictograms()};
  for (const char* answer : {"FAR COMPERE", "SPERANZA"}) {
    SCOPED_TRACE(answer);
    const std::vector<collection::Puzzle> found = editor::Readings(answer, context, 10);
    EXPECT_FALSE(found.empty());
    for (const collection::Puzzle& p : found) {
      EXPECT_EQ(p.answer, answer);
      EXPECT_EQ(p.Letters(), QString(answer).remove(' '));
      EXPECT_TRUE(editor::CheckOne(p, context).empty()) << p.Reading().toStdString();
    }
  }
  EXPECT_TRUE(editor::Readings("STELLARE", context, 10).size() < 10);
}

// The PNG size is a build setting: the page is fitted within the size asked,
// 1920 x 1200 when none is.
TEST(Collection, PngModeWritesPicturesWithTheirSolution) {
  const std::vector<collection::Puzzle> table = collection::ReadTable(kTable);
  const collection::Puzzle& last = table.back();
  const struct {
    QStringList size;
    QSize written;
  } cases[] = {{{}, {1920, 1200}}, {{"--size", "1280x800"}, {1280, 800}}, {{"--size", "1000x1000"}, {1000, 625}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size.join(' ').toStdString());
    TempDir out("corvella-png");
    QProcess composer;
    composer.start(CORVELLA_COMPOSER, QStringList{"--png"} + c.size +
                                          QStringList{"--only", QStringLiteral("1,%1").arg(last.number), kTable,
                                                      kPictograms, QString::fromStdString(out.path().string())});
    ASSERT_TRUE(composer.waitForFinished(60000));
    ASSERT_EQ(composer.exitCode(), 0) << composer.readAllStandardError().toStdString();

    const QDir dir(QString::fromStdString(out.path().string()));
    EXPECT_EQ(dir.entryList(QDir::Files), (QStringList{table.front().FileName(), last.FileName()}));
    for (const collection::Puzzle* puzzle : {&table.front(), &last}) {
      SCOPED_TRACE(puzzle->number);
      QImageReader reader(dir.filePath(puzzle->FileName()));
      reader.setDecideFormatFromContent(true);
      EXPECT_EQ(reader.format(), "png");
      EXPECT_EQ(reader.size(), c.written);
      EXPECT_EQ(reader.text("Description"), puzzle->Description());
      EXPECT_EQ(reader.text("Copyright"), collection::kLicence);
      const QImage picture = reader.read();
      ASSERT_FALSE(picture.isNull()) << reader.errorString().toStdString();
      EXPECT_EQ(picture.pixelColor(c.written.width() * 300 / 1920, c.written.height() / 2), QColor("#fbf6e9"))
          << "no puzzle background";
    }
  }
  // A size that is no size writes nothing.
  for (const char* size : {"1920", "0x1200", "1920x", "9000x5000", "axb"}) {
    TempDir out("corvella-png");
    QProcess composer;
    composer.start(CORVELLA_COMPOSER, {"--png", "--size", size, "--only", "1", kTable, kPictograms,
                                       QString::fromStdString(out.path().string())});
    ASSERT_TRUE(composer.waitForFinished(60000));
    EXPECT_EQ(composer.exitCode(), 1) << size;
    EXPECT_TRUE(composer.readAllStandardError().contains("--size")) << size;
    EXPECT_TRUE(QDir(QString::fromStdString(out.path().string())).entryList(QDir::Files).isEmpty()) << size;
  }
}

// A broken row stops the composer with a message naming the line, and nothing
// half-made is left behind for the launcher to count.
TEST(Collection, BrokenTablesStopTheComposer) {
  // Fifty keys: a description of 551 characters.
  const auto LongRow = [] {
    std::string reading = "sole", solution = "SOLE";
    for (int i = 0; i < 49; ++i) reading += ", sole", solution += " SOLE";
    return "0001\t" + reading + ", AB\t" + solution + "AB\tfacile";
  };
  const struct {
    std::string row;
    const char* says;
  } cases[] = {
      {"0001\tsole Nne\tSOLENNE\tfacile", "\"Nne\" is neither graphemes"},
      {"0001\tsole luna\tSOLELUNA\tfacile", "has two keys"},
      {"0001\tS NN sole\tSNNSOLE\tfacile", "written together"},
      {"0001\tsole, , NNE\tSOLENNE\tfacile", "empty group"},
      {"0001\tsole NNE\tSOLENNE", "separated by tabs"},
      {"0001\tsole NNE\tsolenne\tfacile", "not words of capitals"},
      {"0001\tsole NNE\tSOLE  NNE\tfacile", "not words of capitals"},
      {"0001\tsole NNE\tSOLENNE\tfacilissimo", "not facile, medio or difficile"},
      {"001\tsole NNE\tSOLENNE\tfacile", "not 0001-9999"},
      {"0001\tsole NNE\tSOLENNE\tfacile\n0001\tS pera NZA\tSPERANZA\tfacile", "number 0001 repeats"},
      {"0001\tnavicella TTA\tNAVICELLATTA\tfacile", "navicella.svg"},
      {LongRow(), "longer than 500"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    TempDir dir("corvella-table");
    WriteFile(dir.path() / "table.tsv", std::string("# a comment\n\n") + c.row + "\n");
    const QString out = QString::fromStdString((dir.path() / "out").string());
    QProcess composer;
    composer.start(CORVELLA_COMPOSER,
                   {QString::fromStdString((dir.path() / "table.tsv").string()), kPictograms, out});
    ASSERT_TRUE(composer.waitForFinished(60000));
    EXPECT_EQ(composer.exitCode(), 1);
    EXPECT_TRUE(composer.readAllStandardError().contains(c.says));
    EXPECT_TRUE(QDir(out).entryList({"morlavin_*"}, QDir::Files).isEmpty());
  }
}

// A row taken out of the table must not leave its old puzzle behind in the
// bundle, where the launcher would still count it; other files stay.
TEST(Collection, ComposingTheWholeTableRemovesPuzzlesThatLeftIt) {
  TempDir dir("corvella-stale");
  WriteFile(dir.path() / "table.tsv", "0001\tsole NNE\tSOLENNE\tfacile\n0002\tS pera NZA\tSPERANZA\tmedio\n");
  const fs::path out = dir.path() / "out";
  fs::create_directories(out);
  WriteFile(out / "morlavin_0003.lim", "left over");
  WriteFile(out / "notes.txt", "mine");
  QProcess composer;
  composer.start(CORVELLA_COMPOSER, {QString::fromStdString((dir.path() / "table.tsv").string()), kPictograms,
                                     QString::fromStdString(out.string())});
  ASSERT_TRUE(composer.waitForFinished(60000));
  ASSERT_EQ(composer.exitCode(), 0) << composer.readAllStandardError().toStdString();
  EXPECT_EQ(QDir(QString::fromStdString(out.string())).entryList(QDir::Files),
            (QStringList{"morlavin_0001.lim", "morlavin_0002.lim", "notes.txt"}));
}
