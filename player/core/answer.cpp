// Writing and checking the decode child's answer.
#include "answer.h"

#include <cstring>

#include "solution.h"

namespace corvella::player {
namespace {

// Builds the headers of a decode child's answer and checks a received answer before its contents
// are used. An answer is laid out as header, text, pixels. ReadAnswerHeader validates the fixed
// part, AnswerBytes derives the full length from it, and ReadAnswer relies on both before it
// slices the text and pixels out.
constexpr char kMagic[4] = {'C', 'R', 'V', 'A'};
constexpr std::uint32_t kVersion = 3;

// Value-initialised, so fields the caller does not set stay 0. The reader depends on this: it
// rejects a picture with a message code and a message with a width or height.
AnswerHeader Header(AnswerKind kind, std::size_t text_bytes) {
  AnswerHeader header{};
  std::memcpy(header.magic, kMagic, sizeof kMagic);
  header.version = kVersion;
  header.kind = std::uint32_t(kind);
  header.text_bytes = std::uint32_t(text_bytes);
  return header;
}

}  // namespace

AnswerHeader PictureHeader(std::uint32_t width, std::uint32_t height, PixelFormat format, std::size_t text_bytes) {
  AnswerHeader header = Header(AnswerKind::kPicture, text_bytes);
  header.width = width;
  header.height = height;
  header.bytes_per_line = width * 4;
  header.format = std::uint32_t(format);
  return header;
}

AnswerHeader MessageHeader(Message message, std::size_t text_bytes) {
  AnswerHeader header = Header(AnswerKind::kMessage, text_bytes);
  header.message = std::uint32_t(message);
  return header;
}

// The view points into the header itself, so the header must outlive it.
std::string_view Bytes(const AnswerHeader& header) {
  return std::string_view(reinterpret_cast<const char*>(&header), sizeof header);
}

std::optional<AnswerHeader> ReadAnswerHeader(std::string_view bytes, std::uint32_t box_width,
                                             std::uint32_t box_height) {
  AnswerHeader h;
  if (bytes.size() < sizeof h) return std::nullopt;
  // Copied rather than cast, since the bytes may not be aligned for the header's 32-bit fields.
  std::memcpy(&h, bytes.data(), sizeof h);
  if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.version != kVersion || h.text_bytes > kMaxAnswerText)
    return std::nullopt;
  if (h.kind == std::uint32_t(AnswerKind::kPicture)) {
    const bool drawn = h.format == std::uint32_t(PixelFormat::kOpaque) ||
                       h.format == std::uint32_t(PixelFormat::kPremultiplied);
    // The box limits come first, so width * 4 is compared only for a width already known to fit
    // the box.
    if (h.width == 0 || h.height == 0 || h.width > box_width || h.height > box_height || !drawn ||
        h.bytes_per_line != h.width * 4 || h.message != 0)
      return std::nullopt;
    return h;
  }
  if (h.kind != std::uint32_t(AnswerKind::kMessage) || h.width != 0 || h.height != 0) return std::nullopt;
  for (Message known : kChildMessages)
    if (h.message == std::uint32_t(known)) return h;
  return std::nullopt;
}

std::uint64_t AnswerBytes(const AnswerHeader& h) {
  // Widened before multiplying, so a large picture cannot wrap at 32 bits. A 1920x1080 picture
  // with 5 bytes of text gives 36 + 5 + 7680 * 1080 = 8294441.
  const std::uint64_t pixels =
      h.kind == std::uint32_t(AnswerKind::kPicture) ? std::uint64_t(h.bytes_per_line) * h.height : 0;
  return sizeof h + h.text_bytes + pixels;
}

std::optional<Answer> ReadAnswer(std::string_view bytes, std::uint32_t box_width, std::uint32_t box_height) {
  const auto header = ReadAnswerHeader(bytes, box_width, box_height);
  // The exact length match guarantees that both substr calls below stay in range and that no bytes
  // are left over.
  if (!header || bytes.size() != AnswerBytes(*header)) return std::nullopt;
  Answer answer;
  answer.header = *header;
  const std::string_view text = bytes.substr(sizeof *header, header->text_bytes);
  if (answer.picture()) {
    // Empty text means a picture without a solution and is accepted; text that fails the solution
    // rule rejects the whole answer, picture included.
    if (!text.empty()) {
      const auto solution = SolutionText(text, TextEncoding::kUtf8);
      if (!solution) return std::nullopt;
      answer.text = *solution;
    }
    answer.pixels = bytes.substr(sizeof *header + header->text_bytes);
  } else {
    if (!IsValidUtf8(text)) return std::nullopt;
    // The cast yields a known Message because ReadAnswerHeader accepts only codes listed in
    // kChildMessages.
    answer.message = Message(header->message);
    answer.text = std::string(text);
  }
  return answer;
}

}  // namespace corvella::player
