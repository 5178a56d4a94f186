// The launcher window on Windows: layout scaled to the monitor's DPI, fonts
// that fit, event wiring and the error report.
#include "Unit1.h"

#include <commctrl.h>
#include <initguid.h>
#include <oleacc.h>

#include <string_view>
#include <utility>

#include "decimal.h"
#include "design.h"
#include "errors.h"
#include "install_layout.h"
#include "platform.h"
#include "utf16.h"

namespace {

namespace design = corvella::design;

const COLORREF kWindowColour = RGB(design::kColour.red, design::kColour.green, design::kColour.blue);
const wchar_t kWindowClass[] = L"TForm1";

// Every position, size, margin and font height of the design and below is
// in pixels at 96 DPI, scaled by the window's DPI / 96 when it is applied.

// Control identifiers: the design's controls from 101 in its order, each
// selector's arrows from 121; 1 and 2 are what the dialog keys Enter and Esc send.
constexpr int kFirstControl = 101;
constexpr int kFirstArrows = 121;

constexpr int kArrowsWidth = 16;  // the up-down arrows beside each digit
constexpr int kButtonMargin = 10;  // a push button's edge and focus frame, both sides
constexpr int kPanelMargin = 4;    // the count panel's sunken edge, both sides
constexpr int kDigitMargin = 1;    // a selector's inner margin, each side

using corvella::Utf8;
using corvella::Wide;

// What a screen reader says a control is, where its text does not say it:
// Windows takes the name given here through its annotation service. Wine
// keeps no annotation; for an edit, both take the name of the label that
// lies just before it, which the window adds too.
void Annotate(HWND control, const std::string& name) {
  static IAccPropServices* const services = [] {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IAccPropServices* made = nullptr;
    if (FAILED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices,
                                reinterpret_cast<void**>(&made))))
      made = nullptr;
    return made;
  }();
  if (services)
    services->SetHwndPropStr(control, OBJID_CLIENT, CHILDID_SELF, PROPID_ACC_NAME, Wide(name).c_str());
}

std::wstring TextOf(HWND control) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  return text;
}

HFONT MakeFont(const std::wstring& face, int pixels, bool bold, BYTE charset) {
  return CreateFontW(-pixels, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, charset,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS,
                     face.c_str());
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
  const design::Box& window = design::kWindow;
  RECT outer{0, 0, window.width, window.height};
  AdjustWindowRectEx(&outer, style, FALSE, 0);
  const std::wstring caption = Wide(design::WindowCaption(CORVELLA_AUTHOR, CORVELLA_WEB_ADDRESS));
  Form1_ = CreateWindowExW(0, kWindowClass, caption.c_str(), style, window.left, window.top,
                           outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr, instance_, this);
  // Only the made window knows the DPI of the monitor it is on.
  dpi_ = DpiOf(Form1_);
  SetWindowPos(Form1_, nullptr, Scaled(window.left), Scaled(window.top), 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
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
  // Made in Tab order, then the controls Tab passes by, then those beneath:
  // the dialog keys visit controls in this order, and the label lies beneath
  // the others. The bevels are no controls: the window draws them.
  std::vector<const design::Control*> order = design::TabOrder();
  for (bool beneath : {false, true})
    for (const design::Control& control : design::kControls)
      if (control.tab < 0 && control.beneath == beneath && control.kind != design::Kind::Bevel)
        order.push_back(&control);
  // No selector's change is reported while the window is being built.
  settingSelector_ = true;
  std::vector<HWND> stacking;
  for (const design::Control* control : order) {
    const design::Box& box = control->box;
    const int id = kFirstControl + static_cast<int>(control - design::kControls.data());
    const std::wstring caption = Wide(control->caption);
    const auto make = [&](const wchar_t* kind, DWORD style, DWORD extended = 0) {
      return MakeControl(kind, caption.c_str(), style, id, box.left, box.top, box.width, box.height, extended);
    };
    HWND made = nullptr;
    switch (control->kind) {
      case design::Kind::Button:
        // The long caption of the random run may wrap: Wine draws a wrapping
        // button's single line a pixel lower, so the others do not.
        made = make(L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP |
                                   (std::string_view(control->name) == "Button1" ? BS_MULTILINE : 0));
        break;
      case design::Kind::Label:
      case design::Kind::StaticText:
        made = make(L"STATIC", SS_LEFT | SS_NOPREFIX);
        break;
      case design::Kind::Panel:
        made = make(L"STATIC", SS_CENTER | SS_CENTERIMAGE | SS_SUNKEN);
        break;
      case design::Kind::Selector: {
        const int index = static_cast<int>(selectors_.size());
        if (control->accessibleName) {
          // The unseen label that names the selector, just before it.
          HWND label = MakeControl(L"STATIC", Wide(control->accessibleName).c_str(), SS_LEFT | SS_NOPREFIX, -1,
                                   box.left, box.top, box.width, box.height);
          ShowWindow(label, SW_HIDE);
          stacking.push_back(label);
        }
        made = make(L"EDIT", ES_CENTER | ES_NUMBER | WS_TABSTOP, WS_EX_CLIENTEDGE);
        HWND arrows = MakeControl(UPDOWN_CLASSW, L"",
                                  UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS,
                                  kFirstArrows + index, box.left + box.width - kArrowsWidth, box.top,
                                  kArrowsWidth, box.height);
        SendMessageW(arrows, UDM_SETBUDDY, reinterpret_cast<WPARAM>(made), 0);
        SendMessageW(arrows, UDM_SETRANGE32, 0, 9);
        SendMessageW(arrows, UDM_SETPOS32, 0, design::StartingValue(*control));
        SetWindowSubclass(made, &TForm1::SelectorProc, 0, reinterpret_cast<DWORD_PTR>(this));
        selectors_.push_back(made);
        arrows_.push_back(arrows);
        stacking.push_back(made);
        made = arrows;  // stacked right after its edit
        break;
      }
      case design::Kind::Bevel:
        break;
    }
    stacking.push_back(made);
    controls_.push_back({control, control->kind == design::Kind::Selector ? selectors_.back() : made});
    if (control->accessibleName) Annotate(controls_.back().second, control->accessibleName);
  }
  settingSelector_ = false;
  HWND after = HWND_TOP;
  for (HWND control : stacking) {
    SetWindowPos(control, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    after = control;
  }
  // Each named member gets the handle made for its design entry.
  static constexpr std::pair<const char*, HWND TForm1::*> kMembers[] = {
      {"Button1", &TForm1::Button1},     {"Button2", &TForm1::Button2},     {"Label1", &TForm1::Label1},
      {"Button3", &TForm1::Button3},     {"SpinEdit1", &TForm1::SpinEdit1}, {"SpinEdit2", &TForm1::SpinEdit2},
      {"SpinEdit3", &TForm1::SpinEdit3}, {"SpinEdit4", &TForm1::SpinEdit4}, {"Button4", &TForm1::Button4},
      {"Panel1", &TForm1::Panel1},       {"StaticText1", &TForm1::StaticText1},
      {"StaticText2", &TForm1::StaticText2}};
  for (const auto& [name, member] : kMembers)
    for (const auto& [control, handle] : controls_)
      if (std::string_view(control->name) == name) this->*member = handle;
  for (int i = 0; i < 4; ++i) launcher_.SelectorShows(i, Selector(i));
  lastFocus_ = Button1;
}

void TForm1::LayOut() {
  // The client area takes its scaled size, whatever the frame around it.
  RECT outer{}, client{};
  GetWindowRect(Form1_, &outer);
  GetClientRect(Form1_, &client);
  SetWindowPos(Form1_, nullptr, 0, 0, outer.right - outer.left - client.right + Scaled(design::kWindow.width),
               outer.bottom - outer.top - client.bottom + Scaled(design::kWindow.height),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Position and size are scaled each on its own, so every control keeps its
  // scaled size exactly.
  int selector = 0;
  for (const auto& [control, handle] : controls_) {
    const design::Box& box = control->box;
    if (control->kind != design::Kind::Selector) {
      SetWindowPos(handle, nullptr, Scaled(box.left), Scaled(box.top), Scaled(box.width), Scaled(box.height),
                   SWP_NOZORDER | SWP_NOACTIVATE);
      continue;
    }
    // The edit and its arrows side by side fill the selector's width exactly
    // (buddied, the arrows would lap over the edit's border).
    const int arrows = Scaled(kArrowsWidth);
    SetWindowPos(handle, nullptr, Scaled(box.left), Scaled(box.top), Scaled(box.width) - arrows,
                 Scaled(box.height), SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(arrows_[selector++], nullptr, Scaled(box.left) + Scaled(box.width) - arrows, Scaled(box.top),
                 arrows, Scaled(box.height), SWP_NOZORDER | SWP_NOACTIVATE);
  }
  const auto frame = [this](const char* name) {
    const design::Box& box = design::Named(name).box;
    const int left = Scaled(box.left), top = Scaled(box.top);
    return RECT{left, top, left + Scaled(box.width), top + Scaled(box.height)};
  };
  Bevel1 = frame("Bevel1");
  Bevel2 = frame("Bevel2");
  ChooseFonts();
  InvalidateRect(Form1_, nullptr, TRUE);
}

// Fonts are chosen at the scaled pixel heights and measured against the
// controls' scaled widths, so the fallback decides at the size the window shows.
void TForm1::ChooseFonts() {
  std::vector<HFONT> earlier;
  earlier.swap(fonts_);
  HDC dc = GetDC(Form1_);
  const auto use = [&](const std::vector<HWND>& controls, const design::Font& wanted,
                       const std::vector<Fit>& fits) {
    // The window font takes the default character set, the named faces ANSI.
    const bool windowFont = design::SameFont(wanted, design::kWindowFont);
    HFONT font = FittingFont(
        dc, {Wide(wanted.face), Scaled(wanted.pixels), wanted.bold, windowFont ? BYTE(DEFAULT_CHARSET) : BYTE(ANSI_CHARSET)},
        fits);
    fonts_.push_back(font);
    for (HWND control : controls) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  };
  // The controls in the window font share it, so it must fit all of them.
  std::vector<HWND> inWindowFont;
  std::vector<Fit> windowFits;
  for (const auto& [control, handle] : controls_) {
    std::vector<Fit> fits;
    if (control->kind == design::Kind::Selector) {
      // The digit must show whole in what the arrows leave of the selector.
      const int digitWidth = ClientWidth(handle) - 2 * Scaled(kDigitMargin);
      for (wchar_t digit = L'0'; digit <= L'9'; ++digit) fits.push_back({std::wstring(1, digit), digitWidth});
    } else {
      // What a caption may take of a control's scaled width.
      const int margin = control->kind == design::Kind::Button  ? kButtonMargin
                         : control->kind == design::Kind::Panel ? kPanelMargin
                                                                 : 0;
      const int room = Scaled(control->box.width) - Scaled(margin);
      if (*control->caption) fits.push_back({Wide(control->caption), room});
      for (const char* widest : control->widest)
        if (widest) fits.push_back({Wide(widest), room});
    }
    if (design::SameFont(control->font, design::kWindowFont)) {
      inWindowFont.push_back(handle);
      windowFits.insert(windowFits.end(), fits.begin(), fits.end());
    } else {
      use({handle}, control->font, fits);
    }
  }
  use(inWindowFont, design::kWindowFont, windowFits);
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
    // Enter presses the focused control as the launcher says.
    HWND focus = GetFocus();
    if (corvella::OperationOnEnter(NameOf(focus)) != corvella::Operation::kNone) {
      SendMessageW(focus, BM_CLICK, 0, 0);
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
      HWND control = reinterpret_cast<HWND>(l);
      const int code = HIWORD(w);
      if (!control) return 0;  // a dialog key with no button of its own
      if (code == BN_CLICKED && corvella::OperationOf(NameOf(control)) != corvella::Operation::kNone)
        Press(NameOf(control));
      if (code == EN_CHANGE)
        for (int i = 0; i < 4; ++i)
          if (control == selectors_[i]) SelectorEdited(i);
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
  if (settingSelector_) return;  // the program's own setting reports itself
  // The arrows read the digit from the text when pressed: an emptied selector
  // stays empty, as typed.
  SelectorChanged(index);
}

void TForm1::SelectorChanged(int index) {
  void (TForm1::*const handlers[4])() = {&TForm1::SpinEdit1Change, &TForm1::SpinEdit2Change,
                                         &TForm1::SpinEdit3Change, &TForm1::SpinEdit4Change};
  (this->*handlers[index])();
}

void TForm1::Run(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const std::exception& error) {
    ReportError(error.what());
  } catch (...) {
    ReportError("Unexpected error");
  }
}

void TForm1::ReportError(const std::string& message) {
  const std::wstring caption = Wide(corvella::ApplicationTitle(corvella::ExecutablePath()));
  const std::wstring text = Wide(corvella::ErrorReportText(message));
  MessageBoxW(Form1_, text.c_str(), caption.c_str(), MB_ICONSTOP | MB_OK);
}

const char* TForm1::NameOf(HWND control) const {
  for (const auto& [designed, handle] : controls_)
    if (handle == control) return designed->name;
  return "";
}

void TForm1::Press(const char* control) {
  const corvella::Operation operation = corvella::OperationOf(control);
  if (operation == corvella::Operation::kClose) DestroyWindow(Form1_);
  else Run([this, operation] { launcher_.Run(operation); });
}

void TForm1::Button1Click() { Press("Button1"); }
void TForm1::Button2Click() { Press("Button2"); }
void TForm1::Button3Click() { Press("Button3"); }
void TForm1::Button4Click() { Press("Button4"); }
void TForm1::FormShow() { Run([this] { launcher_.Recount(); }); }
void TForm1::SpinEdit1Change() { SelectorShown(0); }
void TForm1::SpinEdit2Change() { SelectorShown(1); }
void TForm1::SpinEdit3Change() { SelectorShown(2); }
void TForm1::SpinEdit4Change() { SelectorShown(3); }
void TForm1::SelectorShown(int index) { Run([this, index] { launcher_.SelectorShows(index, Selector(index)); }); }

std::string TForm1::LastRunText() const { return Utf8(TextOf(Button2)); }
void TForm1::SetLastRunText(const std::string& text) {
  SetWindowTextW(Button2, Wide(text).c_str());
  // A bare number tells a screen reader's user nothing.
  Annotate(Button2, design::kLastRunName + text);
}
void TForm1::SetCountPanelText(const std::string& text) { SetWindowTextW(Panel1, Wide(text).c_str()); }

int TForm1::Selector(int index) const {
  return corvella::SelectorReading(Utf8(TextOf(selectors_[index])));
}

void TForm1::SetSelector(int index, int value) {
  const std::wstring text = std::to_wstring(value);
  if (TextOf(selectors_[index]) == text) return;  // already shown: the control is not touched
  // Text and arrows both set before the value is reported: the digit rule
  // this may run can set the same selector again.
  settingSelector_ = true;
  SetWindowTextW(selectors_[index], text.c_str());
  SendMessageW(arrows_[index], UDM_SETPOS32, 0, value);
  settingSelector_ = false;
  SelectorChanged(index);
}

corvella::platform::NativeWindow TForm1::Owner() const {
  return reinterpret_cast<corvella::platform::NativeWindow>(Form1_);
}
