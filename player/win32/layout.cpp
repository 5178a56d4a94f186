// The window's layout: the view's boxes given to the picture and the
// controls, and text measured for the view in the player's face.
#include <algorithm>

#include "player_window.h"
#include "text.h"

namespace corvella::player {
namespace {

HFONT Face(int pixel_height, bool bold) {
  return CreateFontW(-pixel_height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_SWISS,
                     Wide(kFace).c_str());
}

void Move(HWND control, const Box& box) {
  if (control) MoveWindow(control, box.left, box.top, box.width, box.height, TRUE);
}

}  // namespace

FontMeasure::FontMeasure() : dc_(CreateCompatibleDC(nullptr)) {}

FontMeasure::~FontMeasure() {
  DeleteDC(dc_);
  if (font_) DeleteObject(font_);
}

int FontMeasure::Width(std::string_view text, int pixel_size, bool bold) const {
  if (!font_ || size_ != pixel_size || bold_ != bold) {
    if (font_) DeleteObject(font_);
    font_ = Face(pixel_size, bold);
    size_ = pixel_size;
    bold_ = bold;
    SelectObject(dc_, font_);
  }
  const std::wstring wide = Wide(text);
  SIZE size{};
  GetTextExtentPoint32W(dc_, wide.c_str(), int(wide.size()), &size);
  return int(size.cx);
}

// The screen's DPI, for the floors under the sizes that follow the window.
int PlayerWindow::Dpi() const {
  if (dpi_ == 0) {
    HDC screen = GetDC(nullptr);
    const int value = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    dpi_ = value > 0 ? value : 96;
  }
  return dpi_;
}

Frame PlayerWindow::ClientFrame() const {
  RECT client{};
  GetClientRect(window_, &client);
  return Frame{int(client.right), int(client.bottom), Dpi()};
}

View PlayerWindow::CurrentView() const { return LayOut(session_, ClientFrame(), loading_text_due_, measure_); }

void PlayerWindow::Relayout() {
  const View view = CurrentView();
  FitPicture(view);
  PlaceControls(view);
  InvalidateRect(window_, nullptr, FALSE);
}

// Resized once per place, not at every paint.
void PlayerWindow::FitPicture(const View& view) {
  if (view.picture.Empty()) return;
  const auto width = std::uint32_t(view.picture.width), height = std::uint32_t(view.picture.height);
  if (width == fitted_.width && height == fitted_.height) return;
  fitted_ = (width == screen_picture_.width && height == screen_picture_.height)
                ? screen_picture_
                : Resize(screen_picture_, width, height);
}

void PlayerWindow::PlaceControls(const View& view) {
  if (!solution_button_) return;
  if (font_) DeleteObject(font_);
  font_ = Face(view.control_size, false);
  for (HWND control : {solution_button_, label_, answer_, check_, hint_, result_})
    if (control) SendMessageW(control, WM_SETFONT, WPARAM(font_), FALSE);
  const std::pair<HWND, Part> parts[] = {{label_, Part::kAnswerLabel}, {answer_, Part::kAnswerField},
                                         {check_, Part::kCheck},       {hint_, Part::kHint},
                                         {solution_button_, Part::kSolution}};
  for (const auto& [control, part] : parts)
    if (const auto* placed = view.Find(part)) Move(control, placed->box);
  if (!result_ || !view.verdict_band) return;
  // The view's lines, as the view broke them, inside the band the window paints.
  // Sized before it is given the text: a multi-line edit never holds a long
  // text in a box still sized for the last one.
  const TextBlock& band = view.verdict;
  Move(result_, Box{band.box.left, band.Line(0).top, band.box.width, int(band.lines.size()) * band.line_height});
  std::string lines;
  for (const std::string& line : view.verdict.lines) lines += (lines.empty() ? "" : "\r\n") + line;
  SetWindowTextW(result_, Wide(lines).c_str());
  ShowWindow(result_, SW_SHOWNOACTIVATE);
}

}  // namespace corvella::player
