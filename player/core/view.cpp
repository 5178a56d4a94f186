// The view both player windows draw.
#include "view.h"

#include <algorithm>

#include "messages.h"
#include "picture.h"

namespace corvella::player {

bool Box::Overlaps(const Box& other) const {
  return !Empty() && !other.Empty() && left < other.Right() && other.left < Right() && top < other.Bottom() &&
         other.top < Bottom();
}

bool Box::Contains(const Box& other) const {
  return other.left >= left && other.top >= top && other.Right() <= Right() && other.Bottom() <= Bottom();
}

Box TextBlock::Line(std::size_t i) const {
  const int block = int(lines.size()) * line_height;
  return Box{box.left, box.top + (box.height - block) / 2 + int(i) * line_height, box.width, line_height};
}

const Control* View::Find(Part part) const {
  for (const Control& control : controls)
    if (control.part == part) return &control;
  return nullptr;
}

namespace {

// The length of the UTF-8 sequence that starts with `lead`; 1 for a stray byte.
std::size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

// Breaks a word wider than the line into pieces that fit, at code points;
// each piece holds one code point at least. The last piece is returned to go
// on with.
std::string BreakWord(std::string_view word, int width, int size, bool bold, const TextMeasure& measure,
                      std::vector<std::string>& lines) {
  std::string piece;
  for (std::size_t i = 0; i < word.size();) {
    const std::size_t length = std::min(SequenceLength(static_cast<unsigned char>(word[i])), word.size() - i);
    const std::string_view next = word.substr(i, length);
    if (!piece.empty() && measure.Width(piece + std::string(next), size, bold) > width) {
      lines.push_back(std::move(piece));
      piece.clear();
    }
    piece += next;
    i += length;
  }
  return piece;
}

}  // namespace

std::vector<std::string> Wrap(std::string_view text, int width, int size, bool bold, const TextMeasure& measure) {
  std::vector<std::string> lines;
  // A line ends without the spaces it breaks at.
  const auto end_line = [&lines](std::string& line) {
    line.erase(line.find_last_not_of(' ') + 1);
    lines.push_back(std::move(line));
    line.clear();
  };
  std::size_t start = 0;
  while (true) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view paragraph = text.substr(start, end - start);
    // Words between single spaces: a run of spaces (the gaps between a
    // hint's words) stays within a line as empty words.
    std::string line;
    bool open = false;
    const std::size_t before = lines.size();
    for (std::size_t at = 0; at <= paragraph.size();) {
      const std::size_t space = std::min(paragraph.find(' ', at), paragraph.size());
      const std::string word(paragraph.substr(at, space - at));
      at = space + 1;
      if (!open && word.empty()) continue;
      const std::string joined = open ? line + " " + word : word;
      if (measure.Width(joined, size, bold) <= width) {
        line = joined;
        open = true;
        continue;
      }
      if (open) end_line(line);
      open = !word.empty();
      if (!open) continue;
      line = measure.Width(word, size, bold) <= width ? word : BreakWord(word, width, size, bold, measure, lines);
    }
    // An empty paragraph is an empty line.
    if (open || lines.size() == before) end_line(line);
    if (end == text.size()) break;
    start = end + 1;
  }
  return lines;
}

namespace {

// The geometry every size derives from: type follows the window's height,
// and its width too where a tall window would not hold the control row.
struct Metrics {
  explicit Metrics(const Frame& frame)
      : dpi(frame.dpi > 0 ? frame.dpi : 96),
        control(std::max(Scaled(16), std::min(frame.height / 40, frame.width / 48))),
        margin(control),
        gap(control / 2),
        row(control * 2) {}
  int Scaled(int pixels) const { return (pixels * dpi + 48) / 96; }
  static int LineHeight(int size) { return (size * 5 + 2) / 4; }

  int dpi;
  int control;  // the controls' and the verdict's type size
  int margin;   // from the window's edges
  int gap;      // between the rows
  int row;      // the control row's height
};

int Widest(const std::vector<std::string>& lines, int size, bool bold, const TextMeasure& measure) {
  int widest = 0;
  for (const std::string& line : lines) widest = std::max(widest, measure.Width(line, size, bold));
  return widest;
}

// The bands and the row from the bottom up; the picture gets what is left.
struct Stack {
  bool controls = false;
  int row_top = 0;
  bool verdict_band = false;
  TextBlock verdict;
  bool solution_band = false;
  TextBlock solution;
  Box picture_area;
};

int RowTop(const Frame& frame, const Metrics& m) { return frame.height - m.margin - m.row; }

Stack StackUp(const Session& session, const Frame& frame, const Metrics& m, const TextMeasure& measure) {
  Stack stack;
  const Controls controls = session.ControlsShown();
  stack.picture_area = PictureArea(frame, controls != Controls::kNone);
  if (controls == Controls::kNone) return stack;
  stack.controls = true;
  stack.row_top = RowTop(frame, m);
  int top = stack.row_top;
  const int inside = std::max(1, frame.width - 2 * m.margin);

  if (controls == Controls::kSolving && !session.Said().empty()) {
    const int padding = m.control / 2;
    TextBlock& band = stack.verdict;
    band.pixel_size = m.control;
    band.line_height = Metrics::LineHeight(m.control);
    band.colour = kBandTextColour;
    band.lines = Wrap(session.Said(), std::max(1, inside - 2 * padding), band.pixel_size, false, measure);
    const int width = std::min(inside, Widest(band.lines, band.pixel_size, false, measure) + 2 * padding);
    const int height = int(band.lines.size()) * band.line_height + 2 * padding;
    band.box = Box{frame.width - m.margin - width, top - m.gap - height, width, height};
    stack.verdict_band = true;
    top = band.box.top;
  }

  if (session.SolutionShown()) {
    // Large type, smaller for a long solution, so that the picture keeps most of the window.
    TextBlock& band = stack.solution;
    band.bold = true;
    band.colour = kBandTextColour;
    const int most = frame.height / 4, least = m.Scaled(14);
    for (int size = std::max(m.Scaled(20), std::min(frame.height / 14, frame.width / 16));; size = std::max(least, size * 9 / 10)) {
      band.pixel_size = size;
      band.line_height = Metrics::LineHeight(size);
      const int padding = size / 2;
      band.lines = Wrap(session.Solution(), std::max(1, inside - 2 * padding), size, true, measure);
      const int height = int(band.lines.size()) * band.line_height + 2 * padding;
      band.box = Box{m.margin, top - m.gap - height, inside, height};
      if (height <= most || size == least) break;
    }
    stack.solution_band = true;
    top = band.box.top;
  }
  stack.picture_area.height = std::max(0, top - m.gap);
  return stack;
}

Box Fitted(const Session& session, const Box& area) {
  if (session.State() != Session::Shows::kPicture || area.Empty()) return {};
  std::uint32_t width = 0, height = 0;
  FitWithin(session.PictureWidth(), session.PictureHeight(), std::uint32_t(area.width), std::uint32_t(area.height),
            width, height);
  return Box{area.left + (area.width - int(width)) / 2, area.top + (area.height - int(height)) / 2, int(width),
             int(height)};
}

// The row right-aligned: the solution's control last, as wide as the longer
// of its two captions so that the row stays put as they change; the field
// gives way first when the window is narrow.
std::vector<Control> Row(const Session& session, const Frame& frame, const Metrics& m, int top,
                         const TextMeasure& measure) {
  const auto caption_width = [&](const char* caption) { return measure.Width(caption, m.control, false); };
  const bool solving = session.ControlsShown() == Controls::kSolving;
  std::vector<Control> row;
  if (solving) {
    row.push_back({Part::kAnswerLabel, kAnswerField, {0, 0, caption_width(kAnswerField) + m.control, 0}});
    row.push_back({Part::kAnswerField, kAnswerField, {0, 0, std::max(10 * m.control, frame.width / 5), 0}});
    row.push_back({Part::kCheck, kCheck, {0, 0, caption_width(kCheck) + 2 * m.control, 0}});
    row.push_back({Part::kHint, kHint, {0, 0, caption_width(kHint) + 2 * m.control, 0}});
  }
  row.push_back({Part::kSolution, session.SolutionLabel(),
                 {0, 0, std::max(caption_width(kShowSolution), caption_width(kHideSolution)) + 2 * m.control, 0}});
  int total = m.gap * (int(row.size()) - 1);
  for (const Control& control : row) total += control.box.width;
  const int room = frame.width - 2 * m.margin;
  if (solving && total > room) {
    Box& field = row[1].box;
    const int narrower = std::max(4 * m.control, field.width - (total - room));
    total -= field.width - narrower;
    field.width = narrower;
  }
  // The field and its label are a line tall, centred on the buttons.
  const int line = m.control * 3 / 2;
  int left = frame.width - m.margin - total;
  for (Control& control : row) {
    const bool text_line = control.part == Part::kAnswerLabel || control.part == Part::kAnswerField;
    control.box.left = left;
    control.box.top = text_line ? top + (m.row - line) / 2 : top;
    control.box.height = text_line ? line : m.row;
    left += control.box.width + m.gap;
  }
  return row;
}

}  // namespace

Box PictureArea(const Frame& frame, bool with_controls) {
  if (!with_controls) return Box{0, 0, frame.width, frame.height};
  const Metrics m(frame);
  return Box{0, 0, frame.width, std::max(0, RowTop(frame, m) - m.gap)};
}

Box PictureBox(const Session& session, const Frame& frame, const TextMeasure& measure) {
  const Metrics m(frame);
  return Fitted(session, StackUp(session, frame, m, measure).picture_area);
}

View LayOut(const Session& session, const Frame& frame, bool loading_text_due, const TextMeasure& measure) {
  View view;
  const Metrics m(frame);
  const Session::Shows shows = session.State();
  view.painted = shows != Session::Shows::kLoading || loading_text_due;

  if (shows != Session::Shows::kPicture) {
    if (!view.painted) return view;
    TextBlock& centre = view.centre;
    centre.pixel_size = std::max(m.Scaled(18), frame.height / 30);
    centre.line_height = Metrics::LineHeight(centre.pixel_size);
    const int side = frame.width / 10;
    centre.box = Box{side, 0, std::max(1, frame.width - 2 * side), frame.height};
    if (shows == Session::Shows::kLoading) {
      centre.colour = kLoadingColour;
      centre.lines = {kLoading};
    } else {
      centre.colour = kMessageColour;
      centre.lines = Wrap(session.MessageText() + "\n\n" + kPressEscape, centre.box.width, centre.pixel_size, false,
                          measure);
    }
    return view;
  }

  const Stack stack = StackUp(session, frame, m, measure);
  view.picture = Fitted(session, stack.picture_area);
  view.solution_band = stack.solution_band;
  view.solution = stack.solution;
  view.verdict_band = stack.verdict_band;
  view.verdict = stack.verdict;
  if (stack.controls) {
    view.control_size = m.control;
    view.controls = Row(session, frame, m, stack.row_top, measure);
  }
  return view;
}

}  // namespace corvella::player
