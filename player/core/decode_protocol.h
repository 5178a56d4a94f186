// Between a player's window and its decode child, one protocol for both
// players, each carrying it its own way (a pipe and a memory file on Linux,
// two pipes on Windows):
//
// - the request: the box the picture is fitted within and the ground a
//   transparent picture is laid over, 16 bytes;
// - the answer: a 40-byte header, then the picture's solution and its
//   pixels, or for a file the child refuses, the header with the Message
//   (which the window words itself) and, under the test hook only, a report.
//
// Each end writes what it sends and reads what it gets through these
// functions only; a reader trusts nothing it is given.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "messages.h"

namespace corvella::player {

// --- The request -----------------------------------------------------------

struct DecodeRequest {
  std::uint32_t box_width = 0, box_height = 0;  // the picture is fitted within this
  std::uint32_t background = 0;                 // 0xRRGGBB, where the child lays the picture over its ground
  bool operator==(const DecodeRequest&) const = default;
};

inline constexpr std::size_t kRequestBytes = 16;
// The largest box side: more than any screen, and within what both toolkits
// draw in one image.
inline constexpr std::uint32_t kMaxBoxSide = 32767;

std::string WriteRequest(const DecodeRequest& request);
// The request in `bytes`, exactly kRequestBytes long: this magic, a box of
// 1 to kMaxBoxSide each way, a background of 24 bits.
std::optional<DecodeRequest> ReadRequest(std::string_view bytes);

// --- The answer ------------------------------------------------------------

enum class AnswerKind : std::uint32_t { kPicture = 0, kRefusal = 1 };

// 32-bit pixels, rows top-down without padding, blue-green-red-alpha in
// memory on these little-endian systems (Qt's RGB32 and premultiplied
// ARGB32, a Windows 32-bit DIB).
enum class PixelFormat : std::uint32_t { kOpaque = 1, kPremultiplied = 2 };

struct AnswerHeader {
  char magic[4];
  std::uint32_t version;
  std::uint32_t kind;  // an AnswerKind
  std::uint32_t width, height, bytes_per_line;  // a picture's; 0 with a refusal
  std::uint32_t format;                         // a picture's PixelFormat; 0 with a refusal
  std::uint32_t solution_bytes;                 // a picture's solution, UTF-8; 0 with a refusal
  std::uint32_t report_bytes;                   // a refusal's test-hook report; 0 with a picture
  std::uint32_t message;                        // a refusal's Message; 0 with a picture
};
static_assert(sizeof(AnswerHeader) == 40);

// The messages a decode child may refuse a file with: what it finds in the
// file, or that it could not start reading. The rest are the window's own.
inline constexpr Message kChildMessages[] = {Message::kEmptyFile, Message::kFileTooLarge, Message::kNotAPicture,
                                             Message::kPictureTooLarge, Message::kCannotStartReading};

inline constexpr std::uint32_t kMaxAnswerText = 64 * 1024;

// The child's side. A picture's answer: its header and solution, which the
// pixels follow (bytes_per_line x height, written by the child from where
// they lie). A refusal's whole answer; the report is the test hook's, empty
// otherwise, and never shown.
std::string WritePictureLead(std::uint32_t width, std::uint32_t height, PixelFormat format,
                             std::string_view solution);
std::string WriteRefusal(Message refusal, std::string_view report = {});

// The window's side. The header at the start of `bytes`, when it is whole
// and adds up: this magic and version, a known kind, a picture no larger
// than the request's box in a format the windows draw with lines of 4 bytes
// a pixel, a refusal one of kChildMessages, texts no longer than
// kMaxAnswerText, and no field of the other kind set.
std::optional<AnswerHeader> ReadAnswerHeader(std::string_view bytes, const DecodeRequest& request);
// The whole answer's length, header included.
std::uint64_t AnswerBytes(const AnswerHeader& header);

// A whole answer, checked: it is exactly as long as its header says, a
// report is valid UTF-8, a solution passes the solution rule again. Pixels
// point into `bytes`.
struct Answer {
  AnswerHeader header{};
  std::optional<Message> refusal;  // why there is no picture
  std::string solution;            // a picture's, empty for none
  std::string report;              // a refusal's test-hook report
  std::string_view pixels;         // a picture's, bytes_per_line x height
};
std::optional<Answer> ReadAnswer(std::string_view bytes, const DecodeRequest& request);

}  // namespace corvella::player
