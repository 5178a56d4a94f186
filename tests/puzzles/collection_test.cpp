// The bundled rebus collection: every composed puzzle in the bundle is a picture
// carrying its own solution, the collection is numbered without gaps and never
// repeats a solution, and the composer's PNG mode and its table checks work.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <map>
#include <ostream>
#include <set>

#include "collection.h"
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
  QStringList reading;            // the labels of its pictures and letters, in order
  QString hint;                   // the label of its hint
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
      if (cls == "picture" || cls == "letters") c.reading << label;
      if (cls == "hint") c.hint = label;
      if (xml.name() == u"text" || xml.attributes().hasAttribute("font-family")) c.hasFontText = true;
      if (xml.name() == u"description" && xml.namespaceUri() == QLatin1String(kDc) &&
          open.mid(open.size() - 4, 3) == QStringList{"metadata", "RDF", "Work"})
        c.description = xml.readElementText();
    }
    if (xml.isEndElement() || (xml.isStartElement() && xml.name() == u"description")) {
      if (!open.isEmpty()) open.removeLast();
    }
  }
  EXPECT_FALSE(xml.hasError()) << path.toStdString() << ": " << xml.errorString().toStdString();
  return c;
}

// The reading read aloud, with blanks and plus signs taken out.
QString Joined(const QString& reading) { return QString(reading).remove(QRegularExpression("[ +]")); }

}  // namespace

TEST(Collection, EveryBundledPuzzleIsAPictureCarryingItsSolution) {
  const QDir bundle(CORVELLA_PUZZLE_DIR);
  const QStringList files = bundle.entryList({"morlavin_????.lim"}, QDir::Files, QDir::Name);
  const std::vector<collection::Puzzle> table = collection::ReadTable(kTable);
  ASSERT_EQ(static_cast<size_t>(files.size()), table.size()) << "the bundle and the table disagree";
  EXPECT_GE(files.size(), 60);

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
    const QString solution = c.description.mid(equals + 3);
    EXPECT_EQ(Joined(reading), solution);
    EXPECT_EQ(c.reading.join(" + "), reading) << "the pictures and letters drawn are not the reading";
    EXPECT_EQ(c.description, table[i].Description()) << "the bundle is stale";

    const QRegularExpressionMatch hint = QRegularExpression("^Soluzione: una parola di (\\d+) lettere$").match(c.hint);
    ASSERT_TRUE(hint.hasMatch()) << "hint: \"" << c.hint.toStdString() << "\"";
    EXPECT_EQ(hint.captured(1).toInt(), solution.size());
    EXPECT_TRUE(solutions.insert(solution).second) << solution.toStdString() << " repeats";
  }
}

// Each pictogram is drawn once and used: one that no row names is dead weight,
// and a row naming a missing one must stop the build, not draw a hole.
TEST(Collection, EveryPictogramIsUsedAndEveryPictureHasOne) {
  std::map<QString, int> uses;
  for (const QString& name : QDir(kPictograms).entryList({"*.svg"}, QDir::Files)) uses[name.chopped(4)] = 0;
  for (const collection::Puzzle& puzzle : collection::ReadTable(kTable))
    for (const collection::Part& part : puzzle.reading)
      if (part.picture) {
        EXPECT_TRUE(uses.contains(part.text.toLower())) << "rebus " << puzzle.number << ": no pictogram for "
                                                         << part.text.toStdString();
        ++uses[part.text.toLower()];
      }
  for (const auto& [name, count] : uses) EXPECT_GT(count, 0) << name.toStdString() << ".svg is never used";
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
  // A reading of 101 letters: a description of 505 characters.
  const auto LongRow = [] {
    std::string reading = "A", solution = "A";
    for (int i = 0; i < 100; ++i) reading += " + A", solution += "A";
    return "0001\t" + reading + "\t" + solution;
  };
  const struct {
    std::string row;
    const char* says;
  } cases[] = {
      {"0001\t[NAVE] + TA\tNAVETTA", "spells NAVETA, not NAVETTA"},
      {"0001\t[NAVE] + tta\tNAVETTA", "neither [PICTURE] nor capital letters"},
      {"0001\t[NAVE] + TTA", "separated by tabs"},
      {"001\t[NAVE] + TTA\tNAVETTA", "not 0001-9999"},
      {"0001\t[NAVE] + TTA\tNAVETTA\n0001\t[RE] + BUS\tREBUS", "number 0001 repeats"},
      {"0001\t[NAVE] + TTA\tNAVETTA\n0002\tNAVE + TTA\tNAVETTA", "solution NAVETTA repeats"},
      {"0001\t[NAVICELLA] + TTA\tNAVICELLATTA", "navicella.svg"},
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
  WriteFile(dir.path() / "table.tsv", "0001\t[NAVE] + TTA\tNAVETTA\n0002\t[RE] + [BUS]\tREBUS\n");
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
