// What a decode child sends back to its window: a 36-byte header, the text
// (the picture's solution), then the picture's pixels; or, for a file it
// refuses, the header with the message's code, which the window words
// itself. One versioned format for both players; each carries it its own way
// (a memory file on Linux, a pipe on Windows).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "messages.h"

namespace corvella::player {

enum class AnswerKind : std::uint32_t { kPicture = 0, kMessage = 1 };

// 32-bit pixels, rows top-down without padding, blue-green-red-alpha in
// memory on these little-endian systems (Qt's RGB32 and premultiplied
// ARGB32, a Windows 32-bit DIB).
enum class PixelFormat : std::uint32_t { kOpaque = 1, kPremultiplied = 2 };

struct AnswerHeader {
  char magic[4];
  std::uint32_t version;
  std::uint32_t kind;
  std::uint32_t width, height, bytes_per_line;
  std::uint32_t format;
  std::uint32_t text_bytes;
  std::uint32_t message;  // a Message, with kind kMessage; 0 with a picture
};
static_assert(sizeof(AnswerHeader) == 36);

// The messages a decode child may answer with: what it finds in the file,
// or that it could not start reading. The rest are the window's own findings.
inline constexpr Message kChildMessages[] = {Message::kEmptyFile, Message::kFileTooLarge, Message::kNotAPicture,
                                             Message::kPictureTooLarge, Message::kCannotStartReading};

inline constexpr std::uint32_t kMaxAnswerText = 64 * 1024;

// The header of a picture answer, and of a message answer. A message's text
// is no message: the window never shows it (the Windows child's test hook
// reports its confinement there); it is empty otherwise.
AnswerHeader PictureHeader(std::uint32_t width, std::uint32_t height, PixelFormat format, std::size_t text_bytes);
AnswerHeader MessageHeader(Message message, std::size_t text_bytes = 0);
std::string_view Bytes(const AnswerHeader& header);

// The header at the start of `bytes`, when it is whole and adds up: this
// magic and version, a known kind, a picture no larger than the box in a
// format the windows draw with lines of 4 bytes a pixel, a message one of
// kChildMessages, a text no longer than kMaxAnswerText.
std::optional<AnswerHeader> ReadAnswerHeader(std::string_view bytes, std::uint32_t box_width,
                                             std::uint32_t box_height);
// The whole answer's length, header included.
std::uint64_t AnswerBytes(const AnswerHeader& header);

// A whole answer, checked: it is exactly as long as its header says, a
// message's text is valid UTF-8, a solution passes the solution rule again
// (the window trusts nothing the child says). Pixels point into `bytes`.
struct Answer {
  AnswerHeader header{};
  std::optional<Message> message;  // why there is no picture
  std::string text;                // the solution (empty for none), or with a message the test hook's report
  std::string_view pixels;         // bytes_per_line x height, for a picture
  bool picture() const { return header.kind == std::uint32_t(AnswerKind::kPicture); }
};
std::optional<Answer> ReadAnswer(std::string_view bytes, std::uint32_t box_width, std::uint32_t box_height);

}  // namespace corvella::player
