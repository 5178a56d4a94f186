// The launcher window on Windows: layout, fonts that fit, event wiring and the
// error report.
#include "Unit1.h"

#include <commctrl.h>

#include <initializer_list>
#include <utility>

#include "decimal.h"
#include "errors.h"
#include "platform.h"

namespace {

const COLORREF kWindowColour = RGB(185, 209, 234);
constexpr int kClientWidth = 528;
constexpr int kClientHeight = 269;
constexpr int kLeft = 190;
constexpr int kTop = 124;
const wchar_t kWindowClass[] = L"TForm1";

// Control identifiers; 1 and 2 are what the dialog keys Enter and Esc send.
enum : int {
  kButton1 = 101, kButton2, kButton3, kButton4,
  kSpinEdit1 = 111,
  kArrows1 = 121,
  kLabel1 = 131, kPanel1, kStaticText1, kStaticText2,
};

constexpr int kArrowsWidth = 16;  // the up-down arrows beside each digit
constexpr int kButtonMargin = 10;  // a push button's edge and focus frame, both sides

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
  CreateControls();
  ChooseFonts();
}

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

void TForm1::CreateControls() {
  Bevel1 = RECT{8, 192, 8 + 345, 192 + 64};
  Bevel2 = RECT{200, 128, 200 + 313, 128 + 41};
  // Created in Tab order: the dialog keys visit controls in this order.
  Button1 = MakeControl(L"BUTTON", L"ESEGUI UN REBUS A CASO (CHIUDERE LA FINESTRA UNA VOLTA FINITO)",
                        BS_PUSHBUTTON | BS_MULTILINE | WS_TABSTOP, kButton1, 8, 8, 505, 57);
  Button2 = MakeControl(L"BUTTON", L"", BS_PUSHBUTTON | WS_TABSTOP, kButton2, 408, 136, 97, 25);
  Button3 = MakeControl(L"BUTTON", L"ESCI", BS_PUSHBUTTON | WS_TABSTOP, kButton3, 432, 215, 81, 41);
  HWND* spinEdits[4] = {&SpinEdit1, &SpinEdit2, &SpinEdit3, &SpinEdit4};
  for (int i = 0; i < 4; ++i) {
    const int left = 192 + 40 * i;
    const std::wstring value = std::to_wstring(shownValues_[i]);
    HWND edit = MakeControl(L"EDIT", value.c_str(), ES_CENTER | ES_NUMBER | WS_TABSTOP, kSpinEdit1 + i, left,
                            207, 33, 30, WS_EX_CLIENTEDGE);
    SendMessageW(edit, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(1, 1));
    // The arrows take their width from the right of the 33-pixel control.
    HWND arrows = MakeControl(UPDOWN_CLASSW, L"",
                              UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS,
                              kArrows1 + i, left + 33 - kArrowsWidth, 207, kArrowsWidth, 30);
    SendMessageW(arrows, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit), 0);
    // Buddied, the arrows lap over the edit's border; side by side, the pair
    // fills the selector's 33 pixels exactly.
    SetWindowPos(edit, nullptr, 0, 0, 33 - kArrowsWidth, 30, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(arrows, nullptr, left + 33 - kArrowsWidth, 207, kArrowsWidth, 30,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(arrows, UDM_SETRANGE32, 0, 9);
    SendMessageW(arrows, UDM_SETPOS32, 0, shownValues_[i]);
    SetWindowSubclass(edit, &TForm1::SelectorProc, 0, reinterpret_cast<DWORD_PTR>(this));
    *spinEdits[i] = selectors_[i] = edit;
    arrows_[i] = arrows;
  }
  Button4 = MakeControl(L"BUTTON", L"ESEGUI IL REBUS N.", BS_PUSHBUTTON | WS_TABSTOP, kButton4, 16, 200,
                        169, 48);
  Panel1 = MakeControl(L"STATIC", L"0001 REBUS PRESENTI", SS_CENTER | SS_CENTERIMAGE | SS_SUNKEN, kPanel1, 8,
                       128, 193, 41);
  StaticText1 = MakeControl(
      L"STATIC", L"PER CHIUDERE LA FINESTRA DI GIOCO DEI REBUS USARE LA COMBINAZIONE ALT-F4 OPPURE",
      SS_LEFT | SS_NOPREFIX, kStaticText1, 10, 80, 496, 17);
  StaticText2 = MakeControl(L"STATIC", L"PORTARE IL CURSORE DEL MOUSE IN ALTO E CLICCARE SULLA X",
                            SS_LEFT | SS_NOPREFIX, kStaticText2, 10, 96, 347, 17);
  // The label lies beneath the other controls, on the window's own surface.
  Label1 = MakeControl(L"STATIC", L"ULTIMO REBUS ESEGUITO N.", SS_LEFT | SS_NOPREFIX, kLabel1, 209, 138,
                       188, 20);
  HWND order[] = {Button1, Button2, Button3, SpinEdit1, arrows_[0], SpinEdit2, arrows_[1], SpinEdit3,
                  arrows_[2], SpinEdit4, arrows_[3], Button4, Panel1, StaticText1, StaticText2, Label1};
  HWND after = HWND_TOP;
  for (HWND control : order) {
    SetWindowPos(control, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    after = control;
  }
  lastFocus_ = Button1;
}

void TForm1::ChooseFonts() {
  HDC dc = GetDC(Form1_);
  const auto use = [&](std::initializer_list<HWND> controls, const FontRequest& request,
                       const std::vector<Fit>& fits) {
    HFONT font = FittingFont(dc, request, fits);
    fonts_.push_back(font);
    for (HWND control : controls) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  };
  const FontRequest windowFont{L"MS Sans Serif", 11, false, DEFAULT_CHARSET};
  use({Button1}, {L"Arial Narrow", 15, true, ANSI_CHARSET},
      {{TextOf(Button1), 505 - kButtonMargin}});
  use({Button2}, {L"Arial", 16, false, ANSI_CHARSET}, {{L"9999", 97 - kButtonMargin}, {L"-1", 97 - kButtonMargin}});
  use({Label1}, {L"Arial Narrow", 16, true, ANSI_CHARSET}, {{TextOf(Label1), 188}});
  use({Panel1}, {L"Arial Narrow", 16, false, ANSI_CHARSET}, {{L"9999 REBUS PRESENTI", 193 - 4}});
  // The digit must show whole in what the arrows leave of the selector.
  std::vector<Fit> digits;
  const int digitWidth = ClientWidth(SpinEdit1) - 2;
  for (wchar_t digit = L'0'; digit <= L'9'; ++digit) digits.push_back({std::wstring(1, digit), digitWidth});
  use({SpinEdit1, SpinEdit2, SpinEdit3, SpinEdit4}, {L"Arial Narrow", 16, false, ANSI_CHARSET}, digits);
  use({Button4}, {L"Arial", 13, false, ANSI_CHARSET}, {{TextOf(Button4), 169 - kButtonMargin}});
  use({Button3, StaticText1, StaticText2}, windowFont,
      {{TextOf(Button3), 81 - kButtonMargin}, {TextOf(StaticText1), 496}, {TextOf(StaticText2), 347}});
  ReleaseDC(Form1_, dc);
  for (HWND selector : selectors_)
    SendMessageW(selector, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(1, 1));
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
