// Painting the window as the view says: the picture, the solution's band,
// the verdict's band behind its field, or a centred text; drawn off screen
// first, so a resize never flickers.
#include <algorithm>

#include "player_window.h"
#include "text.h"

namespace corvella::player {
namespace {

// Paints the window from a View computed afresh at each Paint: background, picture, solution band,
// verdict band and centred text, in that order, on an off-screen bitmap that one BitBlt copies to
// the target. Paint changes no layout: it draws the pixels FitPicture left in `fitted_`. Buttons
// are drawn apart, by DrawButton, in the font PlaceControls made.
COLORREF Gdi(Colour colour) { return RGB(colour.red, colour.green, colour.blue); }

void Fill(HDC dc, const Box& box, Colour colour) {
  const RECT rect{box.left, box.top, box.Right(), box.Bottom()};
  HBRUSH brush = CreateSolidBrush(Gdi(colour));
  FillRect(dc, &rect, brush);
  DeleteObject(brush);
}

void Draw(HDC dc, const TextBlock& block) {
  HFONT font = CreateFontW(-block.pixel_size, 0, 0, 0, block.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                           DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                           DEFAULT_PITCH | FF_SWISS, Wide(kFace).c_str());
  HGDIOBJ old = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, Gdi(block.colour));
  // The view has already broken the text into lines and placed them, so each is drawn as a single
  // line in its own box, and DT_NOPREFIX keeps an ampersand as a character.
  for (std::size_t i = 0; i < block.lines.size(); ++i) {
    const Box line = block.Line(i);
    RECT rect{line.left, line.top, line.Right(), line.Bottom()};
    const std::wstring text = Wide(block.lines[i]);
    DrawTextW(dc, text.c_str(), int(text.size()), &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  // The font must be out of the DC before it is deleted; GDI does not free an object still
  // selected.
  SelectObject(dc, old);
  DeleteObject(font);
}

}  // namespace

// A button as the view colours the controls: its caption on the controls'
// ground in a grey border, a white one while it has the keyboard.
void PlayerWindow::DrawButton(const DRAWITEMSTRUCT& item) const {
  const RECT& rect = item.rcItem;
  const bool focused = item.itemState & ODS_FOCUS;
  const bool pressed = item.itemState & ODS_SELECTED;
  const Colour edge = focused ? kFocusBorderColour : kControlBorderColour;
  HBRUSH ground = CreateSolidBrush(Gdi(pressed ? kControlBorderColour : kControlColour));
  HPEN pen = CreatePen(PS_SOLID, focused ? 2 : 1, Gdi(edge));
  HGDIOBJ old_brush = SelectObject(item.hDC, ground), old_pen = SelectObject(item.hDC, pen);
  // The corner grows with the button but stays at 2 or more: a height of 32 gives 4, a height of
  // 12 gives 1, raised to 2.
  const int round = std::max<int>(2, (rect.bottom - rect.top) / 8);
  // The 2-pixel focus pen straddles its line, so left and top move in by 1 to keep it inside the
  // item. Right and bottom need no shift, as RoundRect already stops one pixel short of them.
  RoundRect(item.hDC, rect.left + (focused ? 1 : 0), rect.top + (focused ? 1 : 0), rect.right, rect.bottom, round,
            round);
  SelectObject(item.hDC, old_brush);
  SelectObject(item.hDC, old_pen);
  DeleteObject(pen);
  DeleteObject(ground);
  const std::wstring caption = WindowText(item.hwndItem);
  HGDIOBJ old_font = SelectObject(item.hDC, font_);
  SetBkMode(item.hDC, TRANSPARENT);
  SetTextColor(item.hDC, Gdi(kControlTextColour));
  RECT text = rect;
  DrawTextW(item.hDC, caption.c_str(), int(caption.size()), &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(item.hDC, old_font);
}

void PlayerWindow::Paint(HDC target) const {
  RECT client{};
  GetClientRect(window_, &client);
  if (client.right <= 0 || client.bottom <= 0) return;
  HDC dc = CreateCompatibleDC(target);
  // Made compatible with `target`, not `dc`: a new memory DC holds a monochrome bitmap, and a
  // buffer made from it would have no colours.
  HBITMAP buffer = CreateCompatibleBitmap(target, client.right, client.bottom);
  HGDIOBJ old_bitmap = SelectObject(dc, buffer);
  Fill(dc, Box{0, 0, int(client.right), int(client.bottom)}, kBackground);

  const View view = CurrentView();
  // Until FitPicture has resized the picture to the view's present size, the two differ and the
  // picture is left out of this paint rather than drawn at the wrong size.
  if (!view.picture.Empty() && fitted_.width == std::uint32_t(view.picture.width) &&
      fitted_.height == std::uint32_t(view.picture.height)) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = LONG(fitted_.width);
    info.bmiHeader.biHeight = -LONG(fitted_.height);  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(dc, view.picture.left, view.picture.top, fitted_.width, fitted_.height, 0, 0, 0,
                      fitted_.height, fitted_.pixels.data(), &info, DIB_RGB_COLORS);
  }
  if (view.solution_band) {
    Fill(dc, view.solution.box, kBandColour);
    Draw(dc, view.solution);
  }
  // The verdict's text is its read-only field's, which lies inside the band.
  if (view.verdict_band) Fill(dc, view.verdict.box, kBandColour);
  if (view.painted) Draw(dc, view.centre);
  BitBlt(target, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
  SelectObject(dc, old_bitmap);
  DeleteObject(buffer);
  DeleteDC(dc);
}

}  // namespace corvella::player
