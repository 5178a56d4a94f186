// The Win32 launcher window, driven through its real controls under Wine on
// an X server: layout, colour, fonts that fit, the selectors' behaviour, the
// digit rule on real changes only, the keyboard, and the error report.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "Unit1.h"
#include "errors.h"
#include "layout.h"
#include "support.h"

using namespace corvella;

namespace {

std::wstring Text(HWND control) {
  wchar_t buffer[512] = {};
  GetWindowTextW(control, buffer, 512);
  return buffer;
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

  TempDir dir;
  std::vector<fs::path> launches;
  std::unique_ptr<TForm1> form;
};

}  // namespace

TEST_F(Win32Window, OpensAtItsPlaceWithItsColourAndTheCount) {
  Open(Range(1, 3));
  form.reset();  // a second window of the class is painted as the first
  Open(Range(1, 57));
  EXPECT_EQ(Text(form->Handle()), L"Corvella 1.0");
  RECT client{}, outer{};
  GetClientRect(form->Handle(), &client);
  GetWindowRect(form->Handle(), &outer);
  EXPECT_EQ(client.right, 528);
  EXPECT_EQ(client.bottom, 269);
  EXPECT_EQ(outer.left, 190);
  EXPECT_EQ(outer.top, 124);
  EXPECT_EQ(Text(form->Button2), L"57");
  EXPECT_EQ(Text(form->Panel1), L"57 REBUS PRESENTI");
  EXPECT_EQ(Digits(), L"0001");
  UpdateWindow(form->Handle());
  HDC dc = GetDC(form->Handle());
  EXPECT_EQ(GetPixel(dc, 4, 72), RGB(185, 209, 234));  // between the button and the hint
  ReleaseDC(form->Handle(), dc);
}

// Every caption, in the font the window chose for it, fits its control.
TEST_F(Win32Window, NoCaptionIsCutOff) {
  Open(Range(1, 57));
  form->SetLastRunText("9999");
  form->SetCountPanelText("9999 REBUS PRESENTI");
  const struct {
    HWND control;
    int margin;  // what the control's frame takes of its width
  } controls[] = {{form->Button1, 10}, {form->Button2, 10}, {form->Button3, 10}, {form->Button4, 10},
                  {form->Label1, 0},   {form->Panel1, 4},   {form->StaticText1, 0}, {form->StaticText2, 0}};
  HDC dc = GetDC(form->Handle());
  for (const auto& c : controls) {
    const std::wstring caption = Text(c.control);
    HGDIOBJ earlier = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(c.control, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &size);
    SelectObject(dc, earlier);
    RECT box{};
    GetWindowRect(c.control, &box);
    EXPECT_LE(size.cx, box.right - box.left - c.margin) << std::string(caption.begin(), caption.end());
  }
  // The widest digit shows whole in what the arrows leave of a selector.
  RECT edit{};
  GetClientRect(form->SpinEdit1, &edit);
  const DWORD margins = static_cast<DWORD>(SendMessageW(form->SpinEdit1, EM_GETMARGINS, 0, 0));
  HGDIOBJ earlier = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(form->SpinEdit1, WM_GETFONT, 0, 0)));
  for (wchar_t digit = L'0'; digit <= L'9'; ++digit) {
    SIZE size{};
    GetTextExtentPoint32W(dc, &digit, 1, &size);
    EXPECT_LE(size.cx, edit.right - LOWORD(margins) - HIWORD(margins)) << char(digit);
    EXPECT_LE(size.cy, edit.bottom) << char(digit);
  }
  SelectObject(dc, earlier);
  ReleaseDC(form->Handle(), dc);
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

// The digit rule runs on every real change of a selector's value, typed or
// set by the program, and on nothing else.
TEST_F(Win32Window, TheDigitRuleRunsOnRealChangesOnly) {
  Open(Range(1, 1500));
  const struct {
    const wchar_t* typed;
    const wchar_t* shown;
  } cases[] = {{L"1600", L"0600"}, {L"1500", L"1500"}, {L"1499", L"1499"}, {L"1501", L"0501"}};
  for (const auto& c : cases) {
    TypeNumber(L"0000");
    TypeNumber(c.typed);
    EXPECT_EQ(Digits(), c.shown) << std::string(c.typed, c.typed + 4);
  }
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
  SetFocus(form->Button1);
  const HWND order[] = {form->Button2,   form->Button3,   form->SpinEdit1, form->SpinEdit2,
                        form->SpinEdit3, form->SpinEdit4, form->Button4,   form->Button1};
  for (HWND next : order) {
    PressKey(VK_TAB);
    EXPECT_EQ(GetFocus(), next);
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
