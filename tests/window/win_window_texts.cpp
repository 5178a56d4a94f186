// Test helper run in the same Wine session as a window under test: waits for
// a top-level window with the given caption and prints one line per visible
// child control, in the order Tab visits them: class, position and size within the
// window's client area, and text (UTF-8). Exit 1 when no such window appears.
//   win_window_texts.exe CAPTION [SECONDS]
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdio>
#include <string>

#include "utf16.h"

namespace {

using corvella::Utf8;

// The text through WM_GETTEXT, which reaches into another process's controls.
std::wstring TextOf(HWND window) {
  wchar_t buffer[1024] = {};
  DWORD_PTR ignored = 0;
  SendMessageTimeoutW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG, 2000,
                      &ignored);
  return buffer;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  const int seconds = argc > 2 ? _wtoi(argv[2]) : 10;
  HWND window = nullptr;
  for (int waited = 0; !window && waited <= seconds * 10; ++waited) {
    window = FindWindowW(nullptr, argv[1]);
    if (!window) Sleep(100);
  }
  if (!window) return 1;
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (!IsWindowVisible(child)) continue;  // a label that only names a control to screen readers
    wchar_t kind[64] = {};
    GetClassNameW(child, kind, 64);
    RECT box{};
    GetWindowRect(child, &box);
    MapWindowPoints(HWND_DESKTOP, window, reinterpret_cast<POINT*>(&box), 2);
    std::printf("%s\t%ld,%ld,%ld,%ld\t%s\n", Utf8(kind).c_str(), box.left, box.top, box.right - box.left,
                box.bottom - box.top, Utf8(TextOf(child)).c_str());
  }
  return 0;
}
