// Writing the test hook's lines.
#include "state_report.h"

#include <fstream>

namespace corvella::player {

void StateReport::Picture(std::uint32_t width, std::uint32_t height, std::string_view solution) const {
  Line("picture " + std::to_string(width) + "x" + std::to_string(height) +
       (solution.empty() ? " no-solution" : " solution"));
  if (solution.empty()) return;
  // One line each: a line break in the text is reported as a blank.
  std::string text(solution);
  for (char& c : text)
    if (c == '\n') c = ' ';
  Line("solution-text " + text);
}

void StateReport::HintReading(std::string_view text) const {
  std::string line(text);
  for (char& c : line)
    if (c == '\n') c = ' ';
  Line("hint reading " + line);
}

void StateReport::RecordSetAside(const std::filesystem::path& file) const {
  const auto name = file.filename().u8string();
  Line("record set-aside " + std::string(name.begin(), name.end()));
}

void StateReport::Window(std::uint32_t width, std::uint32_t height, bool maximized) const {
  Line("window " + std::to_string(width) + "x" + std::to_string(height) + (maximized ? " maximized" : " normal"));
}

void StateReport::Line(const std::string& line) const {
  if (file_.empty()) return;
  // Opened and closed for each line: a test reads it while the player runs.
  std::ofstream out(file_, std::ios::app | std::ios::binary);
  out << line << '\n';
}

DecoderFault ParseDecoderFault(std::string_view value) {
  if (value == "crash") return DecoderFault::kCrash;
  if (value == "hang") return DecoderFault::kHang;
  if (value == "nostart") return DecoderFault::kNoStart;
  if (value == "confinement") return DecoderFault::kConfinement;
  if (value == "unconfinable") return DecoderFault::kUnconfinable;
  return DecoderFault::kNone;
}

}  // namespace corvella::player
