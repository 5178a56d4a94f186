// Writing and checking the decode protocol's request and answer.
#include "decode_protocol.h"

#include <cstring>

#include "solution.h"

namespace corvella::player {
namespace {

constexpr char kRequestMagic[4] = {'C', 'R', 'V', 'Q'};
constexpr char kAnswerMagic[4] = {'C', 'R', 'V', 'A'};
constexpr std::uint32_t kVersion = 4;

// Clears the whole header first, so a writer sets its own kind's fields and leaves the other
// kind's at 0, as ReadAnswerHeader demands.
AnswerHeader Header(AnswerKind kind) {
  AnswerHeader header{};
  std::memcpy(header.magic, kAnswerMagic, sizeof kAnswerMagic);
  header.version = kVersion;
  header.kind = std::uint32_t(kind);
  return header;
}

// Looks straight into `header`, so the view must be used while that header lives. Ten 4-byte
// fields fill its 40 bytes with no padding between them.
std::string_view Bytes(const AnswerHeader& header) {
  return std::string_view(reinterpret_cast<const char*>(&header), sizeof header);
}

}  // namespace

std::string WriteRequest(const DecodeRequest& request) {
  // The fields are sent in the machine's own byte order and the request carries no version number,
  // so their order must change here and in ReadRequest together.
  const std::uint32_t fields[3] = {request.box_width, request.box_height, request.background};
  std::string bytes(kRequestMagic, sizeof kRequestMagic);
  bytes.append(reinterpret_cast<const char*>(fields), sizeof fields);
  return bytes;
}

std::optional<DecodeRequest> ReadRequest(std::string_view bytes) {
  // The exact length is tested first: 4 bytes of magic and three 4-byte fields make 16, so the
  // fixed offsets below stay inside `bytes`.
  if (bytes.size() != kRequestBytes || bytes.substr(0, 4) != std::string_view(kRequestMagic, 4)) return std::nullopt;
  std::uint32_t fields[3];
  std::memcpy(fields, bytes.data() + 4, sizeof fields);
  const DecodeRequest request{fields[0], fields[1], fields[2]};
  if (request.box_width == 0 || request.box_height == 0 || request.box_width > kMaxBoxSide ||
      request.box_height > kMaxBoxSide || request.background > 0xFFFFFF)
    return std::nullopt;
  return request;
}

std::string WritePictureLead(std::uint32_t width, std::uint32_t height, PixelFormat format,
                             std::string_view solution) {
  AnswerHeader header = Header(AnswerKind::kPicture);
  header.width = width;
  header.height = height;
  // Must stay width * 4, because ReadAnswerHeader refuses any other line length: 100 pixels make
  // 400 bytes.
  header.bytes_per_line = width * 4;
  header.format = std::uint32_t(format);
  header.solution_bytes = std::uint32_t(solution.size());
  return std::string(Bytes(header)) + std::string(solution);
}

std::string WriteRefusal(Message refusal, std::string_view report) {
  AnswerHeader header = Header(AnswerKind::kRefusal);
  header.message = std::uint32_t(refusal);
  header.report_bytes = std::uint32_t(report.size());
  return std::string(Bytes(header)) + std::string(report);
}

std::optional<AnswerHeader> ReadAnswerHeader(std::string_view bytes, const DecodeRequest& request) {
  AnswerHeader h;
  if (bytes.size() < sizeof h) return std::nullopt;
  // Copied out rather than cast in place, since `bytes` need not be aligned for 32-bit fields.
  std::memcpy(&h, bytes.data(), sizeof h);
  // Both text lengths are bounded before the kind is looked at, so an accepted header can never
  // announce a long text.
  if (std::memcmp(h.magic, kAnswerMagic, sizeof kAnswerMagic) != 0 || h.version != kVersion ||
      h.solution_bytes > kMaxAnswerText || h.report_bytes > kMaxAnswerText)
    return std::nullopt;
  if (h.kind == std::uint32_t(AnswerKind::kPicture)) {
    const bool drawn = h.format == std::uint32_t(PixelFormat::kOpaque) ||
                       h.format == std::uint32_t(PixelFormat::kPremultiplied);
    if (h.width == 0 || h.height == 0 || h.width > request.box_width || h.height > request.box_height || !drawn ||
        h.bytes_per_line != h.width * 4 || h.message != 0 || h.report_bytes != 0)
      return std::nullopt;
    return h;
  }
  if (h.kind != std::uint32_t(AnswerKind::kRefusal) || h.width != 0 || h.height != 0 || h.bytes_per_line != 0 ||
      h.format != 0 || h.solution_bytes != 0)
    return std::nullopt;
  // Only a listed number passes, which is why ReadAnswer can cast it to Message without a further
  // test.
  for (Message known : kChildMessages)
    if (h.message == std::uint32_t(known)) return h;
  return std::nullopt;
}

std::uint64_t AnswerBytes(const AnswerHeader& h) {
  // The product is formed in 64 bits. A picture of 100 x 50 with a 7-byte solution gives 40 + 7 +
  // 400 * 50 = 20047; a refusal counts no pixels.
  const std::uint64_t pixels =
      h.kind == std::uint32_t(AnswerKind::kPicture) ? std::uint64_t(h.bytes_per_line) * h.height : 0;
  return sizeof h + h.solution_bytes + h.report_bytes + pixels;
}

std::optional<Answer> ReadAnswer(std::string_view bytes, const DecodeRequest& request) {
  const auto header = ReadAnswerHeader(bytes, request);
  // One byte too few or too many refuses the answer. This equality also keeps the slices below
  // within `bytes`.
  if (!header || bytes.size() != AnswerBytes(*header)) return std::nullopt;
  Answer answer;
  answer.header = *header;
  if (header->kind == std::uint32_t(AnswerKind::kPicture)) {
    const std::string_view text = bytes.substr(sizeof *header, header->solution_bytes);
    // An empty text means a picture without a solution and skips the rule; a text that is there
    // but fails it refuses the whole answer, pixels included.
    if (!text.empty()) {
      const auto solution = SolutionText(text, TextEncoding::kUtf8);
      if (!solution) return std::nullopt;
      answer.solution = *solution;
    }
    // The rest is exactly bytes_per_line x height, as the total length matched and a picture's
    // report length is 0.
    answer.pixels = bytes.substr(sizeof *header + header->solution_bytes);
    return answer;
  }
  const std::string_view report = bytes.substr(sizeof *header, header->report_bytes);
  if (!IsValidUtf8(report)) return std::nullopt;
  answer.refusal = Message(header->message);
  answer.report = std::string(report);
  return answer;
}

}  // namespace corvella::player
