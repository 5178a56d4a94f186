// The Windows puzzle player: shows the working file beside its executable in
// a maximized window, fitted with its aspect kept on a dark background, or
// the reason it cannot; reveals the solution on request.
#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <thread>

#include "decode_child.h"
#include "decoder.h"
#include "messages.h"
#include "picture.h"
#include "picture_header.h"

namespace morlavin {
namespace {

constexpr std::uint64_t kMaxPuzzleBytes = 256ull * 1024 * 1024;
constexpr COLORREF kBackground = RGB(32, 32, 32);
constexpr std::uint32_t kBackgroundPixel = 0x202020;  // the same, as 0xRRGGBB
// A decode still running after this is given up as a picture that cannot be
// shown (CORVELLA_PLAYER_DECODE_DEADLINE_MS sets another, for tests).
constexpr DWORD kDecodeDeadlineMs = 30000;
constexpr UINT kDecodedMessage = WM_APP + 1;
constexpr int kSolutionButtonId = 100;

enum class State { kLoading, kPicture, kMessage };

struct Player {
  HWND window = nullptr;
  HWND button = nullptr;
  HFONT button_font = nullptr;
  State state = State::kLoading;
  std::wstring message;
  std::wstring solution;
  bool solution_shown = false;
  Picture screen_picture;  // as decoded, at most the work area's size
  Picture fitted;          // resized to the window's client area
  std::wstring state_file;  // test hook: where to report what is shown
  bool quit_after_report = false;
};

Player g_player;
HANDLE window_ready = nullptr;  // set once g_player.window exists

std::wstring Replace(std::wstring text, const std::wstring& path) {
  const auto at = text.find(L"%1");
  if (at != std::wstring::npos) text.replace(at, 2, path);
  return text;
}

std::wstring ExecutablePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

std::wstring WorkingFile(const std::wstring& executable) {
  const auto slash = executable.find_last_of(L"\\/");
  return executable.substr(0, slash == std::wstring::npos ? 0 : slash + 1) + L"dalvisk.lim";
}

// Reads the whole working file and closes it at once, so that the launcher
// can replace it while this window is still open. Sets `message` when the
// file cannot be shown.
bool ReadWorkingFile(const std::wstring& path, std::string& bytes, std::wstring& message) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    message = Replace(kFolderInPlace, path);
    return false;
  }
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    message = Replace(kMissingFile, path);
    return false;
  }
  LARGE_INTEGER size{};
  bool read = GetFileSizeEx(file, &size) != 0;
  if (read && size.QuadPart == 0) {
    message = kEmptyFile;
  } else if (read && std::uint64_t(size.QuadPart) > kMaxPuzzleBytes) {
    message = kFileTooLarge;
  } else if (read) {
    bytes.resize(std::size_t(size.QuadPart));
    std::size_t done = 0;
    while (read && done < bytes.size()) {
      DWORD got = 0;
      read = ReadFile(file, bytes.data() + done, DWORD(std::min<std::size_t>(bytes.size() - done, 1 << 24)), &got,
                      nullptr) && got > 0;
      done += got;
    }
    if (!read) message = Replace(kMissingFile, path);
  } else {
    message = Replace(kMissingFile, path);
  }
  CloseHandle(file);
  return message.empty();
}

std::string Utf8(const std::wstring& text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(std::size_t(std::max(size, 0)), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), size, nullptr, nullptr);
  return out;
}

// Test hook, off unless CORVELLA_PLAYER_STATE names a file: what the window
// shows, rewritten at every change, so a test can tell a picture from each message.
void ReportState() {
  if (g_player.state_file.empty() || g_player.state == State::kLoading) return;
  RECT client{};
  GetClientRect(g_player.window, &client);
  std::wstring text;
  if (g_player.state == State::kPicture)
    text = L"picture " + std::to_wstring(g_player.screen_picture.width) + L"x" +
           std::to_wstring(g_player.screen_picture.height) + L"\n";
  else
    text = L"message " + g_player.message + L"\n";
  text += L"solution " + std::wstring(g_player.solution.empty() ? L"none" : g_player.solution_shown ? L"shown" : L"hidden") + L"\n";
  if (!g_player.solution.empty()) text += L"solution text " + g_player.solution + L"\n";
  text += L"window " + std::to_wstring(client.right) + L"x" + std::to_wstring(client.bottom) +
          (IsZoomed(g_player.window) ? L" maximized" : L" normal") + L"\n";
  const std::string bytes = Utf8(text);
  HANDLE file = CreateFileW(g_player.state_file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    DWORD put = 0;
    WriteFile(file, bytes.data(), DWORD(bytes.size()), &put, nullptr);
    CloseHandle(file);
  }
  if (g_player.quit_after_report) PostMessageW(g_player.window, WM_CLOSE, 0, 0);
}

HFONT UiFont(int pixel_height, bool bold) {
  return CreateFontW(-pixel_height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Arial");
}

RECT PictureRect(const RECT& client) {
  const LONG width = LONG(g_player.fitted.width), height = LONG(g_player.fitted.height);
  const LONG left = (client.right - width) / 2, top = (client.bottom - height) / 2;
  return RECT{left, top, left + width, top + height};
}

// Fits the decoded picture to the client area once per size, not at every paint.
void FitToClient() {
  if (g_player.state != State::kPicture) return;
  RECT client{};
  GetClientRect(g_player.window, &client);
  if (client.right <= 0 || client.bottom <= 0) return;
  std::uint32_t width = 0, height = 0;
  FitWithin(g_player.screen_picture.width, g_player.screen_picture.height, std::uint32_t(client.right),
            std::uint32_t(client.bottom), width, height);
  if (width == g_player.fitted.width && height == g_player.fitted.height) return;
  g_player.fitted = (width == g_player.screen_picture.width && height == g_player.screen_picture.height)
                        ? g_player.screen_picture
                        : Resize(g_player.screen_picture, width, height);
}

void PlaceButton() {
  if (!g_player.button) return;
  RECT client{};
  GetClientRect(g_player.window, &client);
  const int font_height = std::max(16, int(client.bottom) / 40);
  if (g_player.button_font) DeleteObject(g_player.button_font);
  g_player.button_font = UiFont(font_height, false);
  SendMessageW(g_player.button, WM_SETFONT, WPARAM(g_player.button_font), FALSE);
  // Wide enough for the longer of its two labels.
  HDC dc = GetDC(g_player.button);
  HGDIOBJ old = SelectObject(dc, g_player.button_font);
  SIZE show{}, hide{};
  GetTextExtentPoint32W(dc, kShowSolution, int(std::wcslen(kShowSolution)), &show);
  GetTextExtentPoint32W(dc, kHideSolution, int(std::wcslen(kHideSolution)), &hide);
  SelectObject(dc, old);
  ReleaseDC(g_player.button, dc);
  const int width = int(std::max(show.cx, hide.cx)) + 2 * font_height, height = font_height * 2;
  const int margin = font_height;
  MoveWindow(g_player.button, client.right - width - margin, client.bottom - height - margin, width, height, TRUE);
}

void ToggleSolution() {
  if (g_player.solution.empty() || g_player.state != State::kPicture) return;
  g_player.solution_shown = !g_player.solution_shown;
  SetWindowTextW(g_player.button, g_player.solution_shown ? kHideSolution : kShowSolution);
  InvalidateRect(g_player.window, nullptr, FALSE);
  ReportState();
}

void DrawSolution(HDC dc, const RECT& client, const RECT& picture) {
  // The band lies over the lower part of the picture, never narrower than
  // most of the window, in type sized from the window and shrunk to fit.
  const LONG band_width = std::max<LONG>(picture.right - picture.left, client.right * 6 / 10);
  const LONG band_left = (client.right - band_width) / 2;
  const LONG padding = std::max<LONG>(8, client.bottom / 60);
  const LONG text_width = std::max<LONG>(1, band_width - 2 * padding);
  const LONG most = std::max<LONG>(1, (picture.bottom - picture.top) / 2);
  SetBkMode(dc, TRANSPARENT);
  HFONT font = nullptr;
  RECT text{0, 0, text_width, 0};
  for (int size = std::max<int>(24, client.bottom / 10);; size = size * 9 / 10) {
    if (font) DeleteObject(font);
    font = UiFont(size, true);
    SelectObject(dc, font);
    text = RECT{0, 0, text_width, 0};
    DrawTextW(dc, g_player.solution.c_str(), int(g_player.solution.size()), &text,
              DT_CALCRECT | DT_CENTER | DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL);
    if ((text.bottom <= most && text.right <= text_width) || size <= 14) break;
  }
  const LONG band_height = text.bottom + 2 * padding;
  // Above the button, so that it never hides the text.
  LONG bottom = std::min<LONG>(picture.bottom, client.bottom);
  RECT button{};
  if (g_player.button && IsWindowVisible(g_player.button) && GetWindowRect(g_player.button, &button)) {
    MapWindowPoints(nullptr, g_player.window, reinterpret_cast<POINT*>(&button), 2);
    bottom = std::min<LONG>(bottom, std::max<LONG>(band_height, button.top - padding));
  }
  RECT band{band_left, bottom - band_height, band_left + band_width, bottom};
  HBRUSH brush = CreateSolidBrush(RGB(0, 0, 0));
  FillRect(dc, &band, brush);
  DeleteObject(brush);
  SetTextColor(dc, RGB(255, 230, 80));
  RECT inside{band.left + padding, band.top + padding, band.right - padding, band.bottom - padding};
  DrawTextW(dc, g_player.solution.c_str(), int(g_player.solution.size()), &inside,
            DT_CENTER | DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL);
  DeleteObject(font);
}

void Paint(HDC target) {
  RECT client{};
  GetClientRect(g_player.window, &client);
  if (client.right <= 0 || client.bottom <= 0) return;
  // Drawn off screen first, so a resize never flickers.
  HDC dc = CreateCompatibleDC(target);
  HBITMAP buffer = CreateCompatibleBitmap(target, client.right, client.bottom);
  HGDIOBJ old_bitmap = SelectObject(dc, buffer);
  HBRUSH background = CreateSolidBrush(kBackground);
  FillRect(dc, &client, background);
  DeleteObject(background);

  if (g_player.state == State::kPicture && !g_player.fitted.pixels.empty()) {
    const RECT picture = PictureRect(client);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = LONG(g_player.fitted.width);
    info.bmiHeader.biHeight = -LONG(g_player.fitted.height);  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(dc, picture.left, picture.top, g_player.fitted.width, g_player.fitted.height, 0, 0, 0,
                      g_player.fitted.height, g_player.fitted.pixels.data(), &info, DIB_RGB_COLORS);
    if (g_player.solution_shown) DrawSolution(dc, client, picture);
  } else if (g_player.state == State::kMessage) {
    HFONT font = UiFont(std::max<int>(18, client.bottom / 30), false);
    HGDIOBJ old_font = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    const std::wstring text = g_player.message + L"\n\n" + kPressEscape;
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

void ShowOutcome(Decoded* decoded) {
  if (decoded->outcome == Outcome::kPicture) {
    g_player.state = State::kPicture;
    g_player.screen_picture = std::move(decoded->picture);
    FitToClient();
    if (!g_player.solution.empty()) {
      PlaceButton();
      ShowWindow(g_player.button, SW_SHOWNOACTIVATE);
    }
  } else {
    g_player.state = State::kMessage;
    g_player.message = decoded->outcome == Outcome::kTooLarge ? kPictureTooLarge : kNotAPicture;
  }
  InvalidateRect(g_player.window, nullptr, FALSE);
  UpdateWindow(g_player.window);
  ReportState();
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      Paint(dc);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_SIZE:
      FitToClient();
      PlaceButton();
      InvalidateRect(window, nullptr, FALSE);
      return 0;
    case WM_COMMAND:
      if (LOWORD(wparam) == kSolutionButtonId && HIWORD(wparam) == BN_CLICKED) ToggleSolution();
      // Enter on the focused button comes as the dialog keyboard's default command.
      if (LOWORD(wparam) == IDOK && GetFocus() == g_player.button) ToggleSolution();
      return 0;
    case kDecodedMessage: {
      auto* decoded = reinterpret_cast<Decoded*>(lparam);
      ShowOutcome(decoded);
      delete decoded;
      return 0;
    }
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

// Keys that act wherever the focus is, the button included.
bool HandleKey(const MSG& msg) {
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
    PostMessageW(g_player.window, WM_CLOSE, 0, 0);
    return true;
  }
  if (msg.message == WM_SYSKEYDOWN && msg.wParam == VK_F4) {
    PostMessageW(g_player.window, WM_CLOSE, 0, 0);
    return true;
  }
  if (msg.message == WM_KEYDOWN && msg.wParam == 'S' && GetKeyState(VK_CONTROL) >= 0 &&
      GetKeyState(VK_MENU) >= 0) {
    ToggleSolution();
    return true;
  }
  if (msg.message == WM_CHAR && (msg.wParam == L's' || msg.wParam == L'S')) return true;
  return false;
}

std::wstring Environment(const wchar_t* name) {
  const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0) return {};
  std::wstring value(size, L'\0');
  value.resize(GetEnvironmentVariableW(name, value.data(), size));
  return value;
}

}  // namespace
}  // namespace morlavin

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  using namespace morlavin;
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv && argc >= 2 && std::wcscmp(argv[1], kDecodeChildSwitch) == 0) return RunDecodeChild(argc, argv);
  if (argv) LocalFree(argv);

  g_player.state_file = Environment(L"CORVELLA_PLAYER_STATE");
  g_player.quit_after_report = Environment(L"CORVELLA_PLAYER_QUIT") == L"1";
  const std::wstring deadline_setting = Environment(L"CORVELLA_PLAYER_DECODE_DEADLINE_MS");
  const DWORD deadline = deadline_setting.empty() ? kDecodeDeadlineMs : DWORD(std::wcstoul(deadline_setting.c_str(), nullptr, 10));
  const std::wstring executable = ExecutablePath();
  const std::wstring working = WorkingFile(executable);
  std::string bytes;
  std::wstring message;
  if (ReadWorkingFile(working, bytes, message)) {
    g_player.solution = ReadSolution(bytes);
  } else {
    g_player.state = State::kMessage;
    g_player.message = message;
  }

  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = WindowProc;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  window_class.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
  window_class.lpszClassName = L"MorlavinPlayer";
  RegisterClassExW(&window_class);

  RECT work{0, 0, 1024, 768};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  if (g_player.state == State::kLoading) {
    // Decoded at the work area's size, away from the window's thread, and
    // started first: the decoding child starts while the window opens.
    const auto box_width = std::uint32_t(std::max<LONG>(1, work.right - work.left));
    const auto box_height = std::uint32_t(std::max<LONG>(1, work.bottom - work.top));
    // The answer goes to the window (a message to the thread would be lost
    // while the user moves the window), so it waits for the window to exist.
    window_ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread([executable, bytes = std::move(bytes), box_width, box_height, deadline] {
      auto* decoded = new Decoded(DecodeInChild(executable, bytes, box_width, box_height, kBackgroundPixel,
                                                deadline));
      WaitForSingleObject(window_ready, INFINITE);
      if (!PostMessageW(g_player.window, kDecodedMessage, 0, LPARAM(decoded))) delete decoded;
    }).detach();
  }

  // Where no window manager maximizes the window, its restored size already fills the work area.
  g_player.window = CreateWindowExW(0, window_class.lpszClassName, kWindowTitle, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                                    work.left, work.top, work.right - work.left, work.bottom - work.top, nullptr,
                                    nullptr, instance, nullptr);
  if (!g_player.window) return 1;
  if (window_ready) SetEvent(window_ready);
  g_player.button = CreateWindowExW(0, L"BUTTON", kShowSolution, WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 10,
                                    10, g_player.window, HMENU(INT_PTR(kSolutionButtonId)), instance, nullptr);
  ShowWindow(g_player.window, show);
  SetForegroundWindow(g_player.window);
  UpdateWindow(g_player.window);

  if (g_player.state != State::kLoading) ReportState();

  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (HandleKey(msg)) continue;
    if (IsDialogMessageW(g_player.window, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  // The decoding thread may still run; the process ends here with it.
  ExitProcess(0);
}
