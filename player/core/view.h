// What a player's window draws, decided once for both: the colours, the type
// sizes (relative to the window), the picture's fitted place, the bands of
// the solution and of the verdict, the control row and its captions, and the
// loading and message texts. A window computes the view from the session and
// its client area and paints it; it measures text in the player's face, and
// decides nothing else.
//
// The view stacks its parts so that none covers another: the control row at
// the bottom, the verdict band above it, the solution band above that, and
// the picture fitted into what is left above them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "session.h"

namespace corvella::player {

struct Colour {
  std::uint8_t red = 0, green = 0, blue = 0;
  // As 0xRRGGBB.
  constexpr std::uint32_t Pixel() const { return std::uint32_t(red) << 16 | std::uint32_t(green) << 8 | blue; }
};

inline constexpr Colour kBackground{32, 32, 32};
inline constexpr Colour kLoadingColour{150, 150, 150};
inline constexpr Colour kMessageColour{255, 255, 255};
// Both bands: white on black, readable over any ground.
inline constexpr Colour kBandColour{0, 0, 0};
inline constexpr Colour kBandTextColour{255, 255, 255};
// The controls: light text on a dark, slightly lifted ground.
inline constexpr Colour kControlColour{48, 48, 48};
inline constexpr Colour kControlTextColour{232, 232, 232};
inline constexpr Colour kControlBorderColour{128, 128, 128};
inline constexpr Colour kFocusBorderColour{255, 255, 255};

// The face every text of the player is set in.
inline constexpr char kFace[] = "Arial";

// A quick picture is the window's first frame; only a slower one brings the
// loading text, this long after the window comes up.
inline constexpr int kLoadingDelayMs = 300;

// A rectangle in the window's client area, in pixels.
struct Box {
  int left = 0, top = 0, width = 0, height = 0;
  int Right() const { return left + width; }    // one past the last column
  int Bottom() const { return top + height; }   // one past the last row
  bool Empty() const { return width <= 0 || height <= 0; }
  bool Overlaps(const Box& other) const;
  bool Contains(const Box& other) const;
  bool operator==(const Box&) const = default;
};

// The width in pixels of `text` (UTF-8, one line) in kFace at `pixel_size`.
class TextMeasure {
 public:
  virtual ~TextMeasure() = default;
  virtual int Width(std::string_view text, int pixel_size, bool bold) const = 0;
};

// `text` broken into lines no wider than `width`: at spaces, at each '\n',
// and inside a word only when the word alone is wider. Nothing is lost but
// the spaces a line breaks at.
std::vector<std::string> Wrap(std::string_view text, int width, int pixel_size, bool bold, const TextMeasure& measure);

// Lines of text in a box: each line centred across it, line_height apart,
// the block centred down it.
struct TextBlock {
  Box box;
  int pixel_size = 0;
  bool bold = false;
  int line_height = 0;
  Colour colour;
  std::vector<std::string> lines;
  // Where line `i` is drawn (vertically centred in this box).
  Box Line(std::size_t i) const;
};

// The window's client area, and the screen's DPI for the floors under the
// sizes that follow the window (96 where the toolkit scales by itself).
struct Frame {
  int width = 0, height = 0;
  int dpi = 96;
};

// The controls, left to right and in tab order.
enum class Part { kAnswerLabel, kAnswerField, kCheck, kHint, kSolution };
struct Control {
  Part part;
  std::string caption;  // the label's text or a button's caption; the field's accessible name
  Box box;
};

struct View {
  bool painted = false;  // false while loading before the loading text is due: nothing of ours is drawn
  Box picture;           // where the picture is drawn, fitted, aspect kept; empty without one
  TextBlock centre;      // the loading text or the message, with no lines when there is none
  bool solution_band = false;
  TextBlock solution;    // the solution's band
  bool verdict_band = false;
  TextBlock verdict;     // the verdict or hint's band
  int control_size = 0;  // the controls' type size
  std::vector<Control> controls;
  const Control* Find(Part part) const;
};

// The view of `session` in `frame`; `loading_text_due` once kLoadingDelayMs
// has passed.
View LayOut(const Session& session, const Frame& frame, bool loading_text_due, const TextMeasure& measure);

// Only the picture's place: what LayOut gives, without measuring the
// controls' captions (the first frame of a window that has set up no fonts).
Box PictureBox(const Session& session, const Frame& frame, const TextMeasure& measure);

// What a picture is fitted into while no band shows: the whole window, or
// above the control row for a picture with a solution. A decode child that
// knows the window's size fits to it, so the window draws the picture as it
// comes, with no scaling of its own.
Box PictureArea(const Frame& frame, bool with_controls);

}  // namespace corvella::player
