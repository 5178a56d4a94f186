// The decode child's answer: encoding in the child, checked reading in the player.
#include "answer.h"

#include <cstdint>
#include <cstring>

namespace {

// Turns a puzzle into one flat run of bytes and rebuilds it from them: a fixed header, UTF-8 text,
// then raw pixel lines. Each accepted Feed runs Parse over all bytes so far, which asks for more
// until the length implied by the header has come, then fills puzzle_. Finish turns a still
// incomplete answer into a malformed one.
constexpr char kMagic[4] = {'C', 'R', 'V', 'A'};
constexpr std::uint32_t kVersion = 1;
constexpr std::uint32_t kPicture = 0, kMessage = 1;
constexpr std::uint32_t kMaxText = 64 * 1024;

struct Header {
  char magic[4];
  std::uint32_t version, kind, width, height, bytesPerLine, format, textBytes;
};
// The struct is copied to and from the bytes as it lies in memory, so both ends need the same
// layout: 4 + 7 * 4 = 32, with no padding.
static_assert(sizeof(Header) == 32);

}  // namespace

QByteArray EncodeAnswer(const LoadedPuzzle& puzzle) {
  Header header{};
  std::memcpy(header.magic, kMagic, sizeof kMagic);
  header.version = kVersion;
  const bool picture = !puzzle.image.isNull();
  // Cut after the conversion, since the reader's limit counts bytes, not characters.
  const QByteArray text = (picture ? puzzle.solution : puzzle.message).toUtf8().left(kMaxText);
  header.kind = picture ? kPicture : kMessage;
  header.textBytes = static_cast<std::uint32_t>(text.size());
  qsizetype pixels = 0;
  if (picture) {
    header.width = static_cast<std::uint32_t>(puzzle.image.width());
    header.height = static_cast<std::uint32_t>(puzzle.image.height());
    header.bytesPerLine = static_cast<std::uint32_t>(puzzle.image.bytesPerLine());
    header.format = static_cast<std::uint32_t>(puzzle.image.format());
    pixels = puzzle.image.sizeInBytes();
  }
  QByteArray out;
  out.reserve(qsizetype(sizeof header) + text.size() + pixels);
  out.append(reinterpret_cast<const char*>(&header), sizeof header);
  out.append(text);
  if (picture) out.append(reinterpret_cast<const char*>(puzzle.image.constBits()), pixels);
  return out;
}

AnswerReader::State AnswerReader::Feed(const char* data, qsizetype size) {
  if (state_ != State::kNeedMore) return state_ = State::kMalformed;  // bytes after the end
  if (buffer_.isEmpty()) {
    // A whole answer in one piece is read where it lies, with no copy.
    buffer_ = QByteArray::fromRawData(data, size);
    state_ = Parse();
    // Until here buffer_ only borrows the caller's bytes; a partial piece must outlive this call,
    // so it is copied.
    if (state_ == State::kNeedMore) buffer_ = QByteArray(data, size);
    else buffer_ = QByteArray();
    return state_;
  }
  buffer_.append(data, size);
  return state_ = Parse();
}

AnswerReader::State AnswerReader::Finish() {
  if (state_ == State::kNeedMore) state_ = State::kMalformed;
  return state_;
}

AnswerReader::State AnswerReader::Parse() {
  if (buffer_.size() < qsizetype(sizeof(Header))) return State::kNeedMore;
  Header h;
  std::memcpy(&h, buffer_.constData(), sizeof h);
  // Negative until the header has passed its checks, so later pieces skip them.
  if (expected_ < 0) {
    if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.version != kVersion || h.textBytes > kMaxText)
      return State::kMalformed;
    qsizetype pixels = 0;
    if (h.kind == kPicture) {
      const auto format = static_cast<QImage::Format>(h.format);
      // Both accepted formats take 4 bytes a pixel, so lines carry no padding: a width of 100
      // needs exactly 400 bytes.
      if (h.width == 0 || h.height == 0 || h.width > std::uint32_t(screen_.width()) ||
          h.height > std::uint32_t(screen_.height()) ||
          (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied) ||
          h.bytesPerLine != h.width * 4)
        return State::kMalformed;
      pixels = qsizetype(h.bytesPerLine) * h.height;
    } else if (h.kind != kMessage || h.textBytes == 0) {
      return State::kMalformed;
    }
    // A 100 by 50 picture with 10 bytes of text gives 32 + 10 + 20000 = 20042.
    expected_ = qsizetype(sizeof h) + h.textBytes + pixels;
  }
  if (buffer_.size() < expected_) return State::kNeedMore;
  if (buffer_.size() > expected_) return State::kMalformed;
  const QString text = QString::fromUtf8(buffer_.constData() + sizeof h, h.textBytes);
  if (h.kind == kMessage) {
    puzzle_ = LoadedPuzzle{QImage(), text, QString()};
  } else {
    QImage image(int(h.width), int(h.height), static_cast<QImage::Format>(h.format));
    // QImage is null when its pixels cannot be allocated.
    if (image.isNull()) return State::kMalformed;
    // One copy serves, as the new image's lines are also width * 4 bytes long.
    std::memcpy(image.bits(), buffer_.constData() + sizeof h + h.textBytes, image.sizeInBytes());
    puzzle_ = LoadedPuzzle{image, QString(), SolutionText(text.toUtf8())};
  }
  buffer_ = QByteArray();
  return State::kDone;
}
