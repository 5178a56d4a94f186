// The Win32 launcher window, driven through its real controls under Wine on
// an X server: layout scaled to the display's DPI, colour, fonts that fit,
// the selectors' behaviour, the digit rule on real changes only, the
// keyboard, and the error report. The layout cases also run in Wine prefixes
// set to 150 % and 200 % (CORVELLA_TEST_DPI names the scale expected).
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <thread>

#include <commctrl.h>
#include <oleacc.h>

#include "Unit1.h"
#include "design.h"
#include "errors.h"
#include "layout.h"
#include "scenarios.h"
#include "support.h"
#include "utf16.h"

using namespace corvella;
namespace design = corvella::design;

namespace {

std::wstring Text(HWND control) {
  wchar_t buffer[512] = {};
  GetWindowTextW(control, buffer, 512);
  return buffer;
}

// The display's DPI the run was started with (96 unless the script says).
int StartDpi() {
  const char* dpi = std::getenv("CORVELLA_TEST_DPI");
  return dpi && *dpi ? std::atoi(dpi) : 96;
}

// A control's rectangle within its parent's client area.
RECT PlaceOf(HWND control) {
  RECT box{};
  GetWindowRect(control, &box);
  MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT*>(&box), 2);
  return box;
}

int FontPixels(HWND control) {
  LOGFONTW font{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof font, &font);
  return -font.lfHeight;
}

// The up-down arrows buddied to a selector.
HWND ArrowsOf(HWND selector) {
  for (HWND child = GetWindow(GetParent(selector), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    wchar_t kind[64] = {};
    GetClassNameW(child, kind, 64);
    if (std::wstring(kind) == UPDOWN_CLASSW &&
        reinterpret_cast<HWND>(SendMessageW(child, UDM_GETBUDDY, 0, 0)) == selector)
      return child;
  }
  return nullptr;
}

class Win32Window : public ::testing::Test {
 protected:
  void Open(const std::vector<int>& puzzles) {
    InstallPuzzles(dir.base(), puzzles);
    Services services{[this] { return dir.base(); }, [] { return std::int64_t{4321}; },
                      [this](const fs::path& player, platform::NativeWindow) { launches.push_back(player); }};
    form = std::make_unique<TForm1>(GetModuleHandleW(nullptr), services);
    form->Show(SW_SHOWNORMAL);
    Pump();
  }
  // Lets queued messages (painting, activation) be handled.
  void Pump() {
    MSG message;
    for (int round = 0; round < 5; ++round) {
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (form->PreTranslate(message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
      }
      Sleep(20);
    }
  }
  // The form's control of each name in the design; a selector's edit.
  std::map<std::string, HWND> Controls() const {
    return {{"Button1", form->Button1},     {"Button2", form->Button2},     {"Label1", form->Label1},
            {"Button3", form->Button3},     {"SpinEdit1", form->SpinEdit1}, {"SpinEdit2", form->SpinEdit2},
            {"SpinEdit3", form->SpinEdit3}, {"SpinEdit4", form->SpinEdit4}, {"Button4", form->Button4},
            {"Panel1", form->Panel1},       {"StaticText1", form->StaticText1},
            {"StaticText2", form->StaticText2}};
  }
  HWND Selector(int i) const {
    HWND selectors[4] = {form->SpinEdit1, form->SpinEdit2, form->SpinEdit3, form->SpinEdit4};
    return selectors[i];
  }
  std::wstring Digits() const {
    std::wstring digits;
    for (int i = 0; i < 4; ++i) digits += Text(Selector(i));
    return digits;
  }
  // Types a character into a control, as the keyboard's WM_CHAR does.
  static void Type(HWND control, wchar_t c) { SendMessageW(control, WM_CHAR, c, 1); }
  static void TypeDigits(HWND control, const std::wstring& digits) {
    for (wchar_t c : digits) Type(control, c);
  }
  // Sets the four selectors by typing, thousands first.
  void TypeNumber(const std::wstring& number) {
    for (int i = 0; i < 4; ++i) Type(Selector(i), number[i]);
  }
  static void Key(HWND control, WPARAM key) {
    SendMessageW(control, WM_KEYDOWN, key, 1);
    SendMessageW(control, WM_KEYUP, key, 0xC0000001);
  }
  // Presses a key on the focused control through the window's keyboard handling.
  void PressKey(WPARAM key) {
    for (UINT kind : {WM_KEYDOWN, WM_KEYUP}) {
      MSG message{GetFocus(), kind, key, kind == WM_KEYUP ? LPARAM(0xC0000001) : LPARAM(1), 0, {}};
      if (!form->PreTranslate(message)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
      }
    }
    Pump();
  }

  // Every control, frame and font where the design puts it at this DPI:
  // positions and sizes each scaled by dpi / 96, rounded.
  void ExpectLaidOutAt(int dpi) {
    const auto scaled = [dpi](int pixels) { return MulDiv(pixels, dpi, 96); };
    const auto expectAt = [&](const char* name, RECT box, const design::Box& design) {
      EXPECT_EQ(box.left, scaled(design.left)) << name << " at " << dpi;
      EXPECT_EQ(box.top, scaled(design.top)) << name << " at " << dpi;
      EXPECT_EQ(box.right - box.left, scaled(design.width)) << name << " at " << dpi;
      EXPECT_EQ(box.bottom - box.top, scaled(design.height)) << name << " at " << dpi;
    };
    EXPECT_EQ(form->Dpi(), dpi);
    RECT client{};
    GetClientRect(form->Handle(), &client);
    EXPECT_EQ(client.right, scaled(design::kWindow.width)) << dpi;
    EXPECT_EQ(client.bottom, scaled(design::kWindow.height)) << dpi;
    const std::map<std::string, HWND> controls = Controls();
    const std::map<std::string, RECT> bevels = {{"Bevel1", form->Bevel1}, {"Bevel2", form->Bevel2}};
    for (const design::Control& c : design::kControls) {
      if (c.kind == design::Kind::Bevel) {
        expectAt(c.name, bevels.at(c.name), c.box);
        continue;
      }
      HWND control = controls.at(c.name);
      ASSERT_NE(control, nullptr) << c.name;
      if (c.kind == design::Kind::Selector) {
        // A selector is its edit and its arrows side by side.
        HWND arrows = ArrowsOf(control);
        ASSERT_NE(arrows, nullptr) << c.name;
        const RECT edit = PlaceOf(control), buttons = PlaceOf(arrows);
        EXPECT_EQ(edit.right, buttons.left) << c.name << " at " << dpi;
        EXPECT_EQ(edit.top, buttons.top) << c.name << " at " << dpi;
        EXPECT_EQ(edit.bottom, buttons.bottom) << c.name << " at " << dpi;
        expectAt(c.name, RECT{edit.left, edit.top, buttons.right, edit.bottom}, c.box);
        EXPECT_EQ(FontPixels(control), scaled(c.font.pixels)) << c.name << " at " << dpi;
        continue;
      }
      expectAt(c.name, PlaceOf(control), c.box);
      // The fallback may take a pixel or so off where a caption only just fits.
      EXPECT_LE(FontPixels(control), scaled(c.font.pixels)) << c.name << " at " << dpi;
      EXPECT_GE(FontPixels(control), scaled(c.font.pixels) * 9 / 10) << c.name << " at " << dpi;
    }
  }

  // Every caption, in the font the window chose for it, fits its control,
  // and so does every digit in what the arrows leave of a selector.
  void ExpectNoCaptionCutOff() {
    const int dpi = form->Dpi();
    const auto scaled = [dpi](int pixels) { return MulDiv(pixels, dpi, 96); };
    const std::map<std::string, HWND> controls = Controls();
    HDC dc = GetDC(form->Handle());
    for (const design::Control& c : design::kControls) {
      if (c.kind == design::Kind::Bevel || c.kind == design::Kind::Selector) continue;
      // What the control's frame takes of its width, at 96 DPI.
      const int margin = c.kind == design::Kind::Button ? 10 : c.kind == design::Kind::Panel ? 4 : 0;
      HWND control = controls.at(c.name);
      const std::wstring caption = Text(control);
      HGDIOBJ earlier = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
      SIZE size{};
      GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &size);
      SelectObject(dc, earlier);
      RECT box{};
      GetWindowRect(control, &box);
      EXPECT_LE(size.cx, box.right - box.left - scaled(margin)) << Utf8(fs::path(caption)) << " at " << dpi;
      EXPECT_LE(size.cy, box.bottom - box.top) << Utf8(fs::path(caption)) << " at " << dpi;
      widths.push_back({Utf8(fs::path(caption)), size.cx, box.right - box.left - scaled(margin)});
    }
    RECT edit{};
    GetClientRect(form->SpinEdit1, &edit);
    const DWORD margins = static_cast<DWORD>(SendMessageW(form->SpinEdit1, EM_GETMARGINS, 0, 0));
    HGDIOBJ earlier =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(form->SpinEdit1, WM_GETFONT, 0, 0)));
    for (wchar_t digit = L'0'; digit <= L'9'; ++digit) {
      SIZE size{};
      GetTextExtentPoint32W(dc, &digit, 1, &size);
      EXPECT_LE(size.cx, edit.right - LOWORD(margins) - HIWORD(margins)) << char(digit) << " at " << dpi;
      EXPECT_LE(size.cy, edit.bottom) << char(digit) << " at " << dpi;
    }
    SelectObject(dc, earlier);
    ReleaseDC(form->Handle(), dc);
  }

  TempDir dir;
  std::vector<fs::path> launches;
  std::unique_ptr<TForm1> form;
  // Each caption measured, with the room it had: printed for the record.
  struct Measured {
    std::string caption;
    long width, room;
  };
  std::vector<Measured> widths;
};

// The layout cases, which also run at 150 % and 200 %.
using Win32WindowLayout = Win32Window;

}  // namespace

// At 100 % the window is 528 x 269 at 190, 124; at another scale everything
// is that much larger, the place on the screen too.
TEST_F(Win32WindowLayout, OpensAtItsPlaceScaledWithItsColourAndTheCount) {
  Open(Range(1, 3));
  form.reset();  // a second window of the class is painted as the first
  Open(Range(1, 57));
  const int dpi = StartDpi();
  EXPECT_EQ(Text(form->Handle()), L"Corvella 1.0");
  RECT outer{};
  GetWindowRect(form->Handle(), &outer);
  EXPECT_EQ(outer.left, MulDiv(design::kWindow.left, dpi, 96));
  EXPECT_EQ(outer.top, MulDiv(design::kWindow.top, dpi, 96));
  ExpectLaidOutAt(dpi);
  // Every control says what the design says, but the displays, which show the count.
  const std::map<std::string, HWND> controls = Controls();
  for (const design::Control& c : design::kControls) {
    if (c.kind != design::Kind::Bevel && !c.widest[0]) {
      EXPECT_EQ(Utf8(fs::path(Text(controls.at(c.name)))), c.caption) << c.name;
    }
  }
  EXPECT_EQ(Text(form->Button2), L"57");
  EXPECT_EQ(Text(form->Panel1), L"57 REBUS PRESENTI");
  EXPECT_EQ(Digits(), L"0001");
  UpdateWindow(form->Handle());
  HDC dc = GetDC(form->Handle());
  // Between the button and the hint.
  EXPECT_EQ(GetPixel(dc, MulDiv(4, dpi, 96), MulDiv(72, dpi, 96)),
            RGB(design::kColour.red, design::kColour.green, design::kColour.blue));
  ReleaseDC(form->Handle(), dc);
}

TEST_F(Win32WindowLayout, NoCaptionIsCutOff) {
  Open(Range(1, 57));
  form->SetLastRunText("9999");
  form->SetCountPanelText("9999 REBUS PRESENTI");
  ExpectNoCaptionCutOff();
  for (const Measured& m : widths)
    std::printf("at %d DPI: %ld of %ld px  %s\n", form->Dpi(), m.width, m.room, m.caption.c_str());
}

// Moved to a monitor of another scale, the window takes the place Windows
// suggests and lays itself out again for that scale, at 100 to 200 %.
TEST_F(Win32WindowLayout, FollowsTheScaleOfTheMonitorItIsMovedTo) {
  Open(Range(1, 57));
  form->SetLastRunText("9999");
  form->SetCountPanelText("9999 REBUS PRESENTI");
  const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(form->Handle(), GWL_STYLE));
  for (int dpi : {120, 144, 168, 192, 96, StartDpi()}) {
    // What Windows suggests: the window's new outer size for the scaled client.
    RECT suggested{0, 0, MulDiv(design::kWindow.width, dpi, 96), MulDiv(design::kWindow.height, dpi, 96)};
    AdjustWindowRectExForDpi(&suggested, style, FALSE, 0, static_cast<UINT>(dpi));
    OffsetRect(&suggested, 40 - suggested.left, 30 - suggested.top);
    SendMessageW(form->Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    Pump();
    RECT outer{};
    GetWindowRect(form->Handle(), &outer);
    EXPECT_EQ(outer.left, 40) << dpi;
    EXPECT_EQ(outer.top, 30) << dpi;
    ExpectLaidOutAt(dpi);
    ExpectNoCaptionCutOff();
  }
  // Still the same window: a run by number works.
  TypeNumber(L"0042");
  SendMessageW(form->Button4, BM_CLICK, 0, 0);
  EXPECT_EQ(Text(form->Button2), L"0042");
  EXPECT_EQ(launches.size(), 1u);
}

// The DPI awareness each program declares, read as Windows reads it when it
// starts the program: per monitor, version 2, with the older forms beside it.
TEST(DpiAwareness, BothProgramsDeclarePerMonitorV2) {
  for (const wchar_t* program : {CORVELLA_LAUNCHER_EXE, CORVELLA_PLAYER_EXE}) {
    ACTCTXW request{};
    request.cbSize = sizeof request;
    request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    request.lpSource = program;
    request.lpResourceName = MAKEINTRESOURCEW(1);
    HANDLE context = CreateActCtxW(&request);
    ASSERT_NE(context, INVALID_HANDLE_VALUE) << Utf8(fs::path(program)) << ": no manifest";
    const auto setting = [context](const wchar_t* space, const wchar_t* name) {
      wchar_t value[128] = {};
      SIZE_T written = 0;
      if (!QueryActCtxSettingsW(0, context, space, name, value, 128, &written)) return std::wstring();
      return std::wstring(value);
    };
    EXPECT_EQ(setting(L"http://schemas.microsoft.com/SMI/2016/WindowsSettings", L"dpiAwareness"),
              L"PerMonitorV2, PerMonitor")
        << Utf8(fs::path(program));
    EXPECT_EQ(setting(L"http://schemas.microsoft.com/SMI/2005/WindowsSettings", L"dpiAware"), L"true/pm")
        << Utf8(fs::path(program));
    ReleaseActCtx(context);
  }
  // This test program carries the same manifest: the process is per-monitor aware.
  EXPECT_EQ(GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext()), DPI_AWARENESS_PER_MONITOR_AWARE);
}

TEST(FittingFont, AMissingOrTooWideFaceGivesWayToOneThatFits) {
  HDC dc = GetDC(nullptr);
  const std::wstring caption = L"ESEGUI UN REBUS A CASO (CHIUDERE LA FINESTRA UNA VOLTA FINITO)";
  const struct {
    FontRequest request;
    int width;
  } cases[] = {
      {{L"Arial", 15, true, ANSI_CHARSET}, 495},             // installed, too wide
      {{L"Nessun Carattere Tale", 15, true, ANSI_CHARSET}, 495},  // missing
      {{L"Arial Narrow", 15, true, ANSI_CHARSET}, 300},       // nothing fits at 15 pixels
  };
  for (const auto& c : cases) {
    HFONT font = FittingFont(dc, c.request, {{caption, c.width}});
    HGDIOBJ earlier = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &size);
    SelectObject(dc, earlier);
    DeleteObject(font);
    EXPECT_LE(size.cx, c.width) << c.width;
  }
  ReleaseDC(nullptr, dc);
}

TEST_F(Win32Window, SelectorsTakeOneDigitAndTheirArrowsStopAtZeroAndNine) {
  Open(Range(1, 57));
  HWND units = form->SpinEdit4;
  for (wchar_t refused : {L'a', L'-', L'+', L' ', L'.', L'\r'}) Type(units, refused);
  EXPECT_EQ(Text(units), L"1");
  Type(units, L'7');
  EXPECT_EQ(Text(units), L"7");  // a digit replaces the one shown
  Key(units, VK_UP);
  EXPECT_EQ(Text(units), L"8");  // the arrows step from the digit typed
  for (int i = 0; i < 12; ++i) Key(units, VK_UP);
  EXPECT_EQ(Text(units), L"9");
  for (int i = 0; i < 12; ++i) Key(units, VK_DOWN);
  EXPECT_EQ(Text(units), L"0");
}

TEST_F(Win32Window, AnEmptiedSelectorReadsAsZero) {
  Open(Range(1, 57));
  TypeNumber(L"0042");
  SendMessageW(form->SpinEdit4, EM_SETSEL, 0, -1);
  Type(form->SpinEdit4, VK_BACK);
  EXPECT_EQ(Text(form->SpinEdit4), L"");
  EXPECT_EQ(form->Selector(3), 0);
  SendMessageW(form->Button4, BM_CLICK, 0, 0);
  EXPECT_EQ(Text(form->Button2), L"0040");
  EXPECT_EQ(ReadFile(WorkingFile(dir.base())), PuzzleContent(40));
  ASSERT_EQ(launches.size(), 1u);
}

// The digit rule (the core's table) runs on every real change of a
// selector's value, typed or set by the program, and on nothing else.
TEST_F(Win32Window, TheDigitRuleRunsOnRealChangesOnly) {
  Open(Range(1, 1500));
  TypeNumber(L"0000");
  TypeNumber(L"1600");
  EXPECT_EQ(Digits(), L"0600");
  // The count drops below the number shown; what is no change runs nothing.
  TypeNumber(L"0000");
  TypeNumber(L"1500");
  fs::remove(PuzzleFile(dir.base(), 1500));
  SendMessageW(form->Button2, BM_CLICK, 0, 0);
  EXPECT_EQ(Text(form->Button2), L"1499");
  Type(form->SpinEdit4, L'0');  // the digit already shown
  Type(form->SpinEdit4, L'\r');
  form->SetSelector(3, 0);
  EXPECT_EQ(Digits(), L"1500");
  Type(form->SpinEdit4, L'1');  // a change: 1501 is above 1499
  EXPECT_EQ(Digits(), L"0501");
  // The run's fallback to 0001 is set by the program, and runs the rule too.
  TypeNumber(L"0000");
  Key(form->SpinEdit1, VK_UP);
  EXPECT_EQ(Digits(), L"1000");
  TypeNumber(L"1900");
  EXPECT_EQ(Digits(), L"0900");
  TypeNumber(L"0000");
  SendMessageW(form->Button4, BM_CLICK, 0, 0);
  EXPECT_EQ(Text(form->Button2), L"0000");
  EXPECT_TRUE(launches.empty());
}

TEST_F(Win32Window, TabWalksTheControlsAndEnterAndSpacePressTheFocusedButton) {
  Open(Range(1, 57));
  const std::map<std::string, HWND> controls = Controls();
  std::vector<HWND> order;
  for (const design::Control* c : design::TabOrder()) order.push_back(controls.at(c->name));
  ASSERT_EQ(order.size(), 8u);
  SetFocus(order.front());
  order.push_back(order.front());  // and round again
  for (std::size_t i = 1; i < order.size(); ++i) {
    PressKey(VK_TAB);
    EXPECT_EQ(GetFocus(), order[i]) << design::TabOrder()[i % 8]->name;
  }
  TypeNumber(L"0042");
  SetFocus(form->Button4);
  PressKey(VK_RETURN);
  EXPECT_EQ(Text(form->Button2), L"0042");
  ASSERT_EQ(launches.size(), 1u);
  SetFocus(form->Button2);
  PressKey(VK_SPACE);
  EXPECT_EQ(Text(form->Button2), L"57");  // the last-run display recounts
  SetFocus(form->Button1);
  PressKey(VK_RETURN);
  EXPECT_EQ(launches.size(), 2u);
}

// The shared table through the real controls: each reaches the core.
TEST_F(Win32Window, TheScenariosReachTheLauncherThroughTheControls) {
  using scenarios::Act;
  for (const scenarios::Scenario& scenario : scenarios::kScenarios) {
    SCOPED_TRACE(scenario.name);
    launches.clear();
    fs::remove(WorkingFile(dir.base()));
    form.reset();
    fs::remove_all(dir.base() / "corvella");
    Open(Range(1, 57));
    const std::map<std::string, HWND> controls = Controls();
    for (const scenarios::Step& step : scenario.steps) {
      HWND control = controls.at(step.control);
      switch (step.act) {
        case Act::kPress: SendMessageW(control, BM_CLICK, 0, 0); break;
        case Act::kEnter:
          SetFocus(control);
          PressKey(VK_RETURN);
          break;
        case Act::kType:
          if (*step.text) {
            TypeDigits(control, corvella::Wide(step.text));
          } else {
            SendMessageW(control, EM_SETSEL, 0, -1);
            Type(control, VK_BACK);
          }
          break;
      }
      Pump();
    }
    const int drawn = DrawPuzzleNumber(Range(1, 57), 57, 4321);
    if (scenario.last_run) EXPECT_EQ(corvella::Utf8(Text(form->Button2)), scenario.last_run);
    else EXPECT_EQ(std::stoi(Text(form->Button2)), drawn);
    // As the launcher reads them (an emptied selector shows nothing).
    std::array<int, 4> digits{};
    for (int i = 0; i < 4; ++i) digits[i] = form->Selector(i);
    EXPECT_EQ(digits, scenario.digits);
    EXPECT_EQ(int(launches.size()), scenario.started);
    const int staged = scenario.staged == scenarios::kDrawn ? drawn : scenario.staged;
    if (staged) EXPECT_EQ(ReadFile(WorkingFile(dir.base())), PuzzleContent(staged));
    else EXPECT_FALSE(fs::exists(WorkingFile(dir.base())));
  }
}

// What a screen reader hears for each control the design names, read back
// through Windows' accessibility layer (Wine's takes an edit's name from
// the label before it, as Windows does).
TEST_F(Win32Window, TheSelectorsCarryTheDesignsAccessibleNames) {
  Open(Range(1, 57));
  const std::map<std::string, HWND> controls = Controls();
  int named = 0;
  for (const design::Control& control : design::kControls) {
    if (!control.accessibleName || control.kind != design::Kind::Selector) continue;
    IAccessible* accessible = nullptr;
    ASSERT_EQ(AccessibleObjectFromWindow(controls.at(control.name), OBJID_CLIENT, IID_IAccessible,
                                         reinterpret_cast<void**>(&accessible)),
              S_OK)
        << control.name;
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    EXPECT_EQ(accessible->get_accName(self, &name), S_OK) << control.name;
    EXPECT_EQ(corvella::Utf8(name ? name : L""), control.accessibleName) << control.name;
    SysFreeString(name);
    accessible->Release();
    ++named;
  }
  EXPECT_EQ(named, 4);
}

// A failed run shows one message box, titled after the program, and the
// window goes on.
TEST_F(Win32Window, AnErrorIsReportedInAMessageBoxAndTheWindowGoesOn) {
  Open(Range(1, 57));
  fs::remove(PuzzleFile(dir.base(), 42));
  TypeNumber(L"0042");
  std::wstring shown;
  std::atomic<bool> done{false};
  std::thread closer([&] {
    for (int wait = 0; wait < 200 && !done; ++wait) {
      if (HWND box = FindWindowW(L"#32770", nullptr)) {
        wchar_t title[64] = {};
        GetWindowTextW(box, title, 64);
        shown = std::wstring(title) + L"|";
        for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
          wchar_t kind[32] = {}, text[512] = {};
          GetClassNameW(child, kind, 32);
          SendMessageTimeoutW(child, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 1000,
                              nullptr);
          if (std::wstring(kind) == L"Static" && text[0]) shown += text;
        }
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        return;
      }
      Sleep(50);
    }
  });
  SendMessageW(form->Button4, BM_CLICK, 0, 0);
  done = true;
  closer.join();
  const std::string message = "Cannot open file " + Utf8(PuzzleFile(dir.base(), 42)) + ".";
  EXPECT_EQ(Utf8(fs::path(shown)), Utf8(fs::path(ApplicationTitle(CORVELLA_TEST_PROGRAM))) + "|" + message);
  EXPECT_TRUE(launches.empty());
  EXPECT_EQ(Text(form->Button2), L"56");
  EXPECT_TRUE(IsWindow(form->Handle()));
  // The window goes on: the next run works.
  TypeNumber(L"0041");
  SendMessageW(form->Button4, BM_CLICK, 0, 0);
  EXPECT_EQ(launches.size(), 1u);
}
