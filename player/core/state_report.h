// The players' test hook: when CORVELLA_PLAYER_STATE names a file, each
// player appends a line there for each thing it shows, so a test that drives
// the real program can tell a picture from each message. One format:
//   loading
//   picture WxH solution|no-solution
//   solution-text TEXT            (with a picture that has one)
//   message TEXT
//   solution shown|hidden
//   guess right|wrong
//   hint K                         (K letters given)
//   window WxH maximized|normal
//   confinement TEXT              (Windows, under the hook's "confinement" only)
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace corvella::player {

inline constexpr char kStateVariable[] = "CORVELLA_PLAYER_STATE";
// With "1", the Windows player closes once it has reported what it shows, so
// that a runner of many files need not close each window.
inline constexpr char kQuitAfterReportVariable[] = "CORVELLA_PLAYER_QUIT";

class StateReport {
 public:
  // Off when `file` is empty.
  explicit StateReport(std::filesystem::path file = {}) : file_(std::move(file)) {}

  void Loading() const { Line("loading"); }
  void Picture(std::uint32_t width, std::uint32_t height, std::string_view solution) const;
  void Message(std::string_view text) const { Line("message " + std::string(text)); }
  void Solution(bool shown) const { Line(shown ? "solution shown" : "solution hidden"); }
  void Guess(bool right) const { Line(right ? "guess right" : "guess wrong"); }
  void Hint(std::size_t letters) const { Line("hint " + std::to_string(letters)); }
  void Window(std::uint32_t width, std::uint32_t height, bool maximized) const;
  void Confinement(std::string_view text) const { Line("confinement " + std::string(text)); }

 private:
  void Line(const std::string& line) const;
  std::filesystem::path file_;
};

// The decode child's test hook (CORVELLA_PLAYER_TEST_DECODER): a decoder that
// crashes or never returns, or a child that cannot be started, so tests can
// see each end in its message; or, on Windows, a child that reports the limits
// it runs under and what it was refused instead of decoding, or a job that
// refuses to confine it. Empty or unknown values change nothing.
enum class DecoderFault { kNone, kCrash, kHang, kNoStart, kConfinement, kUnconfinable };
inline constexpr char kDecoderFaultVariable[] = "CORVELLA_PLAYER_TEST_DECODER";
DecoderFault ParseDecoderFault(std::string_view value);

}  // namespace corvella::player
