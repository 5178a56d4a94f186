// Reading a puzzle picture and its solution for the player.
#include "loader.h"

#include <QBuffer>
#include <QImageReader>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <cstring>

#include "sandbox.h"

QString MessageNotAPicture() {
  return QStringLiteral("Il rebus non si può mostrare: il file non contiene un'immagine leggibile "
                        "oppure è danneggiato.");
}
QString MessageTooLarge() {
  return QStringLiteral("L'immagine del rebus è troppo grande per essere mostrata.");
}
QString MessageEmpty() { return QStringLiteral("Il file del rebus è vuoto."); }

namespace {

LoadedPuzzle Refuse(const QString& message) { return LoadedPuzzle{QImage(), message, QString()}; }

bool IsJpeg(const QByteArray& bytes) { return bytes.startsWith(QByteArray("\xFF\xD8\xFF", 3)); }

}  // namespace

namespace {

// Qt has already decoded the chunk's text, replacing what was not valid UTF-8.
QString PngSolution(const QString& text) {
  if (text.contains(QChar::ReplacementCharacter)) return {};
  return SolutionText(text.toUtf8());
}

}  // namespace

QString SolutionText(const QByteArray& utf8) {
  // Four bytes a character at most: anything longer cannot be within bounds.
  if (utf8.isEmpty() || utf8.size() > 4 * kMaxSolutionChars) return {};
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = decoder(utf8);
  if (decoder.hasError()) return {};
  text = text.trimmed();
  if (text.isEmpty() || text.size() > kMaxSolutionChars) return {};
  return text;
}

JpegSegments WalkJpeg(const QByteArray& jpeg) {
  JpegSegments result;
  const auto* b = reinterpret_cast<const unsigned char*>(jpeg.constData());
  const qsizetype n = jpeg.size();
  qsizetype i = 2;  // past the start-of-image marker
  while (i < n) {
    // Decoders skip stray bytes before a marker; so does the walk.
    const void* ff = std::memchr(b + i, 0xFF, static_cast<size_t>(n - i));
    if (!ff) return result;
    i = static_cast<const unsigned char*>(ff) - b;
    while (i < n && b[i] == 0xFF) ++i;  // fill bytes
    if (i >= n) return result;
    const unsigned char marker = b[i++];
    if (marker == 0xD9) {
      result.complete = true;
      return result;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
    if (i + 2 > n) return result;
    const qsizetype length = (qsizetype(b[i]) << 8) | b[i + 1];
    if (length < 2 || i + length > n) return result;
    if (marker == 0xFE && result.comment.isNull())
      result.comment = QByteArray(reinterpret_cast<const char*>(b + i + 2), length - 2);
    i += length;
    if (marker != 0xDA) continue;
    // Entropy-coded data after a start of scan runs to the next marker that
    // is neither a stuffed zero nor a restart.
    for (;;) {
      const void* next = std::memchr(b + i, 0xFF, static_cast<size_t>(n - i));
      if (!next) return result;
      i = static_cast<const unsigned char*>(next) - b;
      if (i + 1 >= n) return result;
      const unsigned char after = b[i + 1];
      if (after == 0x00 || (after >= 0xD0 && after <= 0xD7) || after == 0xFF) {
        i += (after == 0xFF) ? 1 : 2;
        continue;
      }
      break;
    }
  }
  return result;
}

QString SvgDescription(const QByteArray& svg) {
  // A stream reader has no entity resolver unless given one: an external
  // entity is never fetched, and internal ones are bounded by its expansion
  // limit. Any error ends the search with no solution.
  static const QString dc = QStringLiteral("http://purl.org/dc/elements/1.1/");
  QXmlStreamReader xml(svg);
  int metadata = 0;
  while (!xml.atEnd()) {
    const QXmlStreamReader::TokenType token = xml.readNext();
    if (token == QXmlStreamReader::StartElement) {
      if (xml.name() == u"metadata") {
        ++metadata;
      } else if (metadata > 0 && xml.name() == u"description" && xml.namespaceUri() == dc) {
        QString text;
        for (int depth = 1; depth > 0 && !xml.atEnd();) {
          switch (xml.readNext()) {
            case QXmlStreamReader::StartElement: ++depth; break;  // rdf:Alt / rdf:li
            case QXmlStreamReader::EndElement: --depth; break;
            case QXmlStreamReader::Characters:
              text += xml.text();
              if (text.size() > kMaxSolutionChars) return {};
              break;
            case QXmlStreamReader::EntityReference: return {};  // undeclared: no text to trust
            default: break;
          }
        }
        if (xml.hasError()) return {};
        return SolutionText(text.toUtf8());
      }
    } else if (token == QXmlStreamReader::EndElement && xml.name() == u"metadata") {
      --metadata;
    }
  }
  return {};
}

LoadedPuzzle LoadPuzzle(const QString& path, QSize screen) {
  PuzzleFile file = OpenPuzzle(path.toStdString());
  if (!file.message.isEmpty()) return Refuse(file.message);
  QByteArray bytes;
  const bool read = ReadWholeFile(file.fd, &bytes);
  CloseFile(file.fd);
  if (!read) return Refuse(MessageNotAPicture());
  return DecodePuzzle(bytes, screen);
}

PuzzleDecoder::PuzzleDecoder(const QByteArray& bytes) : bytes_(bytes) {
  if (bytes_.isEmpty()) {
    refused_ = MessageEmpty();
    return;
  }
  if (bytes_.size() > kMaxPuzzleBytes) {
    refused_ = MessageTooLarge();
    return;
  }
  if (IsJpeg(bytes_)) {
    // libjpeg fills a cut-off JPEG with grey and calls it a success. Data
    // after a whole image (a phone's appended video) is fine.
    jpeg_ = WalkJpeg(bytes_);
    if (!jpeg_.complete) {
      refused_ = MessageNotAPicture();
      return;
    }
  }
  buffer_.setBuffer(&bytes_);
  buffer_.open(QIODevice::ReadOnly);
  reader_.setDevice(&buffer_);
  reader_.setDecideFormatFromContent(true);
  reader_.setAutoTransform(true);
  reader_.setAllocationLimit(static_cast<int>(kMaxDecodedPixels * 4 / (1024 * 1024)));
  if (!reader_.canRead()) {
    refused_ = MessageNotAPicture();
    return;
  }
  format_ = reader_.format();
  // Asking a vector's size parses the whole document.
  declared_ = reader_.size();
  // Every raster format is bounded by its declared size: even libjpeg,
  // which decodes straight to an eighth of it, still reads every block.
  if (!IsVector() && declared_.isValid() && qint64(declared_.width()) * declared_.height() > kMaxDecodedPixels) {
    refused_ = MessageTooLarge();
    return;
  }
  // Rasters other than JPEG decode at their own size whatever the screen:
  // that work need not wait for it.
  if (!IsVector() && format_ != "jpeg") image_ = Read();
}

bool PuzzleDecoder::IsVector() const { return format_ == "svg" || format_ == "svgz"; }

QImage PuzzleDecoder::Read() {
  QImage image = reader_.read();
  if (image.isNull()) refused_ = MessageNotAPicture();
  // What was declared is not always what comes out (an icon directory may
  // hold a far larger PNG than its entry says): bound the result too.
  else if (qint64(image.width()) * image.height() > kMaxDecodedPixels) refused_ = MessageTooLarge();
  if (!refused_.isEmpty()) return {};
  return image;
}

LoadedPuzzle PuzzleDecoder::Finish(QSize screen) {
  if (!refused_.isEmpty()) return Refuse(refused_);
  QImage image = image_;
  image_ = QImage();
  if (image.isNull()) {
    const bool larger = declared_.width() > screen.width() || declared_.height() > screen.height();
    if (declared_.isValid() && !screen.isEmpty() && (IsVector() || larger))
      reader_.setScaledSize(declared_.scaled(screen, Qt::KeepAspectRatio));
    image = Read();
    if (image.isNull()) return Refuse(refused_);
  }

  QString solution;
  if (format_ == "svg") solution = SvgDescription(bytes_);
  else if (format_ == "png") solution = PngSolution(image.text(QStringLiteral("Description")));
  else if (format_ == "jpeg") solution = SolutionText(jpeg_.comment);

  // The window draws what it gets at once: fitted to the screen, in the
  // format the raster paint engine draws fastest.
  if (!screen.isEmpty() && (image.width() > screen.width() || image.height() > screen.height()))
    image = image.scaled(image.size().scaled(screen, Qt::KeepAspectRatio), Qt::IgnoreAspectRatio,
                         Qt::SmoothTransformation);
  image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                        : QImage::Format_RGB32);
  if (image.isNull()) return Refuse(MessageTooLarge());
  return LoadedPuzzle{image, QString(), solution};
}

LoadedPuzzle DecodePuzzle(const QByteArray& bytes, QSize screen) { return PuzzleDecoder(bytes).Finish(screen); }
