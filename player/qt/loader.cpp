// Decoding a puzzle picture and reading its solution, with Qt.
#include "loader.h"

#include <QXmlStreamReader>

#include <cstring>

#include "decode_protocol.h"
#include "view.h"
#include "bounds.h"
#include "messages.h"
#include "picture_header.h"
#include "png_fit.h"
#include "solution.h"

namespace corvella::player {

namespace {

std::string_view AsView(const QByteArray& bytes) { return {bytes.constData(), std::size_t(bytes.size())}; }

QString Ui(const std::string& text) { return QString::fromStdString(text); }

// The decoder the first bytes name: PNG and JPEG by the core's signatures,
// an uncompressed SVG by the starts its plugin itself recognises; empty for
// anything else.
QByteArray LikelyFormat(std::string_view bytes) {
  switch (Sniff(bytes)) {
    case Format::kPng: return QByteArrayLiteral("png");
    case Format::kJpeg: return QByteArrayLiteral("jpeg");
    default: break;
  }
  for (std::string_view start : {"<?xml", "<svg", "<!--", "<!DOCTYPE svg"})
    if (bytes.starts_with(start)) return QByteArrayLiteral("svg");
  return {};
}

}  // namespace

LoadedPuzzle Refused(Message why) { return LoadedPuzzle{QImage(), why, QString()}; }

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
              if (std::size_t(text.size()) > kMaxSolutionBytes) return {};
              break;
            case QXmlStreamReader::EntityReference: return {};  // undeclared: no text to trust
            default: break;
          }
        }
        if (xml.hasError()) return {};
        const auto solution = SolutionText(text.toStdString(), TextEncoding::kUtf8);
        return solution ? Ui(*solution) : QString();
      }
    } else if (token == QXmlStreamReader::EndElement && xml.name() == u"metadata") {
      --metadata;
    }
  }
  return {};
}

PuzzleDecoder::PuzzleDecoder(const QByteArray& bytes) : bytes_(bytes) {
  if (const auto refused = CheckPuzzleBytes(AsView(bytes_))) {
    refused_ = *refused;
    return;
  }
  // A PNG goes to libspng once the screen is known, its header already
  // checked by the core; Qt's readers (and their plugins, costly to look up)
  // are opened only for a PNG that path does not take.
  png_ = Sniff(AsView(bytes_)) == Format::kPng;
  if (!png_) OpenReader();
  // The solution needs no screen: read while the window starts.
  if (format_ == "svg") {
    solution_ = SvgDescription(bytes_);
  } else if (const auto text = ReadSolution(AsView(bytes_))) {
    solution_ = Ui(*text);
  }
}

void PuzzleDecoder::OpenReader() {
  buffer_.setBuffer(&bytes_);
  buffer_.open(QIODevice::ReadOnly);
  reader_.setAutoTransform(true);
  reader_.setAllocationLimit(static_cast<int>(kMaxDecodedPixels * 4 / (1024 * 1024)));
  // Told from its content, a file would be offered to every image plugin
  // before the built-in decoders, loading them all (the SVG module, libjpeg)
  // even for a PNG. What the first bytes already say goes straight to its
  // decoder; the rest is told from its content as before.
  const QByteArray likely = LikelyFormat(AsView(bytes_));
  reader_.setDevice(&buffer_);
  reader_.setFormat(likely);
  reader_.setAutoDetectImageFormat(likely.isEmpty());
  reader_.setDecideFormatFromContent(likely.isEmpty());
  if (!likely.isEmpty() && !reader_.canRead()) {
    buffer_.seek(0);
    reader_.setDevice(&buffer_);  // a fresh handler
    reader_.setFormat(QByteArray());
    reader_.setAutoDetectImageFormat(true);
    reader_.setDecideFormatFromContent(true);
  }
  if (!reader_.canRead()) {
    refused_ = Message::kNotAPicture;
    return;
  }
  format_ = reader_.format();
  // Asking a vector's size parses the whole document.
  declared_ = reader_.size();
  // Formats the core reads no header of are bounded by what Qt says they declare.
  if (!IsVector() && declared_.isValid() &&
      !DecodedSizeAllowed(std::uint64_t(declared_.width()), std::uint64_t(declared_.height()))) {
    refused_ = Message::kPictureTooLarge;
    return;
  }
  // Rasters other than JPEG decode at their own size whatever the screen:
  // that work need not wait for it.
  if (!IsVector() && format_ != "jpeg") image_ = Read();
}

bool PuzzleDecoder::IsVector() const { return format_ == "svg" || format_ == "svgz"; }

QImage PuzzleDecoder::Read() {
  QImage image = reader_.read();
  if (image.isNull()) refused_ = Message::kNotAPicture;
  else if (!DecodedSizeAllowed(std::uint64_t(image.width()), std::uint64_t(image.height())))
    refused_ = Message::kPictureTooLarge;
  if (refused_) return {};
  return image;
}

LoadedPuzzle PuzzleDecoder::Finish(QSize screen) {
  if (refused_) return Refused(*refused_);
  const QString solution = solution_;
  // A picture with a solution comes with the control row below it: fitted
  // to where the window will draw it, it is drawn as it comes.
  if (!solution.isEmpty() && !screen.isEmpty()) {
    const Box area = PictureArea(Frame{screen.width(), screen.height()}, true);
    if (!area.Empty()) screen = QSize(area.width, area.height);
  }
  QImage image = image_;
  image_ = QImage();
  // A PNG is shrunk while it decodes; one that path does not take is read
  // as any other file.
  if (png_) {
    image = DecodePngFitted(AsView(bytes_), screen);
    if (image.isNull()) {
      OpenReader();
      if (refused_) return Refused(*refused_);
      image = image_;
      image_ = QImage();
    }
  }
  if (image.isNull()) {
    const bool larger = declared_.width() > screen.width() || declared_.height() > screen.height();
    if (declared_.isValid() && !screen.isEmpty() && (IsVector() || larger))
      reader_.setScaledSize(declared_.scaled(screen, Qt::KeepAspectRatio));
    image = Read();
    if (image.isNull()) return Refused(*refused_);
  }

  // The window draws what it gets at once: fitted to the screen, in the
  // format the raster paint engine draws fastest.
  if (!screen.isEmpty() && (image.width() > screen.width() || image.height() > screen.height())) {
    // Qt scales some indexed pictures by picking pixels (one with
    // transparent colours, shrunk by a fraction): they are made 32-bit first.
    if (image.colorCount() > 0)
      image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                            : QImage::Format_RGB32);
    image = image.scaled(image.size().scaled(screen, Qt::KeepAspectRatio), Qt::IgnoreAspectRatio,
                         Qt::SmoothTransformation);
  }
  image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                        : QImage::Format_RGB32);
  if (image.isNull()) return Refused(Message::kPictureTooLarge);
  return LoadedPuzzle{image, std::nullopt, solution};
}

LoadedPuzzle DecodePuzzle(const QByteArray& bytes, QSize screen) { return PuzzleDecoder(bytes).Finish(screen); }

QByteArray AnswerLead(const LoadedPuzzle& puzzle) {
  std::string lead;
  if (puzzle.image.isNull()) {
    // A decoder always says why. Were it ever not to, no guess is made: a
    // code the child may not send, which the window finds malformed.
    lead = WriteRefusal(puzzle.refusal.value_or(Message::kMalformedAnswer));
  } else {
    const auto format = puzzle.image.format() == QImage::Format_ARGB32_Premultiplied ? PixelFormat::kPremultiplied
                                                                                       : PixelFormat::kOpaque;
    lead = WritePictureLead(std::uint32_t(puzzle.image.width()), std::uint32_t(puzzle.image.height()), format,
                            puzzle.solution.toStdString());
  }
  return QByteArray::fromStdString(lead);
}

std::string_view AnswerPixels(const LoadedPuzzle& puzzle) {
  if (puzzle.image.isNull()) return {};
  return {reinterpret_cast<const char*>(puzzle.image.constBits()), std::size_t(puzzle.image.sizeInBytes())};
}

QByteArray EncodeAnswer(const LoadedPuzzle& puzzle) {
  const std::string_view pixels = AnswerPixels(puzzle);
  return AnswerLead(puzzle) + QByteArray(pixels.data(), qsizetype(pixels.size()));
}

std::optional<LoadedPuzzle> ReadPuzzleAnswer(std::string_view bytes, const DecodeRequest& request,
                                             std::shared_ptr<const void> owner) {
  const auto answer = ReadAnswer(bytes, request);
  if (!answer) return std::nullopt;
  if (answer->refusal) return Refused(*answer->refusal);
  const auto& h = answer->header;
  const QImage::Format format = h.format == std::uint32_t(PixelFormat::kPremultiplied)
                                    ? QImage::Format_ARGB32_Premultiplied
                                    : QImage::Format_RGB32;
  const auto* pixels = reinterpret_cast<const uchar*>(answer->pixels.data());
  if (owner) {
    // Drawn where it lies: no copy, and the mapping lives as long as the picture.
    if (reinterpret_cast<std::uintptr_t>(pixels) % alignof(std::uint32_t) != 0) return std::nullopt;
    auto* keep = new std::shared_ptr<const void>(std::move(owner));
    QImage image(pixels, int(h.width), int(h.height), qsizetype(h.bytes_per_line), format,
                 [](void* kept) { delete static_cast<std::shared_ptr<const void>*>(kept); }, keep);
    if (image.isNull()) {
      delete keep;
      return std::nullopt;
    }
    return LoadedPuzzle{image, std::nullopt, Ui(answer->solution)};
  }
  QImage image(int(h.width), int(h.height), format);
  if (image.isNull() || image.bytesPerLine() != qsizetype(h.bytes_per_line)) return std::nullopt;
  std::memcpy(image.bits(), answer->pixels.data(), answer->pixels.size());
  return LoadedPuzzle{image, std::nullopt, Ui(answer->solution)};
}

}  // namespace corvella::player
