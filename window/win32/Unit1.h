// The launcher's one window on Windows: native Win32 controls laid out as on
// every system, wired to the launching logic, and the one place where an
// operation's error is reported.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "design.h"
#include "launcher.h"

// A typeface request: name, character height in pixels, weight, character set.
struct FontRequest {
  std::wstring face;
  int pixels;
  bool bold;
  BYTE charset;
};

// A text and the width it must fit in.
struct Fit {
  std::wstring text;
  int width;
};

// The requested face where it fits every text; where it is missing (the
// system draws another face in its place) or too wide, the first narrow face
// that fits; failing all, the requested face a pixel smaller at a time. So no
// caption is ever cut off, whatever fonts the machine has.
HFONT FittingFont(HDC dc, const FontRequest& request, const std::vector<Fit>& fits);

class TForm1 : public corvella::Displays {
 public:
  explicit TForm1(HINSTANCE instance, corvella::Services services = corvella::Services::System());
  ~TForm1() override;
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  // Shows the window; the first show recounts before anything is painted.
  void Show(int command);
  // Gives the window's keyboard handling its turn at a queued message: Tab
  // moves between controls, Enter presses the focused button. True when the
  // message was handled here.
  bool PreTranslate(MSG& message);
  HWND Handle() const { return Form1_; }
  // The DPI the window is laid out for: its monitor's, 96 at 100 %.
  int Dpi() const { return dpi_; }

  HWND Button1 = nullptr;  // random run
  HWND Button2 = nullptr;  // last-run display; a press recounts
  HWND Label1 = nullptr;
  HWND Button3 = nullptr;  // exit
  HWND SpinEdit1 = nullptr;  // thousands (the edit; its arrows are buddied to it)
  HWND SpinEdit2 = nullptr;  // hundreds
  HWND SpinEdit3 = nullptr;  // tens
  HWND SpinEdit4 = nullptr;  // units
  HWND Button4 = nullptr;  // run by number
  RECT Bevel1{};           // lowered frames drawn on the window itself
  HWND Panel1 = nullptr;   // count panel
  RECT Bevel2{};
  HWND StaticText1 = nullptr;
  HWND StaticText2 = nullptr;

  void Button1Click();
  void Button2Click();
  void Button3Click();
  void Button4Click();
  void FormShow();
  void SpinEdit2Change();
  void SpinEdit3Change();
  void SpinEdit4Change();
  void SpinEdit1Change();

  // Displays
  std::string LastRunText() const override;
  void SetLastRunText(const std::string& text) override;
  void SetCountPanelText(const std::string& text) override;
  int Selector(int index) const override;
  void SetSelector(int index, int value) override;
  corvella::platform::NativeWindow Owner() const override;

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM w, LPARAM l);
  static LRESULT CALLBACK SelectorProc(HWND edit, UINT message, WPARAM w, LPARAM l, UINT_PTR id,
                                       DWORD_PTR form);
  LRESULT HandleMessage(UINT message, WPARAM w, LPARAM l);
  void CreateControls();
  // Sizes the client area and places every control and frame for the
  // window's DPI, then chooses the fonts for it.
  void LayOut();
  void ChooseFonts();
  // A length of the design, given at 96 DPI, at the window's DPI.
  int Scaled(int pixels) const;
  HWND MakeControl(const wchar_t* kind, const wchar_t* text, DWORD style, int id, int left, int top,
                   int width, int height, DWORD extended = 0);
  // A selector's text changed by the user: its change handler runs.
  void SelectorEdited(int index);
  // Runs the change handler of the selector, SpinEdit1Change to SpinEdit4Change.
  void SelectorChanged(int index);
  // What every change handler does: tells the launcher the value the
  // selector shows, which runs the digit rule if the value changed.
  void SelectorShown(int index);
  // The design's name of a control of this window; "" for another.
  const char* NameOf(HWND control) const;
  // The control named so was pressed: what the launcher says it does.
  void Press(const char* control);
  // Runs one operation; an error it raises is shown in the error report and
  // the window goes on.
  void Run(const std::function<void()>& operation);
  void ReportError(const std::string& message);

  HINSTANCE instance_;
  HWND Form1_ = nullptr;
  // Each control of the design with its window; a selector's is its edit.
  std::vector<std::pair<const corvella::design::Control*, HWND>> controls_;
  std::vector<HWND> selectors_;  // thousands to units
  std::vector<HWND> arrows_;     // the up-down arrows of each
  bool settingSelector_ = false;  // a change made by the program, reported by it
  bool shown_ = false;
  int dpi_ = 96;
  HWND lastFocus_ = nullptr;
  HBRUSH background_ = nullptr;
  std::vector<HFONT> fonts_;
  corvella::Launcher launcher_;
};
