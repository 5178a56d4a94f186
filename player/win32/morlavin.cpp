// The Windows puzzle player: shows the working file beside its executable in
// a maximized window, fitted with its aspect kept on a dark background, or
// the reason it cannot; reveals the solution on request, and for a
// description "READING = SOLUTION" checks the user's answer and gives hints.
// The rules and the play session are the player core's; this window only
// reads the file's bytes (never parsing them), hands them to its decode
// child, draws what the session shows and forwards its keys and clicks.
#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <cwchar>
#include <optional>
#include <string>
#include <thread>

#include "bounds.h"
#include "decode_child.h"
#include "install_layout.h"
#include "messages.h"
#include "picture.h"
#include "session.h"
#include "state_report.h"

namespace morlavin {
namespace {

constexpr COLORREF kBackground = RGB(32, 32, 32);
constexpr std::uint32_t kBackgroundPixel = 0x202020;  // the same, as 0xRRGGBB
constexpr UINT kDecodedMessage = WM_APP + 1;
enum ControlId { kSolutionButtonId = 100, kLabelId, kAnswerId, kCheckId, kHintId, kResultId };

struct Player : SessionDisplays {
  HWND window = nullptr;
  HWND solution_button = nullptr;
  HWND label = nullptr;   // names the answer field, for screen readers too
  HWND answer = nullptr;  // the answer field and the rest exist only for a riddle
  HWND check = nullptr;
  HWND hint = nullptr;
  HWND result = nullptr;  // read-only, so the focus can reach it and a screen reader read it
  HFONT font = nullptr;
  std::wstring message;
  Picture screen_picture;  // as decoded, at most the work area's size
  Picture fitted;          // resized to the window's client area
  std::optional<Session> session;  // from the start of wWinMain
  bool quit_after_report = false;  // test hook: close once the outcome is reported

  // What the session shows.
  void ShowPicture(Controls controls) override;
  void ShowMessage(const std::string& text) override;
  void ShowSolution(bool shown, const std::string& label) override;
  void Say(const std::string& text) override;
  std::string AnswerText() const override;
  void FocusAnswer() override {
    if (answer) SetFocus(answer);
  }
  // A plain edit control does not select all on Ctrl+A by itself.
  void SelectAnswer() override {
    if (answer) SendMessageW(answer, EM_SETSEL, 0, -1);
  }
  void LeaveAnswer() override { SetFocus(window); }
  void Close() override { PostMessageW(window, WM_CLOSE, 0, 0); }
};

Player g_player;
HANDLE window_ready = nullptr;  // set once g_player.window exists

std::wstring Wide(std::string_view text) {
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
  std::wstring out(std::size_t(std::max(size, 0)), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), out.data(), size);
  return out;
}

std::string Utf8(std::wstring_view text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(std::size_t(std::max(size, 0)), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), size, nullptr, nullptr);
  return out;
}

std::wstring Environment(const wchar_t* name) {
  const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0) return {};
  std::wstring value(size, L'\0');
  value.resize(GetEnvironmentVariableW(name, value.data(), size));
  return value;
}

// Reads the whole working file and closes it at once, so that the launcher
// can replace it while this window is still open. Only its size is looked
// at here; the bytes go to the decode child. The message when it cannot.
std::optional<std::string> ReadWorkingFile(const std::wstring& path, std::string& bytes) {
  const std::string shown = Utf8(path);
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
    return Text(Message::kFolderInPlace, shown);
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) return Text(Message::kMissingFile, shown);
  std::optional<std::string> message;
  LARGE_INTEGER size{};
  bool read = GetFileSizeEx(file, &size) != 0;
  if (read && size.QuadPart == 0) {
    message = Text(Message::kEmptyFile);
  } else if (read && std::uint64_t(size.QuadPart) > kMaxPuzzleBytes) {
    message = Text(Message::kFileTooLarge);
  } else if (read) {
    bytes.resize(std::size_t(size.QuadPart));
    std::size_t done = 0;
    while (read && done < bytes.size()) {
      DWORD got = 0;
      read = ReadFile(file, bytes.data() + done, DWORD(std::min<std::size_t>(bytes.size() - done, 1 << 24)), &got,
                      nullptr) && got > 0;
      done += got;
    }
  }
  if (!read) message = Text(Message::kMissingFile, shown);
  CloseHandle(file);
  return message;
}

// `pixels` at 96 DPI, at the screen's DPI: the floors under the sizes that
// follow the window's height.
int Scaled(int pixels) {
  static const int dpi = [] {
    HDC screen = GetDC(nullptr);
    const int value = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return value > 0 ? value : 96;
  }();
  return MulDiv(pixels, dpi, 96);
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
  if (g_player.session->State() != Session::Shows::kPicture) return;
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

SIZE TextSize(HWND control, const std::wstring& text) {
  HDC dc = GetDC(control);
  HGDIOBJ old = SelectObject(dc, g_player.font);
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return size;
}

std::wstring WindowText(HWND control) {
  std::wstring text(std::size_t(GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(std::size_t(GetWindowTextW(control, text.data(), int(text.size()))));
  return text;
}

// The controls in a row in the lower right corner, sized from the window;
// the result above them. The band of the solution lies above the row.
void PlaceControls() {
  if (!g_player.solution_button) return;
  RECT client{};
  GetClientRect(g_player.window, &client);
  const int font_height = std::max(Scaled(16), int(client.bottom) / 40);
  if (g_player.font) DeleteObject(g_player.font);
  g_player.font = UiFont(font_height, false);
  for (HWND control :
       {g_player.solution_button, g_player.label, g_player.answer, g_player.check, g_player.hint, g_player.result})
    if (control) SendMessageW(control, WM_SETFONT, WPARAM(g_player.font), FALSE);
  const int height = font_height * 2, margin = font_height, gap = font_height / 2;
  const auto button_width = [&](HWND button, const wchar_t* longest) {
    return int(TextSize(button, longest).cx) + 2 * font_height;
  };
  int right = int(client.right) - margin;
  const int top = int(client.bottom) - height - margin;
  // Wide enough for the longer of its two labels.
  const int solution_width = std::max(button_width(g_player.solution_button, Wide(kShowSolution).c_str()),
                                      button_width(g_player.solution_button, Wide(kHideSolution).c_str()));
  right -= solution_width;
  MoveWindow(g_player.solution_button, right, top, solution_width, height, TRUE);
  if (!g_player.answer) return;
  for (HWND button : {g_player.hint, g_player.check}) {
    const int width = button_width(button, WindowText(button).c_str());
    right -= gap + width;
    MoveWindow(button, right, top, width, height, TRUE);
  }
  // Single-line edits draw their text at the top: as tall as a line and a
  // bit, centred on the buttons' row.
  const int line = font_height * 3 / 2;
  const int field_width = std::max(10 * font_height, int(client.right) / 5);
  right -= gap + field_width;
  MoveWindow(g_player.answer, right, top + (height - line) / 2, field_width, line, TRUE);
  const int label_width = int(TextSize(g_player.label, Wide(kAnswerField)).cx) + font_height;
  right -= gap + label_width;
  MoveWindow(g_player.label, right, top + (height - line) / 2, label_width, line, TRUE);
  const std::wstring said = WindowText(g_player.result);
  const int result_width = std::min(int(client.right) - 2 * margin, int(TextSize(g_player.result, said).cx) + font_height);
  MoveWindow(g_player.result, int(client.right) - margin - result_width, top - gap - line, result_width, line, TRUE);
}

// After the outcome is shown: the window's size, for the tests.
void ReportWindow() {
  RECT client{};
  GetClientRect(g_player.window, &client);
  g_player.session->Report().Window(std::uint32_t(client.right), std::uint32_t(client.bottom),
                                    IsZoomed(g_player.window));
  if (g_player.quit_after_report) PostMessageW(g_player.window, WM_CLOSE, 0, 0);
}

void Player::ShowSolution(bool, const std::string& label) {
  SetWindowTextW(solution_button, Wide(label).c_str());
  InvalidateRect(window, nullptr, FALSE);
}

void Player::Say(const std::string& text) {
  if (!result) return;
  SetWindowTextW(result, Wide(text).c_str());
  PlaceControls();
  ShowWindow(result, SW_SHOWNOACTIVATE);
  InvalidateRect(window, nullptr, FALSE);
}

std::string Player::AnswerText() const { return answer ? Utf8(WindowText(answer)) : std::string(); }

void DrawSolution(HDC dc, const RECT& client, const RECT& picture) {
  // The band lies over the lower part of the picture, never narrower than
  // most of the window, in type sized from the window and shrunk to fit.
  const std::wstring solution = Wide(g_player.session->Solution());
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
  for (HWND control : {g_player.solution_button, g_player.result}) {
    RECT placed{};
    if (control && IsWindowVisible(control) && GetWindowRect(control, &placed)) {
      MapWindowPoints(nullptr, g_player.window, reinterpret_cast<POINT*>(&placed), 2);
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

  const Session::Shows shows = g_player.session->State();
  if (shows == Session::Shows::kPicture && !g_player.fitted.pixels.empty()) {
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
    if (g_player.session->SolutionShown()) DrawSolution(dc, client, picture);
  } else if (shows == Session::Shows::kMessage) {
    HFONT font = UiFont(std::max<int>(Scaled(18), client.bottom / 30), false);
    HGDIOBJ old_font = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    const std::wstring text = g_player.message + L"\n\n" + Wide(kPressEscape);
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

HWND Control(const wchar_t* kind, const std::wstring& text, DWORD style, int id) {
  HWND control = CreateWindowExW(0, kind, text.c_str(), WS_CHILD | WS_TABSTOP | style, 0, 0, 10, 10, g_player.window,
                                 HMENU(INT_PTR(id)), GetModuleHandleW(nullptr), nullptr);
  return control;
}

// The controls come with a picture that has a solution, in tab order.
void AddControls(Controls controls) {
  if (controls == Controls::kNone) return;
  const bool solving = controls == Controls::kSolving;
  if (solving) {
    // A label just before the field in the tab order names it for screen readers.
    g_player.label = CreateWindowExW(0, L"STATIC", Wide(kAnswerField).c_str(), WS_CHILD | SS_CENTERIMAGE | SS_CENTER,
                                     0, 0, 10, 10, g_player.window, HMENU(INT_PTR(kLabelId)),
                                     GetModuleHandleW(nullptr), nullptr);
    g_player.answer = Control(L"EDIT", L"", WS_BORDER | ES_AUTOHSCROLL, kAnswerId);
    g_player.check = Control(L"BUTTON", Wide(kCheck), BS_PUSHBUTTON, kCheckId);
    g_player.hint = Control(L"BUTTON", Wide(kHint), BS_PUSHBUTTON, kHintId);
  }
  g_player.solution_button = Control(L"BUTTON", Wide(g_player.session->SolutionLabel()), BS_PUSHBUTTON, kSolutionButtonId);
  if (solving)
    g_player.result = Control(L"EDIT", L"", ES_READONLY | ES_CENTER | ES_AUTOHSCROLL, kResultId);
  PlaceControls();
  for (HWND control : {g_player.label, g_player.answer, g_player.check, g_player.hint, g_player.solution_button})
    if (control) ShowWindow(control, SW_SHOWNOACTIVATE);
}

void Player::ShowPicture(Controls controls) {
  FitToClient();
  AddControls(controls);
  InvalidateRect(window, nullptr, FALSE);
  UpdateWindow(window);
}

void Player::ShowMessage(const std::string& text) {
  message = Wide(text);
  InvalidateRect(window, nullptr, FALSE);
  UpdateWindow(window);
}

void ShowOutcome(ChildAnswer* answer) {
  if (!answer->confinement.empty()) g_player.session->Report().Confinement(answer->confinement);
  if (!answer->message) {
    g_player.screen_picture = std::move(answer->picture);
    g_player.session->ShowPicture(g_player.screen_picture.width, g_player.screen_picture.height, answer->solution);
  } else {
    g_player.session->ShowMessage(Text(*answer->message));
  }
  ReportWindow();
}

HBRUSH g_result_brush = nullptr;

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
    case WM_DPICHANGED: {
      // Moved to a monitor of another scale: take the place Windows suggests;
      // WM_SIZE then fits the picture and the controls again.
      const RECT* suggested = reinterpret_cast<const RECT*>(lparam);
      SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_SIZE:
      FitToClient();
      PlaceControls();
      InvalidateRect(window, nullptr, FALSE);
      return 0;
    case WM_CTLCOLORSTATIC:
      // The result and the field's label: light text on black, like the solution's band.
      if (HWND(lparam) == g_player.result || HWND(lparam) == g_player.label) {
        SetTextColor(HDC(wparam), RGB(255, 255, 255));
        SetBkColor(HDC(wparam), RGB(0, 0, 0));
        if (!g_result_brush) g_result_brush = CreateSolidBrush(RGB(0, 0, 0));
        return LRESULT(g_result_brush);
      }
      break;
    case WM_COMMAND:
      if (HIWORD(wparam) == BN_CLICKED) {
        if (LOWORD(wparam) == kSolutionButtonId) g_player.session->ToggleSolution();
        if (LOWORD(wparam) == kCheckId) g_player.session->CheckAnswer();
        if (LOWORD(wparam) == kHintId) g_player.session->GiveHint();
      }
      return 0;
    case kDecodedMessage: {
      auto* answer = reinterpret_cast<ChildAnswer*>(lparam);
      ShowOutcome(answer);
      delete answer;
      return 0;
    }
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

// A key (on its way down) or a character, as the session knows it.
KeyPress Pressed(const MSG& msg) {
  KeyPress press;
  press.control = GetKeyState(VK_CONTROL) < 0;
  press.alt = GetKeyState(VK_MENU) < 0;
  const bool lower = msg.message == WM_CHAR && msg.wParam >= L'a' && msg.wParam <= L'z';
  const WPARAM code = lower ? msg.wParam - L'a' + L'A' : msg.wParam;
  switch (code) {
    case VK_RETURN: press.key = Key::kEnter; break;  // '\r' as a character too
    case VK_ESCAPE: press.key = Key::kEscape; break;
    case 'A':
    case 1: press.key = Key::kA; break;  // the character of Ctrl+A
    case 'H': press.key = Key::kH; break;
    case 'S': press.key = Key::kS; break;
  }
  return press;
}

// The player's keys go to the session, wherever the focus is.
bool HandleKey(const MSG& msg) {
  if (msg.message == WM_SYSKEYDOWN && msg.wParam == VK_F4) {
    PostMessageW(g_player.window, WM_CLOSE, 0, 0);
    return true;
  }
  const Focus focus = g_player.answer && GetFocus() == g_player.answer ? Focus::kAnswer : Focus::kWindow;
  // The characters of keys the session takes on their way down make no beep.
  if (msg.message == WM_CHAR) return g_player.session->Takes(Pressed(msg), focus);
  if (msg.message != WM_KEYDOWN) return false;
  return g_player.session->Press(Pressed(msg), focus);
}

}  // namespace
}  // namespace morlavin

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  using namespace morlavin;
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv && argc >= 2 && std::wcscmp(argv[1], kDecodeChildSwitch) == 0) return RunDecodeChild(argc, argv);
  if (argv) LocalFree(argv);

  g_player.session.emplace(g_player, StateReport(std::filesystem::path(Environment(L"CORVELLA_PLAYER_STATE"))));
  g_player.quit_after_report = Environment(L"CORVELLA_PLAYER_QUIT") == L"1";
  const bool no_child = ParseDecoderFault(Utf8(Environment(L"CORVELLA_PLAYER_TEST_DECODER"))) == DecoderFault::kNoStart;
  const std::wstring executable = corvella::ExecutablePath().wstring();
  std::string bytes;
  const std::optional<std::string> refused =
      ReadWorkingFile(corvella::WorkingFile(corvella::BaseDirectory()).wstring(), bytes);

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
  if (!refused) {
    // Decoded at the work area's size, away from the window's thread, and
    // started first: the decoding child starts while the window opens.
    const auto box_width = std::uint32_t(std::max<LONG>(1, work.right - work.left));
    const auto box_height = std::uint32_t(std::max<LONG>(1, work.bottom - work.top));
    // The answer goes to the window (a message to the thread would be lost
    // while the user moves the window), so it waits for the window to exist.
    window_ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread([executable, bytes = std::move(bytes), box_width, box_height, no_child]() mutable {
      auto* answer = new ChildAnswer(no_child ? ChildAnswer{Message::kCannotStartReading, {}, {}, {}}
                                              : DecodeInChild(executable, std::move(bytes), box_width, box_height,
                                                              kBackgroundPixel));
      WaitForSingleObject(window_ready, INFINITE);
      if (!PostMessageW(g_player.window, kDecodedMessage, 0, LPARAM(answer))) delete answer;
    }).detach();
  }

  // Where no window manager maximizes the window, its restored size already fills the work area.
  g_player.window = CreateWindowExW(0, window_class.lpszClassName, Wide(kWindowTitle).c_str(),
                                    WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, work.left, work.top,
                                    work.right - work.left, work.bottom - work.top, nullptr, nullptr, instance, nullptr);
  if (!g_player.window) return 1;
  if (window_ready) SetEvent(window_ready);
  if (refused) g_player.session->ShowMessage(*refused);
  ShowWindow(g_player.window, show);
  SetForegroundWindow(g_player.window);
  UpdateWindow(g_player.window);

  if (refused) ReportWindow();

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
