// corvella_composer: writes the bundled puzzles from the collection table.
//
//   corvella_composer [--png [--size WxH]] [--only NNNN[,NNNN...]] [--fonts DIR] TABLE PICTOGRAMS OUTPUT
//
//   TABLE       the collection table (puzzles/collection.tsv)
//   PICTOGRAMS  the folder of pictograms (puzzles/pictograms), NAME.svg for [NAME]
//   OUTPUT      the puzzle folder to write, created if missing; each puzzle goes to
//               OUTPUT/morlavin_NNNN.lim
//   --png       write PNG pictures (the solution in a "Description" text chunk)
//               instead of SVG; for systems with no SVG decoder
//   --size      the PNG pictures' size, the page fitted within it with its aspect
//               kept (default 1920x1200; each side at most 8192)
//   --only      compose only these numbers; otherwise the whole table is written and
//               puzzle files in OUTPUT whose number left the table are removed
//   --fonts     a folder holding LiberationSans-Regular.ttf and -Bold.ttf (default:
//               the fonts-liberation2, then fonts-liberation install folders)
//
// Exit status 0 on success; 1 with a message on standard error otherwise.
#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QImageWriter>
#include <QSaveFile>

#include <cstdio>
#include <set>

#include "collection.h"

namespace {

void Write(const QString& path, const QByteArray& bytes) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
    throw collection::Error((path + ": " + file.errorString()).toStdString());
}

void WritePng(const QString& path, const QImage& image) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) throw collection::Error((path + ": " + file.errorString()).toStdString());
  QImageWriter writer(&file, "png");
  if (!writer.write(image) || !file.commit())
    throw collection::Error((path + ": " + writer.errorString() + " " + file.errorString()).toStdString());
}

// "WxH" as a size, each side from 1 to 8192: the page stays far below the
// players' 64-megapixel limit.
QSize ParseSize(const QString& text) {
  const QStringList sides = text.split('x');
  bool wide = false, high = false;
  const int width = sides.size() == 2 ? sides[0].toInt(&wide) : 0;
  const int height = sides.size() == 2 ? sides[1].toInt(&high) : 0;
  if (!wide || !high || width < 1 || height < 1 || width > 8192 || height > 8192)
    throw collection::Error(("--size " + text + ": expected WIDTHxHEIGHT, each from 1 to 8192").toStdString());
  return QSize(width, height);
}

// Puzzle files whose number is no longer in the table would still be counted.
void RemoveStale(QDir out, const std::set<QString>& written) {
  const QStringList present = out.entryList({"morlavin_????.lim"}, QDir::Files);
  for (const QString& name : present)
    if (!written.contains(name) && !out.remove(name))
      throw collection::Error(("cannot remove " + out.filePath(name)).toStdString());
}

}  // namespace

int main(int argc, char** argv) {
  // A build step: it never needs a screen.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QCommandLineParser parser;
  parser.setApplicationDescription("Writes Corvella's puzzles from the collection table.");
  parser.addHelpOption();
  const QCommandLineOption png("png", "Write PNG pictures instead of SVG.");
  const QCommandLineOption size("size", "Size of the PNG pictures (default 1920x1200).", "WxH", "1920x1200");
  const QCommandLineOption only("only", "Compose only these numbers.", "NNNN,...");
  const QCommandLineOption fonts("fonts", "Folder of the Liberation Sans files.", "DIR");
  parser.addOptions({png, size, only, fonts});
  parser.addPositionalArgument("TABLE", "The collection table.");
  parser.addPositionalArgument("PICTOGRAMS", "The folder of pictograms.");
  parser.addPositionalArgument("OUTPUT", "The puzzle folder to write.");
  parser.process(app);
  const QStringList args = parser.positionalArguments();
  if (args.size() != 3) {
    std::fprintf(stderr, "%s", qPrintable(parser.helpText()));
    return 1;
  }
  try {
    const QSize pngSize = ParseSize(parser.value(size));
    const std::vector<collection::Puzzle> puzzles = collection::ReadTable(args[0]);
    std::set<int> wanted;
    if (parser.isSet(only))
      for (const QString& n : parser.value(only).split(',')) wanted.insert(n.toInt());
    const collection::Composer composer(
        args[1], parser.isSet(fonts) ? QStringList{parser.value(fonts)} : collection::Composer::DefaultFontDirs());
    QDir out(args[2]);
    if (!out.mkpath(".")) throw collection::Error(("cannot create " + args[2]).toStdString());
    // Every puzzle is composed before any is written, so a broken row or a
    // missing pictogram leaves the folder as it was.
    std::vector<const collection::Puzzle*> chosen;
    for (const collection::Puzzle& puzzle : puzzles) {
      if (!wanted.empty() && !wanted.contains(puzzle.number)) continue;
      composer.Svg(puzzle);
      chosen.push_back(&puzzle);
    }
    std::set<QString> written;
    for (const collection::Puzzle* puzzle : chosen) {
      const QString path = out.filePath(puzzle->FileName());
      if (parser.isSet(png))
        WritePng(path, composer.Png(*puzzle, pngSize));
      else
        Write(path, composer.Svg(*puzzle));
      written.insert(puzzle->FileName());
    }
    if (wanted.empty()) RemoveStale(out, written);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "corvella_composer: %s\n", e.what());
    return 1;
  }
}
