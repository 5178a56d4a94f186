// The player's window: draws what the play session shows and forwards its
// keys, characters and clicks to it. Its state lives in this object, which
// the window procedure reaches through the window's GWLP_USERDATA. The
// window's jobs lie in files of their own: the procedure and the controls
// (player_window.cpp), the layout and fonts (layout.cpp), painting
// (painting.cpp).
#pragma once

#include <windows.h>

#include <string>

#include "decode_child.h"
#include "picture.h"
#include "session.h"
#include "state_report.h"
#include "view.h"

namespace corvella::player {

// Text measured in the player's face, in fonts made as asked and kept for
// the next measure.
class FontMeasure final : public TextMeasure {
 public:
  FontMeasure();
  ~FontMeasure() override;
  FontMeasure(const FontMeasure&) = delete;
  FontMeasure& operator=(const FontMeasure&) = delete;
  int Width(std::string_view text, int pixel_size, bool bold) const override;

 private:
  HDC dc_;
  mutable HFONT font_ = nullptr;
  mutable int size_ = 0;
  mutable bool bold_ = false;
};

class PlayerWindow final : public SessionDisplays {
 public:
  // Starts the session (which reports it is loading). With
  // `quit_after_report` (a test hook) the window closes once the outcome is
  // reported.
  PlayerWindow(StateReport report, bool quit_after_report);
  PlayerWindow(const PlayerWindow&) = delete;
  PlayerWindow& operator=(const PlayerWindow&) = delete;

  static const wchar_t* Register(HINSTANCE instance);
  // The window over `area`, not shown yet; false when it cannot be made.
  bool Create(const wchar_t* window_class, HINSTANCE instance, const RECT& area);
  HWND Window() const { return window_; }
  Session& Play() { return session_; }

  // The player's keys go to the session wherever the focus is: true when a
  // message of the thread's queue was taken so.
  bool HandleKey(const MSG& msg);
  // After the outcome is shown: the window's size, for the tests.
  void ReportWindow();
  // The working file's path, which the messages about it name.
  void SetWorkingFile(std::string path) { working_file_ = std::move(path); }
  // A message in place of the picture.
  void Refuse(Message why);

  // What the session shows.
  void ShowPicture(Controls controls) override;
  void ShowMessage(const std::string& text) override;
  void ShowSolution(bool shown, const std::string& label) override;
  void Say(const std::string& text) override;
  std::string AnswerText() const override;
  void FocusAnswer() override;
  void SelectAnswer() override;
  void LeaveAnswer() override;
  void Close() override;

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT Respond(UINT message, WPARAM wparam, LPARAM lparam);
  void ShowOutcome(ChildAnswer& answer);
  HWND Control(const wchar_t* kind, const std::wstring& text, DWORD style, int id);
  void AddControls(Controls controls);

  // layout.cpp
  int Dpi() const;
  Frame ClientFrame() const;
  View CurrentView() const;
  // Fits the picture to its place in the view and places the controls; after
  // anything that changes the view.
  void Relayout();
  void FitPicture(const View& view);
  void PlaceControls(const View& view);

  // painting.cpp
  void Paint(HDC target) const;
  void DrawButton(const DRAWITEMSTRUCT& item) const;

  Session session_;
  bool quit_after_report_;
  HWND window_ = nullptr;
  HWND solution_button_ = nullptr;
  HWND label_ = nullptr;   // names the answer field, for screen readers too
  HWND answer_ = nullptr;  // the answer field and the rest exist only for a riddle
  HWND check_ = nullptr;
  HWND hint_ = nullptr;
  HWND result_ = nullptr;  // read-only, so the focus can reach it and a screen reader read it
  HFONT font_ = nullptr;
  HBRUSH result_brush_ = nullptr;
  HBRUSH control_brush_ = nullptr;
  mutable int dpi_ = 0;  // the screen's, asked once when first needed
  bool loading_text_due_ = false;
  std::string working_file_;
  FontMeasure measure_;
  Picture screen_picture_;  // as decoded, at most the work area's size
  Picture fitted_;          // resized to the window's client area
};

}  // namespace corvella::player
