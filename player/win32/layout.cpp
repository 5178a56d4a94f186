// The window's layout and fonts: the picture fitted to the client area, the
// controls in a row in the lower right corner, sized from the window.
#include <algorithm>

#include "messages.h"
#include "player_window.h"
#include "text.h"

namespace corvella::player {

// `pixels` at 96 DPI, at the screen's DPI: the floors under the sizes that
// follow the window's height.
int PlayerWindow::Scaled(int pixels) const {
  if (dpi_ == 0) {
    HDC screen = GetDC(nullptr);
    const int value = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    dpi_ = value > 0 ? value : 96;
  }
  return MulDiv(pixels, dpi_, 96);
}

HFONT PlayerWindow::UiFont(int pixel_height, bool bold) const {
  return CreateFontW(-pixel_height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Arial");
}

RECT PlayerWindow::PictureRect(const RECT& client) const {
  const LONG width = LONG(fitted_.width), height = LONG(fitted_.height);
  const LONG left = (client.right - width) / 2, top = (client.bottom - height) / 2;
  return RECT{left, top, left + width, top + height};
}

// Fits the decoded picture to the client area once per size, not at every paint.
void PlayerWindow::FitToClient() {
  if (session_.State() != Session::Shows::kPicture) return;
  RECT client{};
  GetClientRect(window_, &client);
  if (client.right <= 0 || client.bottom <= 0) return;
  std::uint32_t width = 0, height = 0;
  FitWithin(screen_picture_.width, screen_picture_.height, std::uint32_t(client.right), std::uint32_t(client.bottom),
            width, height);
  if (width == fitted_.width && height == fitted_.height) return;
  fitted_ = (width == screen_picture_.width && height == screen_picture_.height)
                ? screen_picture_
                : Resize(screen_picture_, width, height);
}

SIZE PlayerWindow::TextSize(HWND control, const std::wstring& text) const {
  HDC dc = GetDC(control);
  HGDIOBJ old = SelectObject(dc, font_);
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return size;
}

// The controls in a row in the lower right corner, sized from the window;
// the result above them. The band of the solution lies above the row.
void PlayerWindow::PlaceControls() {
  if (!solution_button_) return;
  RECT client{};
  GetClientRect(window_, &client);
  const int font_height = std::max(Scaled(16), int(client.bottom) / 40);
  if (font_) DeleteObject(font_);
  font_ = UiFont(font_height, false);
  for (HWND control : {solution_button_, label_, answer_, check_, hint_, result_})
    if (control) SendMessageW(control, WM_SETFONT, WPARAM(font_), FALSE);
  const int height = font_height * 2, margin = font_height, gap = font_height / 2;
  const auto button_width = [&](HWND button, const wchar_t* longest) {
    return int(TextSize(button, longest).cx) + 2 * font_height;
  };
  int right = int(client.right) - margin;
  const int top = int(client.bottom) - height - margin;
  // Wide enough for the longer of its two labels.
  const int solution_width = std::max(button_width(solution_button_, Wide(kShowSolution).c_str()),
                                      button_width(solution_button_, Wide(kHideSolution).c_str()));
  right -= solution_width;
  MoveWindow(solution_button_, right, top, solution_width, height, TRUE);
  if (!answer_) return;
  for (HWND button : {hint_, check_}) {
    const int width = button_width(button, WindowText(button).c_str());
    right -= gap + width;
    MoveWindow(button, right, top, width, height, TRUE);
  }
  // Single-line edits draw their text at the top: as tall as a line and a
  // bit, centred on the buttons' row.
  const int line = font_height * 3 / 2;
  const int field_width = std::max(10 * font_height, int(client.right) / 5);
  right -= gap + field_width;
  MoveWindow(answer_, right, top + (height - line) / 2, field_width, line, TRUE);
  const int label_width = int(TextSize(label_, Wide(kAnswerField)).cx) + font_height;
  right -= gap + label_width;
  MoveWindow(label_, right, top + (height - line) / 2, label_width, line, TRUE);
  // The result wraps at the row's width, or at some forty characters where
  // the row is narrower, never past the window's edges, and is as tall as
  // its lines.
  // What the session says, which the result is about to hold: a multi-line
  // edit is given its size before its text, never a long text in a narrow box.
  const std::wstring said = Wide(session_.Said());
  const int row_width = int(client.right) - margin - right;
  const int widest = std::max(1, std::min(int(client.right) - 2 * margin, std::max(row_width, 20 * font_height)));
  const int padding = font_height;
  const int result_width = std::min(widest, int(TextSize(result_, said).cx) + padding);
  RECT lines{0, 0, std::max(1, result_width - padding), 0};
  HDC dc = GetDC(result_);
  HGDIOBJ old = SelectObject(dc, font_);
  DrawTextW(dc, said.c_str(), int(said.size()), &lines, DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX);
  SelectObject(dc, old);
  ReleaseDC(result_, dc);
  const int result_height = std::max(line, int(lines.bottom) + line - font_height);
  MoveWindow(result_, int(client.right) - margin - result_width, top - gap - result_height, result_width, result_height,
             TRUE);
}

}  // namespace corvella::player
