// The launcher window on Windows: layout scaled to the monitor's DPI, fonts
// that fit, event wiring and the error report.
#include "Unit1.h"

#include <commctrl.h>

#include <initializer_list>
#include <utility>

#include "decimal.h"
#include "errors.h"
#include "platform.h"

namespace {

const COLORREF kWindowColour = RGB(185, 209, 234);
const wchar_t kWindowClass[] = L"TForm1";

// The layout, in pixels at 96 DPI: every position, size, margin and font
// height below is scaled by the window's DPI / 96 when it is applied.
struct Box {
  int left, top, width, height;
};
constexpr int kClientWidth = 528;
constexpr int kClientHeight = 269;
constexpr int kLeft = 190;  // the window's place on the screen at start
constexpr int kTop = 124;
constexpr Box kButton1Box{8, 8, 505, 57};
constexpr Box kButton2Box{408, 136, 97, 25};
constexpr Box kButton3Box{432, 215, 81, 41};
constexpr Box kButton4Box{16, 200, 169, 48};
constexpr Box kSpinEditBox{192, 207, 33, 30};  // the thousands; each next one 40 to the right
constexpr int kSpinEditStep = 40;
constexpr Box kPanel1Box{8, 128, 193, 41};
constexpr Box kStaticText1Box{10, 80, 496, 17};
constexpr Box kStaticText2Box{10, 96, 347, 17};
constexpr Box kLabel1Box{209, 138, 188, 20};
constexpr Box kBevel1Box{8, 192, 345, 64};
constexpr Box kBevel2Box{200, 128, 313, 41};

// Control identifiers; 1 and 2 are what the dialog keys Enter and Esc send.
enum : int {
  kButton1 = 101, kButton2, kButton3, kButton4,
  kSpinEdit1 = 111,
  kArrows1 = 121,
  kLabel1 = 131, kPanel1, kStaticText1, kStaticText2,
};

constexpr int kArrowsWidth = 16;  // the up-down arrows beside each digit
constexpr int kButtonMargin = 10;  // a push button's edge and focus frame, both sides
constexpr int kPanelMargin = 4;    // the count panel's sunken edge, both sides
constexpr int kDigitMargin = 1;    // a selector's inner margin, each side

std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring text(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), n);
  return text;
}

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), n, nullptr,
                      nullptr);
  return utf8;
}

std::wstring TextOf(HWND control) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  return text;
}

HFONT MakeFont(const wchar_t* face, int pixels, bool bold, BYTE charset) {
  return CreateFontW(-pixels, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, charset,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS,
                     face);
}

bool FitsIn(HDC dc, HFONT font, const std::vector<Fit>& fits) {
  HGDIOBJ earlier = SelectObject(dc, font);
  bool fits_all = true;
  for (const Fit& fit : fits) {
    SIZE size{};
    GetTextExtentPoint32W(dc, fit.text.c_str(), static_cast<int>(fit.text.size()), &size);
    if (size.cx > fit.width) fits_all = false;
  }
  SelectObject(dc, earlier);
  return fits_all;
}

int ClientWidth(HWND control) {
  RECT box{};
  GetClientRect(control, &box);
  return box.right - box.left;
}

// The DPI the window is drawn at: its monitor's where Windows tells it per
// window (Windows 10 1607 on), else the system's. Looked up at run time, so
// the program still starts on older Windows.
int DpiOf(HWND window) {
  using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
  static const auto getDpiForWindow = reinterpret_cast<GetDpiForWindowFunction>(
      reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  if (getDpiForWindow)
    if (const UINT dpi = getDpiForWindow(window)) return static_cast<int>(dpi);
  HDC dc = GetDC(window);
  const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  ReleaseDC(window, dc);
  return dpi > 0 ? dpi : 96;
}

}  // namespace

HFONT FittingFont(HDC dc, const FontRequest& request, const std::vector<Fit>& fits) {
  static const wchar_t* const kNarrowFaces[] = {
      L"Arial Narrow", L"Liberation Sans Narrow", L"Bahnschrift SemiCondensed", L"Bahnschrift Condensed",
      L"Segoe UI", L"Tahoma"};
  HFONT font = MakeFont(request.face, request.pixels, request.bold, request.charset);
  if (FitsIn(dc, font, fits)) return font;
  DeleteObject(font);
  for (const wchar_t* face : kNarrowFaces) {
    font = MakeFont(face, request.pixels, request.bold, request.charset);
    if (FitsIn(dc, font, fits)) return font;
    DeleteObject(font);
  }
  for (int pixels = request.pixels - 1;; --pixels) {
    font = MakeFont(request.face, pixels, request.bold, request.charset);
    if (pixels <= 6 || FitsIn(dc, font, fits)) return font;
    DeleteObject(font);
  }
}

std::wstring WindowCaption(const std::wstring& author, const std::wstring& webAddress) {
  std::wstring caption = L"Corvella " + Wide(CORVELLA_VERSION);
  if (!author.empty() || !webAddress.empty()) caption += L"  -  " + author + L" - " + webAddress;
  return caption;
}

TForm1::TForm1(HINSTANCE instance, corvella::Services services)
    : instance_(instance), launcher_(*this, std::move(services)) {
  background_ = CreateSolidBrush(kWindowColour);
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = &TForm1::WindowProc;
  windowClass.hInstance = instance_;
  windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  // The background is painted by the window itself (WM_ERASEBKGND): a class
  // outlives any one window and its brush.
  windowClass.lpszClassName = kWindowClass;
  // The application icon, when the resources carry one.
  windowClass.hIcon = LoadIconW(instance_, MAKEINTRESOURCEW(1));
  RegisterClassExW(&windowClass);

  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
  RECT outer{0, 0, kClientWidth, kClientHeight};
  AdjustWindowRectEx(&outer, style, FALSE, 0);
  const std::wstring caption = WindowCaption(Wide(CORVELLA_AUTHOR), Wide(CORVELLA_WEB_ADDRESS));
  Form1_ = CreateWindowExW(0, kWindowClass, caption.c_str(), style, kLeft, kTop, outer.right - outer.left,
                           outer.bottom - outer.top, nullptr, nullptr, instance_, this);
  // Only the made window knows the DPI of the monitor it is on.
  dpi_ = DpiOf(Form1_);
  SetWindowPos(Form1_, nullptr, Scaled(kLeft), Scaled(kTop), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  CreateControls();
  LayOut();
}

int TForm1::Scaled(int pixels) const { return MulDiv(pixels, dpi_, 96); }

TForm1::~TForm1() {
  if (IsWindow(Form1_)) DestroyWindow(Form1_);
  for (HFONT font : fonts_) DeleteObject(font);
  DeleteObject(background_);
}

HWND TForm1::MakeControl(const wchar_t* kind, const wchar_t* text, DWORD style, int id, int left, int top,
                         int width, int height, DWORD extended) {
  return CreateWindowExW(extended, kind, text, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style, left, top,
                         width, height, Form1_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_,
                         nullptr);
}

// Controls are made where they will be at 96 DPI; LayOut places them for the
// window's own.
void TForm1::CreateControls() {
  // Created in Tab order: the dialog keys visit controls in this order.
  const auto make = [this](const wchar_t* kind, const wchar_t* text, DWORD style, int id, const Box& box,
                           DWORD extended = 0) {
    return MakeControl(kind, text, style, id, box.left, box.top, box.width, box.height, extended);
  };
  Button1 = make(L"BUTTON", L"ESEGUI UN REBUS A CASO (CHIUDERE LA FINESTRA UNA VOLTA FINITO)",
                 BS_PUSHBUTTON | BS_MULTILINE | WS_TABSTOP, kButton1, kButton1Box);
  Button2 = make(L"BUTTON", L"", BS_PUSHBUTTON | WS_TABSTOP, kButton2, kButton2Box);
  Button3 = make(L"BUTTON", L"ESCI", BS_PUSHBUTTON | WS_TABSTOP, kButton3, kButton3Box);
  HWND* spinEdits[4] = {&SpinEdit1, &SpinEdit2, &SpinEdit3, &SpinEdit4};
  for (int i = 0; i < 4; ++i) {
    Box box = kSpinEditBox;
    box.left += kSpinEditStep * i;
    const std::wstring value = std::to_wstring(shownValues_[i]);
    HWND edit = make(L"EDIT", value.c_str(), ES_CENTER | ES_NUMBER | WS_TABSTOP, kSpinEdit1 + i, box,
                     WS_EX_CLIENTEDGE);
    HWND arrows = MakeControl(UPDOWN_CLASSW, L"",
                              UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS,
                              kArrows1 + i, box.left + box.width - kArrowsWidth, box.top, kArrowsWidth,
                              box.height);
    SendMessageW(arrows, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit), 0);
    SendMessageW(arrows, UDM_SETRANGE32, 0, 9);
    SendMessageW(arrows, UDM_SETPOS32, 0, shownValues_[i]);
    SetWindowSubclass(edit, &TForm1::SelectorProc, 0, reinterpret_cast<DWORD_PTR>(this));
    *spinEdits[i] = selectors_[i] = edit;
    arrows_[i] = arrows;
  }
  Button4 = make(L"BUTTON", L"ESEGUI IL REBUS N.", BS_PUSHBUTTON | WS_TABSTOP, kButton4, kButton4Box);
  Panel1 = make(L"STATIC", L"0001 REBUS PRESENTI", SS_CENTER | SS_CENTERIMAGE | SS_SUNKEN, kPanel1, kPanel1Box);
  StaticText1 = make(L"STATIC", L"PER CHIUDERE LA FINESTRA DI GIOCO DEI REBUS USARE LA COMBINAZIONE ALT-F4 OPPURE",
                     SS_LEFT | SS_NOPREFIX, kStaticText1, kStaticText1Box);
  StaticText2 = make(L"STATIC", L"PORTARE IL CURSORE DEL MOUSE IN ALTO E CLICCARE SULLA X", SS_LEFT | SS_NOPREFIX,
                     kStaticText2, kStaticText2Box);
  // The label lies beneath the other controls, on the window's own surface.
  Label1 = make(L"STATIC", L"ULTIMO REBUS ESEGUITO N.", SS_LEFT | SS_NOPREFIX, kLabel1, kLabel1Box);
  HWND order[] = {Button1, Button2, Button3, SpinEdit1, arrows_[0], SpinEdit2, arrows_[1], SpinEdit3,
                  arrows_[2], SpinEdit4, arrows_[3], Button4, Panel1, StaticText1, StaticText2, Label1};
  HWND after = HWND_TOP;
  for (HWND control : order) {
    SetWindowPos(control, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    after = control;
  }
  lastFocus_ = Button1;
}

void TForm1::LayOut() {
  // The client area takes its scaled size, whatever the frame around it.
  RECT outer{}, client{};
  GetWindowRect(Form1_, &outer);
  GetClientRect(Form1_, &client);
  SetWindowPos(Form1_, nullptr, 0, 0, outer.right - outer.left - client.right + Scaled(kClientWidth),
               outer.bottom - outer.top - client.bottom + Scaled(kClientHeight),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Position and size are scaled each on its own, so every control keeps its
  // scaled size exactly.
  const auto place = [this](HWND control, const Box& box) {
    SetWindowPos(control, nullptr, Scaled(box.left), Scaled(box.top), Scaled(box.width), Scaled(box.height),
                 SWP_NOZORDER | SWP_NOACTIVATE);
  };
  place(Button1, kButton1Box);
  place(Button2, kButton2Box);
  place(Button3, kButton3Box);
  place(Button4, kButton4Box);
  place(Panel1, kPanel1Box);
  place(StaticText1, kStaticText1Box);
  place(StaticText2, kStaticText2Box);
  place(Label1, kLabel1Box);
  for (int i = 0; i < 4; ++i) {
    // The edit and its arrows side by side fill the selector's width exactly
    // (buddied, the arrows would lap over the edit's border).
    Box box = kSpinEditBox;
    box.left += kSpinEditStep * i;
    const int arrows = Scaled(kArrowsWidth);
    SetWindowPos(selectors_[i], nullptr, Scaled(box.left), Scaled(box.top), Scaled(box.width) - arrows,
                 Scaled(box.height), SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(arrows_[i], nullptr, Scaled(box.left) + Scaled(box.width) - arrows, Scaled(box.top), arrows,
                 Scaled(box.height), SWP_NOZORDER | SWP_NOACTIVATE);
  }
  const auto frame = [this](const Box& box) {
    const int left = Scaled(box.left), top = Scaled(box.top);
    return RECT{left, top, left + Scaled(box.width), top + Scaled(box.height)};
  };
  Bevel1 = frame(kBevel1Box);
  Bevel2 = frame(kBevel2Box);
  ChooseFonts();
  InvalidateRect(Form1_, nullptr, TRUE);
}

// Fonts are chosen at the scaled pixel heights and measured against the
// controls' scaled widths, so the fallback decides at the size the window shows.
void TForm1::ChooseFonts() {
  std::vector<HFONT> earlier;
  earlier.swap(fonts_);
  HDC dc = GetDC(Form1_);
  const auto use = [&](std::initializer_list<HWND> controls, FontRequest request, const std::vector<Fit>& fits) {
    request.pixels = Scaled(request.pixels);
    HFONT font = FittingFont(dc, request, fits);
    fonts_.push_back(font);
    for (HWND control : controls) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  };
  // What a caption may take of a control's scaled width.
  const auto room = [this](const Box& box, int margin = 0) { return Scaled(box.width) - Scaled(margin); };
  const FontRequest windowFont{L"MS Sans Serif", 11, false, DEFAULT_CHARSET};
  use({Button1}, {L"Arial Narrow", 15, true, ANSI_CHARSET}, {{TextOf(Button1), room(kButton1Box, kButtonMargin)}});
  use({Button2}, {L"Arial", 16, false, ANSI_CHARSET},
      {{L"9999", room(kButton2Box, kButtonMargin)}, {L"-1", room(kButton2Box, kButtonMargin)}});
  use({Label1}, {L"Arial Narrow", 16, true, ANSI_CHARSET}, {{TextOf(Label1), room(kLabel1Box)}});
  use({Panel1}, {L"Arial Narrow", 16, false, ANSI_CHARSET},
      {{L"9999 REBUS PRESENTI", room(kPanel1Box, kPanelMargin)}});
  // The digit must show whole in what the arrows leave of the selector.
  std::vector<Fit> digits;
  const int digitWidth = ClientWidth(SpinEdit1) - 2 * Scaled(kDigitMargin);
  for (wchar_t digit = L'0'; digit <= L'9'; ++digit) digits.push_back({std::wstring(1, digit), digitWidth});
  use({SpinEdit1, SpinEdit2, SpinEdit3, SpinEdit4}, {L"Arial Narrow", 16, false, ANSI_CHARSET}, digits);
  use({Button4}, {L"Arial", 13, false, ANSI_CHARSET}, {{TextOf(Button4), room(kButton4Box, kButtonMargin)}});
  use({Button3, StaticText1, StaticText2}, windowFont,
      {{TextOf(Button3), room(kButton3Box, kButtonMargin)},
       {TextOf(StaticText1), room(kStaticText1Box)},
       {TextOf(StaticText2), room(kStaticText2Box)}});
  ReleaseDC(Form1_, dc);
  // A new font resets an edit's margins.
  const int margin = Scaled(kDigitMargin);
  for (HWND selector : selectors_)
    SendMessageW(selector, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(margin, margin));
  for (HFONT font : earlier) DeleteObject(font);
}

void TForm1::Show(int command) {
  ShowWindow(Form1_, command);
  UpdateWindow(Form1_);
}

bool TForm1::PreTranslate(MSG& message) {
  if (message.message == WM_KEYDOWN && message.wParam == VK_RETURN) {
    HWND focus = GetFocus();
    for (HWND button : {Button1, Button2, Button3, Button4})
      if (focus == button) {
        SendMessageW(button, BM_CLICK, 0, 0);
        return true;
      }
  }
  return IsDialogMessageW(Form1_, &message) != FALSE;
}

LRESULT CALLBACK TForm1::WindowProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_NCCREATE) {
    auto* form = static_cast<TForm1*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
    form->Form1_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
  }
  auto* form = reinterpret_cast<TForm1*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  return form ? form->HandleMessage(message, w, l) : DefWindowProcW(window, message, w, l);
}

LRESULT TForm1::HandleMessage(UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_SHOWWINDOW:
      // Recounts before the window is first painted.
      if (w && !shown_) {
        shown_ = true;
        FormShow();
        SetFocus(Button1);
      }
      break;
    case WM_COMMAND: {
      const int id = LOWORD(w), code = HIWORD(w);
      if (code == BN_CLICKED) {
        switch (id) {
          case kButton1: Button1Click(); return 0;
          case kButton2: Button2Click(); return 0;
          case kButton3: Button3Click(); return 0;
          case kButton4: Button4Click(); return 0;
          default: break;
        }
      }
      if (code == EN_CHANGE && id >= kSpinEdit1 && id < kSpinEdit1 + 4) {
        SelectorEdited(id - kSpinEdit1);
        return 0;
      }
      return 0;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      SetBkColor(reinterpret_cast<HDC>(w), kWindowColour);
      SetTextColor(reinterpret_cast<HDC>(w), GetSysColor(COLOR_WINDOWTEXT));
      return reinterpret_cast<LRESULT>(background_);
    case WM_ERASEBKGND: {
      RECT client{};
      GetClientRect(Form1_, &client);
      FillRect(reinterpret_cast<HDC>(w), &client, background_);
      return 1;
    }
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(Form1_, &paint);
      for (RECT bevel : {Bevel1, Bevel2}) DrawEdge(dc, &bevel, BDR_SUNKENOUTER, BF_RECT);
      EndPaint(Form1_, &paint);
      return 0;
    }
    case WM_DPICHANGED: {
      // Moved to a monitor of another scale: take the place Windows suggests
      // and lay everything out again at the new DPI (the same both ways).
      const RECT& suggested = *reinterpret_cast<const RECT*>(l);
      dpi_ = HIWORD(w);
      SetWindowPos(Form1_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                   suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
      LayOut();
      return 0;
    }
    case WM_ACTIVATE:
      // Focus comes back to the control that had it, as after an error box.
      if (LOWORD(w) == WA_INACTIVE) {
        if (HWND focus = GetFocus(); focus && IsChild(Form1_, focus)) lastFocus_ = focus;
      } else if (lastFocus_) {
        SetFocus(lastFocus_);
        return 0;
      }
      break;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(Form1_, message, w, l);
}

LRESULT CALLBACK TForm1::SelectorProc(HWND edit, UINT message, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR) {
  switch (message) {
    case WM_CHAR:
      // A digit replaces the one shown; editing keys work; anything else is refused.
      if (w >= L'0' && w <= L'9') {
        const wchar_t digit[2] = {static_cast<wchar_t>(w), L'\0'};
        SetWindowTextW(edit, digit);
        SendMessageW(edit, EM_SETSEL, 1, 1);
        return 0;
      }
      if (w == VK_BACK || (w < L' ' && w != VK_RETURN)) break;
      MessageBeep(MB_OK);
      return 0;
    case WM_PASTE:
      MessageBeep(MB_OK);
      return 0;
    default:
      break;
  }
  return DefSubclassProc(edit, message, w, l);
}

void TForm1::SelectorEdited(int index) {
  if (settingSelector_) return;  // the program's own setting runs the rule itself
  const int value = Selector(index);
  if (value == shownValues_[index]) return;  // no change of value: nothing runs
  // The arrows read the digit from the text when pressed: an emptied selector
  // stays empty, as typed.
  shownValues_[index] = value;
  SelectorChanged(index);
}

void TForm1::SelectorChanged(int index) {
  void (TForm1::*const handlers[4])() = {&TForm1::SpinEdit1Change, &TForm1::SpinEdit2Change,
                                         &TForm1::SpinEdit3Change, &TForm1::SpinEdit4Change};
  (this->*handlers[index])();
}

void TForm1::Run(void (corvella::Launcher::*operation)()) {
  try {
    (launcher_.*operation)();
  } catch (const std::exception& error) {
    ReportError(error.what());
  } catch (...) {
    ReportError("Unexpected error");
  }
}

void TForm1::ReportError(const std::string& message) {
  const std::wstring caption = Wide(corvella::ApplicationTitle(corvella::platform::ExecutablePath()));
  const std::wstring text = Wide(corvella::ErrorReportText(message));
  MessageBoxW(Form1_, text.c_str(), caption.c_str(), MB_ICONSTOP | MB_OK);
}

void TForm1::Button1Click() { Run(&corvella::Launcher::RandomRun); }
void TForm1::Button2Click() { Run(&corvella::Launcher::Recount); }
void TForm1::Button3Click() { DestroyWindow(Form1_); }
void TForm1::Button4Click() { Run(&corvella::Launcher::RunByNumber); }
void TForm1::FormShow() { Run(&corvella::Launcher::Recount); }
void TForm1::SpinEdit1Change() { Run(&corvella::Launcher::DigitRule); }
void TForm1::SpinEdit2Change() { Run(&corvella::Launcher::DigitRule); }
void TForm1::SpinEdit3Change() { Run(&corvella::Launcher::DigitRule); }
void TForm1::SpinEdit4Change() { Run(&corvella::Launcher::DigitRule); }

std::string TForm1::LastRunText() const { return Utf8(TextOf(Button2)); }
void TForm1::SetLastRunText(const std::string& text) { SetWindowTextW(Button2, Wide(text).c_str()); }
void TForm1::SetCountPanelText(const std::string& text) { SetWindowTextW(Panel1, Wide(text).c_str()); }

int TForm1::Selector(int index) const {
  // Text that is not a number, such as an emptied selector, reads as 0.
  try {
    return corvella::StrToInt(Utf8(TextOf(selectors_[index])));
  } catch (const corvella::LauncherError&) {
    return 0;
  }
}

void TForm1::SetSelector(int index, int value) {
  const std::wstring text = std::to_wstring(value);
  if (TextOf(selectors_[index]) == text) return;  // already shown: no change
  const bool changes = Selector(index) != value;  // an emptied selector already reads 0
  settingSelector_ = true;
  SetWindowTextW(selectors_[index], text.c_str());
  SendMessageW(arrows_[index], UDM_SETPOS32, 0, value);
  settingSelector_ = false;
  shownValues_[index] = value;
  if (changes) SelectorChanged(index);
}

corvella::platform::NativeWindow TForm1::Owner() const {
  return reinterpret_cast<corvella::platform::NativeWindow>(Form1_);
}
