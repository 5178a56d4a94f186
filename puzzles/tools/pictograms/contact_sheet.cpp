// Renders pictograms into contact sheets, each picture with its word under it,
// through QtSvg, the renderer the composer uses. Each sheet is one SVG document
// that inlines the pictograms' drawings the way the composer does, so an id two
// pictograms share or a namespace lost with the root element shows up here.
//
//   contact_sheet [--columns N] [--cell PX] [--rows N] [--blind SEED --key FILE] OUT_PREFIX DIR_OR_SVG...
//
// writes OUT_PREFIX-1.png, OUT_PREFIX-2.png, ... and exits 1 if a pictogram
// is not well-formed or does not render. With --blind the pictures are
// shuffled and numbered instead of named, for a reader who must not see the
// words; which number is which word goes to the key FILE only.
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <algorithm>
#include <cstdio>
#include <random>

namespace {

QString Body(const QString& text) {
  const qsizetype open = text.indexOf(QRegularExpression("<svg[\\s>]"));
  const qsizetype body = open < 0 ? -1 : text.indexOf('>', open);
  const qsizetype close = text.lastIndexOf("</svg>");
  if (body < 0 || close < body) return {};
  return text.mid(body + 1, close - body - 1).trimmed();
}

bool WellFormed(const QByteArray& xml, QString* error) {
  QXmlStreamReader reader(xml);
  while (!reader.atEnd()) reader.readNext();
  if (reader.hasError()) *error = reader.errorString() + QStringLiteral(" at line %1").arg(reader.lineNumber());
  return !reader.hasError();
}

}  // namespace

int main(int argc, char** argv) {
  // No display is needed to draw into an image.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addHelpOption();
  parser.addOption({"columns", "Pictures a row.", "N", "12"});
  parser.addOption({"rows", "Rows a sheet.", "N", "8"});
  parser.addOption({"cell", "Width of a cell in pixels.", "PX", "160"});
  parser.addOption({"blind", "Shuffle with this seed and number the pictures instead of naming them.", "SEED"});
  parser.addOption({"key", "With --blind: where to write which number is which word.", "FILE"});
  parser.addPositionalArgument("OUT_PREFIX", "Sheets are written as OUT_PREFIX-N.png.");
  parser.addPositionalArgument("SVG", "Pictogram files, or folders of them.");
  parser.process(app);
  const QStringList args = parser.positionalArguments();
  if (args.size() < 2) parser.showHelp(2);
  const int columns = parser.value("columns").toInt();
  const int rows = parser.value("rows").toInt();
  const int cell = parser.value("cell").toInt();
  const int label = std::max(18, cell / 7);

  QStringList files;
  for (const QString& arg : args.mid(1)) {
    if (QFileInfo(arg).isDir()) {
      for (const QString& name : QDir(arg).entryList({"*.svg"}, QDir::Files, QDir::Name))
        files << QDir(arg).filePath(name);
    } else {
      files << arg;
    }
  }

  const bool blind = parser.isSet("blind");
  QFile key(parser.value("key"));
  if (blind) {
    if (!key.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      std::fprintf(stderr, "--blind needs --key FILE it can write\n");
      return 2;
    }
    std::mt19937 shuffle(parser.value("blind").toUInt());
    std::shuffle(files.begin(), files.end(), shuffle);
    for (int i = 0; i < files.size(); ++i)
      key.write(QStringLiteral("%1\t%2\n").arg(i + 1).arg(QFileInfo(files[i]).completeBaseName()).toUtf8());
    key.close();
  }

  int failures = 0;
  const int perSheet = columns * rows;
  for (int first = 0, sheet = 1; first < files.size(); first += perSheet, ++sheet) {
    const QStringList batch = files.mid(first, perSheet);
    const int usedRows = (batch.size() + columns - 1) / columns;
    const int width = columns * cell, height = usedRows * (cell + label);
    // The drawing sits in the top of its cell, a margin around it, as on a page.
    const double margin = cell * 0.06, scale = (cell - 2 * margin) / 180.0;
    QString page = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" "
                                  "viewBox=\"0 0 %1 %2\">\n<rect width=\"%1\" height=\"%2\" fill=\"#ffffff\"/>\n")
                       .arg(width)
                       .arg(height);
    QStringList words;
    for (int i = 0; i < batch.size(); ++i) {
      QFile file(batch[i]);
      const QString word = blind ? QString::number(first + i + 1) : QFileInfo(batch[i]).completeBaseName();
      words << word;
      if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s: cannot read\n", qPrintable(batch[i]));
        ++failures;
        continue;
      }
      const QByteArray bytes = file.readAll();
      QString error;
      if (!WellFormed(bytes, &error)) {
        std::fprintf(stderr, "%s: not well-formed: %s\n", qPrintable(batch[i]), qPrintable(error));
        ++failures;
        continue;
      }
      QSvgRenderer alone(bytes);
      if (!alone.isValid() || alone.viewBox() != QRect(0, 0, 180, 180)) {
        std::fprintf(stderr, "%s: does not render as a 180 x 180 picture\n", qPrintable(batch[i]));
        ++failures;
        continue;
      }
      const int x = (i % columns) * cell, y = (i / columns) * (cell + label);
      page += QStringLiteral("<g transform=\"translate(%1,%2) scale(%3)\">\n%4\n</g>\n")
                  .arg(x + margin)
                  .arg(y + margin)
                  .arg(scale)
                  .arg(Body(QString::fromUtf8(bytes)));
    }
    page += "</svg>\n";
    QString error;
    if (!WellFormed(page.toUtf8(), &error)) {
      std::fprintf(stderr, "sheet %d: the inlined pictograms are not well-formed together: %s\n", sheet,
                   qPrintable(error));
      ++failures;
      continue;
    }
    QSvgRenderer renderer(page.toUtf8());
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    QFont font("DejaVu Sans");
    font.setPixelSize(label * 2 / 3);
    painter.setFont(font);
    painter.setPen(QColor("#333333"));
    for (int i = 0; i < words.size(); ++i) {
      const int x = (i % columns) * cell, y = (i / columns) * (cell + label);
      painter.drawRect(x, y, cell - 1, cell + label - 1);
      painter.drawText(QRect(x, y + cell - label / 4, cell, label), Qt::AlignCenter, words[i]);
    }
    painter.end();
    const QString out = QStringLiteral("%1-%2.png").arg(args[0]).arg(sheet);
    if (!image.save(out)) {
      std::fprintf(stderr, "%s: cannot write\n", qPrintable(out));
      ++failures;
    } else {
      std::printf("%s: %lld pictograms\n", qPrintable(out), static_cast<long long>(batch.size()));
    }
  }
  std::printf("%lld pictograms, %d failed\n", static_cast<long long>(files.size()), failures);
  return failures ? 1 : 0;
}
