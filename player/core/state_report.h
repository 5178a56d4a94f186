// The players' test hook: when CORVELLA_PLAYER_STATE names a file, each
// player appends a line there for each thing it shows, so a test that drives
// the real program can tell a picture from each message. One format:
//   loading
//   picture WxH solution|no-solution
//   solution-text TEXT            (with a picture that has one)
//   message TEXT
//   solution shown|hidden
//   guess right|wrong
//   hint things TEXT               (the help's steps: the things drawn,
//   hint reading TEXT               the first reading,
//   hint letters K                  K letters given)
//   solved-before YYYY-MM-DD       (a riddle already in the record of solved puzzles)
//   record set-aside NAME          (a faulty record renamed aside)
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
  void HintThings(std::string_view text) const { Line("hint things " + std::string(text)); }
  void HintReading(std::string_view text) const;
  void HintLetters(std::size_t letters) const { Line("hint letters " + std::to_string(letters)); }
  void SolvedBefore(std::string_view date) const { Line("solved-before " + std::string(date)); }
  void RecordSetAside(const std::filesystem::path& file) const;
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
