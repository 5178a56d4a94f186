// Painting the window: the picture on a dark ground with the solution's band
// over it, or a message; drawn off screen first, so a resize never flickers.
#include <algorithm>

#include "messages.h"
#include "player_window.h"
#include "text.h"

namespace corvella::player {

void PlayerWindow::DrawSolution(HDC dc, const RECT& client, const RECT& picture) const {
  // The band lies over the lower part of the picture, never narrower than
  // most of the window, in type sized from the window and shrunk to fit.
  const std::wstring solution = Wide(session_.Solution());
  const LONG band_width = std::max<LONG>(picture.right - picture.left, client.right * 6 / 10);
  const LONG band_left = (client.right - band_width) / 2;
  const LONG padding = std::max<LONG>(Scaled(8), client.bottom / 60);
  const LONG text_width = std::max<LONG>(1, band_width - 2 * padding);
  const LONG most = std::max<LONG>(1, (picture.bottom - picture.top) / 2);
  SetBkMode(dc, TRANSPARENT);
  HFONT font = nullptr;
  RECT text{0, 0, text_width, 0};
  for (int size = std::max<int>(Scaled(24), client.bottom / 10);; size = size * 9 / 10) {
    if (font) DeleteObject(font);
    font = UiFont(size, true);
    SelectObject(dc, font);
    text = RECT{0, 0, text_width, 0};
    DrawTextW(dc, solution.c_str(), int(solution.size()), &text,
              DT_CALCRECT | DT_CENTER | DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL);
    if ((text.bottom <= most && text.right <= text_width) || size <= Scaled(14)) break;
  }
  const LONG band_height = text.bottom + 2 * padding;
  // Above the controls, so that they never hide the text.
  LONG bottom = std::min<LONG>(picture.bottom, client.bottom);
  for (HWND control : {solution_button_, result_}) {
    RECT placed{};
    if (control && IsWindowVisible(control) && GetWindowRect(control, &placed)) {
      MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&placed), 2);
      bottom = std::min<LONG>(bottom, std::max<LONG>(band_height, placed.top - padding));
    }
  }
  RECT band{band_left, bottom - band_height, band_left + band_width, bottom};
  HBRUSH brush = CreateSolidBrush(RGB(0, 0, 0));
  FillRect(dc, &band, brush);
  DeleteObject(brush);
  SetTextColor(dc, RGB(255, 230, 80));
  RECT inside{band.left + padding, band.top + padding, band.right - padding, band.bottom - padding};
  DrawTextW(dc, solution.c_str(), int(solution.size()), &inside, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL);
  DeleteObject(font);
}

void PlayerWindow::Paint(HDC target) const {
  RECT client{};
  GetClientRect(window_, &client);
  if (client.right <= 0 || client.bottom <= 0) return;
  HDC dc = CreateCompatibleDC(target);
  HBITMAP buffer = CreateCompatibleBitmap(target, client.right, client.bottom);
  HGDIOBJ old_bitmap = SelectObject(dc, buffer);
  HBRUSH background = CreateSolidBrush(kBackground);
  FillRect(dc, &client, background);
  DeleteObject(background);

  const Session::Shows shows = session_.State();
  if (shows == Session::Shows::kPicture && !fitted_.pixels.empty()) {
    const RECT picture = PictureRect(client);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = LONG(fitted_.width);
    info.bmiHeader.biHeight = -LONG(fitted_.height);  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(dc, picture.left, picture.top, fitted_.width, fitted_.height, 0, 0, 0, fitted_.height,
                      fitted_.pixels.data(), &info, DIB_RGB_COLORS);
    if (session_.SolutionShown()) DrawSolution(dc, client, picture);
  } else if (shows == Session::Shows::kMessage) {
    HFONT font = UiFont(std::max<int>(Scaled(18), client.bottom / 30), false);
    HGDIOBJ old_font = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    const std::wstring text = message_ + L"\n\n" + Wide(kPressEscape);
    RECT area{client.right / 10, 0, client.right - client.right / 10, client.bottom};
    RECT measured = area;
    DrawTextW(dc, text.c_str(), int(text.size()), &measured,
              DT_CALCRECT | DT_CENTER | DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL);
    const LONG height = measured.bottom - measured.top;
    area.top = std::max<LONG>(0, (client.bottom - height) / 2);
    area.bottom = area.top + height;
    DrawTextW(dc, text.c_str(), int(text.size()), &area, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL);
    SelectObject(dc, old_font);
    DeleteObject(font);
  }
  BitBlt(target, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
  SelectObject(dc, old_bitmap);
  DeleteObject(buffer);
  DeleteDC(dc);
}

}  // namespace corvella::player
