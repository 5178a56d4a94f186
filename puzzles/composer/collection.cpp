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

#include <libimagequant.h>

#include <climits>
#include <cmath>
#include <set>
#include <vector>

namespace collection {
namespace {

// The page, and where its parts sit.
constexpr double kWidth = Composer::kPageWidth;
constexpr double kHeight = Composer::kPageHeight;
constexpr double kPictogramBox = 180;    // what a pictogram file draws in
constexpr double kPictureSize = 220;     // what a key takes on the page
constexpr double kRowMiddle = 300;       // vertical middle of keys and letters
constexpr double kGap = 50;
constexpr double kRowWidth = 880;        // a longer row is scaled down to this
constexpr double kLoneLetters = 96;      // graphemes standing alone, pixel size
constexpr double kLoneBaseline = 35;     // below the middle, for capitals of 96 px
constexpr double kKeyLetters = 80;       // graphemes written on a key
constexpr double kKeyLettersInside = 40; // how far their capitals reach into the key's box
constexpr double kKeyLettersOut = 12;    // and out of it
const char* const kInk = "#1a5276";
const char* const kPaper = "#fbf6e9";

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

const char* const kLicence =
    "CC BY-SA 4.0: Corvella rebus, pictograms by OpenMoji and by Corvella (CREDITS.md beside the puzzles)";
const char* const kLicenceUrl = "https://creativecommons.org/licenses/by-sa/4.0/";

QString DifficultyWord(Difficulty difficulty) {
  switch (difficulty) {
    case Difficulty::kEasy: return "facile";
    case Difficulty::kMedium: return "medio";
    case Difficulty::kHard: return "difficile";
  }
  return {};
}

QString Group::Text() const {
  QStringList tokens;
  for (const QString& token : {before, key, after})
    if (!token.isEmpty()) tokens << token;
  return tokens.join(' ');
}

QString Group::Letters() const { return before + key.toUpper() + after; }

QString Puzzle::Reading() const {
  QStringList groups;
  for (const Group& g : reading) groups << g.Text();
  return groups.join(", ");
}

QString Puzzle::Letters() const {
  QString letters;
  for (const Group& g : reading) letters += g.Letters();
  return letters;
}

QStringList Puzzle::Words() const { return answer.split(' ', Qt::SkipEmptyParts); }

QString Puzzle::Diagram() const {
  QStringList lengths;
  for (const QString& word : Words()) lengths << QString::number(word.size());
  return "(" + lengths.join(' ') + ")";
}

QString Puzzle::Description() const { return Reading() + " = " + answer; }

QString Puzzle::Hint() const {
  const qsizetype words = Words().size();
  return "Diagramma " + Diagram() + ": " +
         (words == 1 ? QStringLiteral("una parola") : QStringLiteral("frase di %1 parole").arg(words));
}

QString Puzzle::FileName() const {
  return QStringLiteral("morlavin_%1.lim").arg(number, 4, 10, QLatin1Char('0'));
}

std::vector<Group> ParseReading(const QString& text) {
  static const QRegularExpression graphemes("^[A-Z]+$"), key("^[a-z]+$");
  std::vector<Group> groups;
  for (const QString& raw : text.split(',')) {
    const QStringList tokens = raw.split(' ', Qt::SkipEmptyParts);
    const QString shown = "\"" + raw.trimmed() + "\"";
    if (tokens.isEmpty()) throw Error("an empty group in the reading");
    Group group;
    for (const QString& token : tokens) {
      if (key.match(token).hasMatch()) {
        if (!group.key.isEmpty()) throw Error(Utf8(shown + " has two keys: a group is one key and its graphemes"));
        group.key = token;
      } else if (graphemes.match(token).hasMatch()) {
        QString& side = group.key.isEmpty() ? group.before : group.after;
        if (!side.isEmpty()) throw Error(Utf8(shown + ": graphemes on one side of a key are written together"));
        side = token;
      } else {
        throw Error(Utf8("\"" + token + "\" is neither graphemes (capitals) nor a key (lower case)"));
      }
    }
    groups.push_back(group);
  }
  return groups;
}

std::vector<Puzzle> ParseTable(const QString& text, const QString& name) {
  const QStringList lines = text.split('\n');
  static const QRegularExpression numberPattern("^[0-9]{4}$"), answerPattern("^[A-Z]+( [A-Z]+)*$");
  std::vector<Puzzle> puzzles;
  std::set<int> numbers;
  for (int i = 0; i < lines.size(); ++i) {
    const QString line = lines[i].trimmed();
    if (line.isEmpty() || line.startsWith('#')) continue;
    const auto fail = [&](const QString& why) {
      throw Error(Utf8(QStringLiteral("%1:%2: %3").arg(name).arg(i + 1).arg(why)));
    };
    const QStringList fields = line.split('\t');
    if (fields.size() != 4) fail("expected number, reading, answer and difficulty separated by tabs");
    Puzzle puzzle;
    if (!numberPattern.match(fields[0]).hasMatch() || fields[0] == "0000") fail("the number is not 0001-9999");
    puzzle.number = fields[0].toInt();
    try {
      puzzle.reading = ParseReading(fields[1]);
    } catch (const Error& e) {
      fail(QString::fromStdString(e.what()));
    }
    puzzle.answer = fields[2].trimmed();
    if (!answerPattern.match(puzzle.answer).hasMatch())
      fail("the answer \"" + puzzle.answer + "\" is not words of capitals separated by one blank");
    bool known = false;
    for (Difficulty d : {Difficulty::kEasy, Difficulty::kMedium, Difficulty::kHard})
      if (fields[3].trimmed() == DifficultyWord(d)) puzzle.difficulty = d, known = true;
    if (!known) fail("the difficulty \"" + fields[3].trimmed() + "\" is not facile, medio or difficile");
    // The player ignores a description of more characters, so the solution
    // would never show; it counts characters, not bytes.
    if (puzzle.Description().toUcs4().size() > 500) fail("the description is longer than 500 characters");
    // Two rows of one number would be one file. Whether a row is a good
    // rebus (it spells its answer, no answer repeats) is the editor's to say.
    if (!numbers.insert(puzzle.number).second) fail("number " + fields[0] + " repeats");
    puzzles.push_back(puzzle);
  }
  return puzzles;
}

std::vector<Puzzle> ReadTable(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw Error(Utf8(path + ": " + file.errorString()));
  return ParseTable(QString::fromUtf8(file.readAll()), path);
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
  const QString path = QDir(pictogramDir_).filePath(name + ".svg");
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw Error(Utf8("pictogram " + path + ": " + file.errorString()));
  const QString text = QString::fromUtf8(file.readAll());
  const qsizetype open = text.indexOf(QRegularExpression("<svg[\\s>]"));
  const qsizetype body = open < 0 ? -1 : text.indexOf('>', open);
  const qsizetype close = text.lastIndexOf("</svg>");
  if (body < 0 || close < body) throw Error(Utf8("pictogram " + path + " is not an SVG file"));
  return text.mid(body + 1, close - body - 1).trimmed();
}

namespace {

// How wide a group stands in the row, in page units at full size.
double GroupWidth(const Group& g, const QFont& lone) {
  return g.key.isEmpty() ? Outline(g.before, lone).boundingRect().width() : kPictureSize;
}

// The row's width at full size, and the scale that fits it in the page.
double RowWidth(const Puzzle& puzzle, const QFont& lone) {
  double total = kGap * (puzzle.reading.size() - 1);
  for (const Group& g : puzzle.reading) total += GroupWidth(g, lone);
  return total;
}

double RowScale(const Puzzle& puzzle, const QFont& lone) { return std::min(1.0, kRowWidth / RowWidth(puzzle, lone)); }

double CapHeight(const QFont& font) { return Outline("H", font).boundingRect().height(); }

// Graphemes written on a key: ink on a halo of paper, so they stay legible
// wherever they cross the drawing.
QString Graphemes(const QString& text, const QPainterPath& path) {
  const QString d = PathData(path);
  return QStringLiteral("<path fill=\"none\" stroke=\"%1\" stroke-width=\"12\" stroke-linejoin=\"round\" d=\"%2\"/>\n"
                        "<path class=\"graphemes\" aria-label=\"%3\" fill=\"%4\" d=\"%2\"/>\n")
      .arg(QString::fromLatin1(kPaper), d, Escaped(text), QString::fromLatin1(kInk));
}

}  // namespace

double Composer::SmallestCapHeight(const Puzzle& puzzle) const {
  const QFont lone = Face(boldFamily_, true, kLoneLetters);
  bool onKey = false, alone = false;
  for (const Group& g : puzzle.reading) {
    if (g.key.isEmpty()) alone = true;
    else if (!g.before.isEmpty() || !g.after.isEmpty()) onKey = true;
  }
  double smallest = CapHeight(Face(boldFamily_, true, 34));  // the diagram line
  if (onKey) smallest = std::min(smallest, CapHeight(Face(boldFamily_, true, kKeyLetters)) * RowScale(puzzle, lone));
  if (alone) smallest = std::min(smallest, CapHeight(lone) * RowScale(puzzle, lone));
  return smallest;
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
         Escaped(puzzle.Description()) + "</dc:description><dc:rights>" + Escaped(kLicence) +
         "</dc:rights><cc:license rdf:resource=\"" + kLicenceUrl + "\"/></cc:Work></rdf:RDF></metadata>\n";
  svg += QStringLiteral("<rect width=\"%1\" height=\"%2\" fill=\"%3\"/>\n").arg(kWidth).arg(kHeight).arg(kPaper);
  svg += QStringLiteral("<rect x=\"14\" y=\"14\" width=\"932\" height=\"572\" rx=\"18\" fill=\"none\" stroke=\"%1\" "
                        "stroke-width=\"6\"/>\n")
             .arg(kInk);

  const QPainterPath titlePath = Outline(title, Face(boldFamily_, true, 52));
  svg += TextElement("title", title,
                     titlePath.translated(kWidth / 2.0 - titlePath.boundingRect().width() / 2, 95), kInk);

  // The difficulty, in the top right corner, in a colour of its own.
  static const char* const kDifficultyInk[] = {"#1e8449", "#b9770e", "#a93226"};
  const QString level = DifficultyWord(puzzle.difficulty).toUpper();
  const char* levelInk = kDifficultyInk[static_cast<int>(puzzle.difficulty)];
  const QPainterPath levelPath = Outline(level, Face(boldFamily_, true, 24));
  const double levelWidth = levelPath.boundingRect().width();
  svg += QStringLiteral("<rect x=\"%1\" y=\"36\" width=\"%2\" height=\"38\" rx=\"19\" fill=\"none\" stroke=\"%3\" "
                        "stroke-width=\"3\"/>\n")
             .arg(Number(914 - levelWidth - 32), Number(levelWidth + 32), QString::fromLatin1(levelInk));
  svg += TextElement("difficulty", level, levelPath.translated(914 - 16 - levelWidth, 64), levelInk);

  // The row: keys with their graphemes, and graphemes alone, side by side,
  // centred, scaled down if too long.
  const QFont lone = Face(boldFamily_, true, kLoneLetters);
  const QFont onKey = Face(boldFamily_, true, kKeyLetters);
  const double scale = RowScale(puzzle, lone);
  const double capHeight = CapHeight(onKey);
  double x = kWidth / 2.0 - RowWidth(puzzle, lone) * scale / 2;
  for (const Group& g : puzzle.reading) {
    const double width = GroupWidth(g, lone);
    // Each group is drawn in its own units: x from 0, y from the row's middle.
    svg += QStringLiteral("<g class=\"group\" aria-label=\"%1\" transform=\"translate(%2,%3)%4\">\n")
               .arg(Escaped(g.Text()), Number(x), Number(kRowMiddle),
                    scale < 1 ? " scale(" + QString::number(scale, 'f', 3) + ")" : QString());
    if (g.key.isEmpty()) {
      svg += TextElement("graphemes", g.before, Outline(g.before, lone).translated(0, kLoneBaseline), kInk);
    } else {
      svg += QStringLiteral("<g class=\"key\" aria-label=\"%1\" transform=\"translate(0,%2) scale(%3)\">\n%4\n</g>\n")
                 .arg(Escaped(g.key), Number(-kPictureSize / 2), QString::number(kPictureSize / kPictogramBox, 'f', 4),
                      Pictogram(g.key));
      // Graphemes read first sit over the key's top left corner, those read
      // after it under its bottom right one.
      if (!g.before.isEmpty())
        svg += Graphemes(g.before, Outline(g.before, onKey)
                                       .translated(-kKeyLettersOut, -kPictureSize / 2 - kKeyLettersOut + capHeight));
      if (!g.after.isEmpty()) {
        const QPainterPath path = Outline(g.after, onKey);
        svg += Graphemes(g.after, path.translated(kPictureSize + kKeyLettersOut - path.boundingRect().width(),
                                                  kPictureSize / 2 + kKeyLettersOut));
      }
    }
    svg += "</g>\n";
    x += (width + kGap) * scale;
  }

  const QString hint = puzzle.Hint();
  const QPainterPath hintPath = Outline(hint, Face(boldFamily_, true, 34));
  svg += TextElement("hint", hint, hintPath.translated(kWidth / 2.0 - hintPath.boundingRect().width() / 2, 540),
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

namespace {

// The picture with at most 256 colours: a puzzle is flat colours and their
// antialiased edges, which a good palette keeps without visible loss at a
// third of the bytes. The page's paper and ink stay exactly as they are.
QImage Paletted(const QImage& picture) {
  const QImage rgba = picture.convertToFormat(QImage::Format_RGBA8888);
  liq_attr* attr = liq_attr_create();
  liq_set_speed(attr, 10);
  liq_image* image = liq_image_create_rgba(attr, rgba.constBits(), rgba.width(), rgba.height(), 0);
  for (const char* fixed : {kPaper, kInk}) {
    const QColor c(fixed);
    liq_image_add_fixed_color(image, liq_color{static_cast<unsigned char>(c.red()), static_cast<unsigned char>(c.green()),
                                               static_cast<unsigned char>(c.blue()), 255});
  }
  liq_result* result = nullptr;
  QImage out;
  if (liq_image_quantize(image, attr, &result) == LIQ_OK) {
    out = QImage(rgba.size(), QImage::Format_Indexed8);
    std::vector<unsigned char*> rows(out.height());
    for (int y = 0; y < out.height(); ++y) rows[y] = out.scanLine(y);
    if (liq_write_remapped_image_rows(result, image, rows.data()) == LIQ_OK) {
      const liq_palette* palette = liq_get_palette(result);
      QList<QRgb> table;
      for (unsigned i = 0; i < palette->count; ++i)
        table << qRgb(palette->entries[i].r, palette->entries[i].g, palette->entries[i].b);
      out.setColorTable(table);
    } else {
      out = QImage();
    }
    liq_result_destroy(result);
  }
  liq_image_destroy(image);
  liq_attr_destroy(attr);
  if (out.isNull()) throw Error("the picture could not be reduced to a palette");
  return out;
}

}  // namespace

QImage Composer::Png(const Puzzle& puzzle, QSize size) const {
  QSvgRenderer renderer(Svg(puzzle));
  if (!renderer.isValid()) throw Error(Utf8(QStringLiteral("rebus %1 does not render").arg(puzzle.number)));
  QImage image(renderer.defaultSize().scaled(size, Qt::KeepAspectRatio), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  renderer.render(&painter);
  painter.end();
  QImage paletted = Paletted(image);
  paletted.setText("Description", puzzle.Description());
  paletted.setText("Copyright", kLicence);
  return paletted;
}

}  // namespace collection
