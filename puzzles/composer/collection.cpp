// Reads the collection table and draws each puzzle from it. All visible text is
// turned into outlines from a Liberation Sans file loaded here, so the puzzle
// files need no font and look the same on every machine and in the PNG set.
#include "collection.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTransform>
#include <QXmlStreamReader>

#include <climits>
#include <cmath>
#include <set>

namespace collection {
namespace {

// The page, and where its parts sit: pictograms are drawn in a 180 x 180 box.
constexpr int kWidth = 960;
constexpr int kHeight = 600;
constexpr double kPictureSize = 180;
constexpr double kRowMiddle = 290;      // vertical middle of pictures and letters
constexpr double kLettersBaseline = 35;  // below the middle, for capitals of 96 px
constexpr double kGap = 40;
constexpr double kRowWidth = 880;        // a longer row is scaled down to this
const char* const kInk = "#1a5276";

std::string Utf8(const QString& s) { return s.toStdString(); }

QString Escaped(const QString& text) { return text.toHtmlEscaped(); }

// Path data in relative moves of tenths of a pixel (finer than a pixel at the
// largest size the player shows), each taken from the rounded absolute point so
// that rounding never drifts along an outline.
class PathWriter {
 public:
  QString Take(const QPainterPath& path) {
    const int count = path.elementCount();
    for (int i = 0; i < count; ++i) {
      const QPainterPath::Element e = path.elementAt(i);
      if (e.isMoveTo()) {
        Close();
        Command('m');
        Point(e.x, e.y, true);
        startX_ = x_, startY_ = y_;
        open_ = true;
      } else if (e.isLineTo()) {
        Command('l');
        Point(e.x, e.y, true);
      } else if (e.isCurveTo() && i + 2 < count) {
        Command('c');
        const long fromX = x_, fromY = y_;
        Point(e.x, e.y, false, fromX, fromY);
        Point(path.elementAt(i + 1).x, path.elementAt(i + 1).y, false, fromX, fromY);
        Point(path.elementAt(i + 2).x, path.elementAt(i + 2).y, true, fromX, fromY);
        i += 2;
      }
    }
    Close();
    return d_;
  }

 private:
  // Closing a subpath returns the current point to its start.
  void Close() {
    if (!open_) return;
    d_ += 'z';
    last_ = 'z';
    x_ = startX_, y_ = startY_;
    open_ = false;
  }
  void Command(char c) {
    if (c == last_) return;  // a repeated command needs no letter
    d_ += c;
    last_ = c;
    first_ = true;
  }
  void Point(double x, double y, bool moves, long fromX = LONG_MIN, long fromY = 0) {
    const long ax = std::lround(x * 10), ay = std::lround(y * 10);
    if (fromX == LONG_MIN) fromX = x_, fromY = y_;
    Value(ax - fromX);
    Value(ay - fromY);
    if (moves) x_ = ax, y_ = ay;
  }
  void Value(long tenths) {
    QString text = tenths < 0 ? "-" : "";
    const long magnitude = std::labs(tenths);
    if (magnitude >= 10 || magnitude == 0) text += QString::number(magnitude / 10);
    if (magnitude % 10) text += '.' + QString::number(magnitude % 10);
    // A sign separates numbers by itself; so does a second decimal point.
    const bool needsSpace = !first_ && !text.startsWith('-') &&
                            !(text.startsWith('.') && lastHadPoint_);
    if (needsSpace) d_ += ' ';
    d_ += text;
    lastHadPoint_ = text.contains('.');
    first_ = false;
  }

  QString d_;
  long x_ = 0, y_ = 0, startX_ = 0, startY_ = 0;
  char last_ = 0;
  bool open_ = false, first_ = true, lastHadPoint_ = false;
};

QString Number(double v) {
  double rounded = std::round(v * 10) / 10;
  if (rounded == 0) rounded = 0;  // no "-0"
  return QString::number(rounded, 'f', 1).remove(QRegularExpression("\\.0$"));
}

QString PathData(const QPainterPath& path) { return PathWriter().Take(path); }

QString LoadFamily(const QStringList& dirs, const QString& file) {
  for (const QString& dir : dirs) {
    const QString path = QDir(dir).filePath(file);
    if (!QFile::exists(path)) continue;
    const int id = QFontDatabase::addApplicationFont(path);
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (id < 0 || families.isEmpty()) throw Error("cannot load the font " + Utf8(path));
    return families.first();
  }
  throw Error(Utf8("no " + file + " in " + dirs.join(", ") + " (install fonts-liberation2)"));
}

QFont Face(const QString& family, bool bold, double pixelSize) {
  QFont font(family);
  font.setBold(bold);
  font.setPixelSize(static_cast<int>(std::lround(pixelSize)));
  font.setHintingPreference(QFont::PreferNoHinting);
  font.setStyleStrategy(QFont::NoFontMerging);
  return font;
}

// The text's outline with its left edge at x = 0 and its baseline at y = 0.
QPainterPath Outline(const QString& text, const QFont& font) {
  QPainterPath path;
  path.addText(0, 0, font, text);
  return path.translated(-path.boundingRect().left(), 0);
}

QString TextElement(const QString& cls, const QString& text, const QPainterPath& path, const char* fill) {
  return QStringLiteral("<path class=\"%1\" aria-label=\"%2\" fill=\"%3\" d=\"%4\"/>\n")
      .arg(cls, Escaped(text), QString::fromLatin1(fill), PathData(path));
}

}  // namespace

QString Puzzle::Reading() const {
  QStringList parts;
  for (const Part& p : reading) parts << p.text;
  return parts.join(" + ");
}

QString Puzzle::Description() const { return Reading() + " = " + solution; }

QString Puzzle::Hint() const {
  return QStringLiteral("Soluzione: una parola di %1 lettere").arg(solution.size());
}

QString Puzzle::FileName() const {
  return QStringLiteral("morlavin_%1.lim").arg(number, 4, 10, QLatin1Char('0'));
}

std::vector<Puzzle> ReadTable(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw Error(Utf8(path + ": " + file.errorString()));
  const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
  const QRegularExpression numberPattern("^[0-9]{4}$");
  const QRegularExpression picturePattern("^\\[([A-Z]+)\\]$");
  const QRegularExpression lettersPattern("^\\w+$", QRegularExpression::UseUnicodePropertiesOption);
  std::vector<Puzzle> puzzles;
  std::set<int> numbers;
  std::set<QString> solutions;
  for (int i = 0; i < lines.size(); ++i) {
    const QString line = lines[i].trimmed();
    if (line.isEmpty() || line.startsWith('#')) continue;
    const auto fail = [&](const QString& why) {
      throw Error(Utf8(QStringLiteral("%1:%2: %3").arg(path).arg(i + 1).arg(why)));
    };
    const QStringList fields = line.split('\t');
    if (fields.size() != 3) fail("expected number, reading and solution separated by tabs");
    Puzzle puzzle;
    if (!numberPattern.match(fields[0]).hasMatch() || fields[0] == "0000") fail("the number is not 0001-9999");
    puzzle.number = fields[0].toInt();
    QString spelled;
    for (const QString& raw : fields[1].split('+')) {
      const QString text = raw.trimmed();
      Part part;
      if (const auto m = picturePattern.match(text); m.hasMatch()) {
        part = {m.captured(1), true};
      } else if (lettersPattern.match(text).hasMatch() && text == text.toUpper()) {
        part = {text, false};
      } else {
        fail("\"" + text + "\" is neither [PICTURE] nor capital letters");
      }
      spelled += part.text;
      puzzle.reading.push_back(part);
    }
    puzzle.solution = fields[2].trimmed();
    if (spelled != puzzle.solution) fail("the reading spells " + spelled + ", not " + puzzle.solution);
    // The player ignores a longer description, so the solution would never show.
    if (puzzle.Description().size() > 500) fail("the description is longer than 500 characters");
    if (!numbers.insert(puzzle.number).second) fail("number " + fields[0] + " repeats");
    if (!solutions.insert(puzzle.solution).second) fail("solution " + puzzle.solution + " repeats");
    puzzles.push_back(puzzle);
  }
  return puzzles;
}

Composer::Composer(QString pictogramDir, const QStringList& fontDirs)
    : pictogramDir_(std::move(pictogramDir)),
      regularFamily_(LoadFamily(fontDirs, "LiberationSans-Regular.ttf")),
      boldFamily_(LoadFamily(fontDirs, "LiberationSans-Bold.ttf")) {}

QStringList Composer::DefaultFontDirs() {
  return {"/usr/share/fonts/truetype/liberation2", "/usr/share/fonts/truetype/liberation"};
}

// The drawing inside a pictogram file's root element: each pictogram is a plain
// SVG of its own (viewBox 0 0 180 180), so it can be opened and edited alone.
QString Composer::Pictogram(const QString& name) const {
  const QString path = QDir(pictogramDir_).filePath(name.toLower() + ".svg");
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw Error(Utf8("pictogram " + path + ": " + file.errorString()));
  const QString text = QString::fromUtf8(file.readAll());
  const qsizetype open = text.indexOf(QRegularExpression("<svg[\\s>]"));
  const qsizetype body = open < 0 ? -1 : text.indexOf('>', open);
  const qsizetype close = text.lastIndexOf("</svg>");
  if (body < 0 || close < body) throw Error(Utf8("pictogram " + path + " is not an SVG file"));
  return text.mid(body + 1, close - body - 1).trimmed();
}

QByteArray Composer::Svg(const Puzzle& puzzle) const {
  const QString title = QStringLiteral("REBUS N. %1").arg(puzzle.number);
  QString svg;
  svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" viewBox=\"0 0 %1 %2\">\n")
             .arg(kWidth)
             .arg(kHeight);
  svg += QStringLiteral("<!-- Corvella rebus n. %1, composed from puzzles/collection.tsv. -->\n").arg(puzzle.number);
  svg += "<metadata><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
         "xmlns:cc=\"http://creativecommons.org/ns#\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
         "<cc:Work rdf:about=\"\"><dc:description>" +
         Escaped(puzzle.Description()) + "</dc:description></cc:Work></rdf:RDF></metadata>\n";
  svg += QStringLiteral("<rect width=\"%1\" height=\"%2\" fill=\"#fbf6e9\"/>\n").arg(kWidth).arg(kHeight);
  svg += "<rect x=\"14\" y=\"14\" width=\"932\" height=\"572\" rx=\"18\" fill=\"none\" stroke=\"#1a5276\" "
         "stroke-width=\"6\"/>\n";

  const QPainterPath titlePath = Outline(title, Face(boldFamily_, true, 52));
  svg += TextElement("title", title,
                     titlePath.translated(kWidth / 2.0 - titlePath.boundingRect().width() / 2, 95), kInk);

  // The row: pictures and letters side by side, centred, scaled down if too long.
  const QFont letters = Face(boldFamily_, true, 96);
  std::vector<QPainterPath> outlines;
  double total = 0;
  for (const Part& part : puzzle.reading) {
    outlines.push_back(part.picture ? QPainterPath() : Outline(part.text, letters));
    total += part.picture ? kPictureSize : outlines.back().boundingRect().width();
  }
  total += kGap * (puzzle.reading.size() - 1);
  const double scale = std::min(1.0, kRowWidth / total);
  double x = kWidth / 2.0 - total * scale / 2;
  for (size_t i = 0; i < puzzle.reading.size(); ++i) {
    const Part& part = puzzle.reading[i];
    if (part.picture) {
      const QString at = QStringLiteral("translate(%1,%2)")
                             .arg(Number(x), Number(kRowMiddle - kPictureSize / 2 * scale)) +
                         (scale < 1 ? " scale(" + QString::number(scale, 'f', 3) + ")" : QString());
      svg += QStringLiteral("<g class=\"picture\" aria-label=\"%1\" transform=\"%2\">\n%3\n</g>\n")
                 .arg(Escaped(part.text), at, Pictogram(part.text));
      x += (kPictureSize + kGap) * scale;
    } else {
      QTransform place;
      place.translate(x, kRowMiddle + kLettersBaseline * scale);
      place.scale(scale, scale);
      svg += TextElement("letters", part.text, place.map(outlines[i]), kInk);
      x += (outlines[i].boundingRect().width() + kGap) * scale;
    }
  }

  const QString hint = puzzle.Hint();
  const QPainterPath hintPath = Outline(hint, Face(regularFamily_, false, 34));
  svg += TextElement("hint", hint, hintPath.translated(kWidth / 2.0 - hintPath.boundingRect().width() / 2, 520),
                     "#333");
  svg += "</svg>\n";

  const QByteArray bytes = svg.toUtf8();
  QXmlStreamReader check(bytes);
  while (!check.atEnd()) check.readNext();
  if (check.hasError())
    throw Error(Utf8(QStringLiteral("rebus %1 is not well-formed (%2): check its pictograms")
                         .arg(puzzle.number)
                         .arg(check.errorString())));
  return bytes;
}

QImage Composer::Png(const Puzzle& puzzle, QSize size) const {
  QSvgRenderer renderer(Svg(puzzle));
  if (!renderer.isValid()) throw Error(Utf8(QStringLiteral("rebus %1 does not render").arg(puzzle.number)));
  QImage image(renderer.defaultSize().scaled(size, Qt::KeepAspectRatio), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  renderer.render(&painter);
  painter.end();
  image.setText("Description", puzzle.Description());
  return image;
}

}  // namespace collection
