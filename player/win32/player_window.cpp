// The window procedure, the controls and the keys: what the session shows
// goes to the controls and the screen, and the user's keys and clicks go to
// the session.
#include "player_window.h"

#include "messages.h"
#include "decode_thread.h"
#include "text.h"

namespace corvella::player {
namespace {

enum ControlId { kSolutionButtonId = 100, kLabelId, kAnswerId, kCheckId, kHintId, kResultId };
constexpr UINT_PTR kLoadingTimer = 1;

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

}  // namespace

PlayerWindow::PlayerWindow(StateReport report, bool quit_after_report)
    : session_(*this, std::move(report)), quit_after_report_(quit_after_report) {}

const wchar_t* PlayerWindow::Register(HINSTANCE instance) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = Procedure;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  window_class.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
  window_class.lpszClassName = L"MorlavinPlayer";
  RegisterClassExW(&window_class);
  return window_class.lpszClassName;
}

bool PlayerWindow::Create(const wchar_t* window_class, HINSTANCE instance, const RECT& area) {
  window_ = CreateWindowExW(0, window_class, Wide(kWindowTitle).c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                            area.left, area.top, area.right - area.left, area.bottom - area.top, nullptr, nullptr,
                            instance, this);
  if (!window_) return false;
  SetTimer(window_, kLoadingTimer, kLoadingDelayMs, nullptr);
  return true;
}

LRESULT CALLBACK PlayerWindow::Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<PlayerWindow*>(reinterpret_cast<const CREATESTRUCTW*>(lparam)->lpCreateParams);
    self->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, LONG_PTR(self));
  }
  auto* self = reinterpret_cast<PlayerWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  return self ? self->Respond(message, wparam, lparam) : DefWindowProcW(window, message, wparam, lparam);
}

LRESULT PlayerWindow::Respond(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window_, &paint);
      Paint(dc);
      EndPaint(window_, &paint);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_DPICHANGED: {
      // Moved to a monitor of another scale: take the place Windows suggests;
      // WM_SIZE then fits the picture and the controls again.
      const RECT* suggested = reinterpret_cast<const RECT*>(lparam);
      SetWindowPos(window_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_SIZE:
      Relayout();
      return 0;
    case WM_TIMER:
      if (wparam != kLoadingTimer) break;
      KillTimer(window_, kLoadingTimer);
      loading_text_due_ = true;
      if (session_.State() == Session::Shows::kLoading) InvalidateRect(window_, nullptr, FALSE);
      return 0;
    case WM_DRAWITEM:
      DrawButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lparam));
      return TRUE;
    case WM_CTLCOLOREDIT:
      // The answer field: light text on the controls' ground.
      if (HWND(lparam) == answer_) {
        SetTextColor(HDC(wparam), RGB(kControlTextColour.red, kControlTextColour.green, kControlTextColour.blue));
        SetBkColor(HDC(wparam), RGB(kControlColour.red, kControlColour.green, kControlColour.blue));
        if (!control_brush_)
          control_brush_ = CreateSolidBrush(RGB(kControlColour.red, kControlColour.green, kControlColour.blue));
        return LRESULT(control_brush_);
      }
      break;
    case WM_CTLCOLORSTATIC:
      // The result and the field's label: the bands' colours.
      if (HWND(lparam) == result_ || HWND(lparam) == label_) {
        SetTextColor(HDC(wparam), RGB(kBandTextColour.red, kBandTextColour.green, kBandTextColour.blue));
        SetBkColor(HDC(wparam), RGB(kBandColour.red, kBandColour.green, kBandColour.blue));
        if (!result_brush_) result_brush_ = CreateSolidBrush(RGB(kBandColour.red, kBandColour.green, kBandColour.blue));
        return LRESULT(result_brush_);
      }
      break;
    case WM_COMMAND:
      if (HIWORD(wparam) == BN_CLICKED) {
        if (LOWORD(wparam) == kSolutionButtonId) session_.ToggleSolution();
        if (LOWORD(wparam) == kCheckId) session_.CheckAnswer();
        if (LOWORD(wparam) == kHintId) session_.GiveHint();
      }
      return 0;
    case kDecodedMessage: {
      auto* answer = reinterpret_cast<ChildAnswer*>(lparam);
      ShowOutcome(*answer);
      delete answer;
      return 0;
    }
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(window_, message, wparam, lparam);
}

void PlayerWindow::ShowOutcome(ChildAnswer& answer) {
  if (!answer.confinement.empty()) session_.Report().Confinement(answer.confinement);
  if (!answer.refusal) {
    screen_picture_ = std::move(answer.picture);
    session_.ShowPicture(screen_picture_.width, screen_picture_.height, answer.solution);
  } else {
    Refuse(*answer.refusal);
  }
  ReportWindow();
}

// The one place this window words a refusal.
void PlayerWindow::Refuse(Message why) { session_.ShowMessage(Text(why, working_file_)); }

void PlayerWindow::ReportWindow() {
  RECT client{};
  GetClientRect(window_, &client);
  session_.Report().Window(std::uint32_t(client.right), std::uint32_t(client.bottom), IsZoomed(window_));
  if (quit_after_report_) PostMessageW(window_, WM_CLOSE, 0, 0);
}

HWND PlayerWindow::Control(const wchar_t* kind, const std::wstring& text, DWORD style, int id) {
  return CreateWindowExW(0, kind, text.c_str(), WS_CHILD | WS_TABSTOP | style, 0, 0, 10, 10, window_,
                         HMENU(INT_PTR(id)), GetModuleHandleW(nullptr), nullptr);
}

// The controls come with a picture that has a solution, in tab order.
void PlayerWindow::AddControls(Controls controls) {
  if (controls == Controls::kNone) return;
  const bool solving = controls == Controls::kSolving;
  if (solving) {
    // A label just before the field in the tab order names it for screen readers.
    label_ = CreateWindowExW(0, L"STATIC", Wide(kAnswerField).c_str(), WS_CHILD | SS_CENTERIMAGE | SS_CENTER, 0, 0,
                             10, 10, window_, HMENU(INT_PTR(kLabelId)), GetModuleHandleW(nullptr), nullptr);
    answer_ = Control(L"EDIT", L"", WS_BORDER | ES_AUTOHSCROLL, kAnswerId);
    // The buttons are drawn here, in the view's colours.
    check_ = Control(L"BUTTON", Wide(kCheck), BS_OWNERDRAW, kCheckId);
    hint_ = Control(L"BUTTON", Wide(kHint), BS_OWNERDRAW, kHintId);
  }
  solution_button_ = Control(L"BUTTON", Wide(session_.SolutionLabel()), BS_OWNERDRAW, kSolutionButtonId);
  if (solving) {
    // Lines as the view breaks them: with ES_AUTOHSCROLL a multi-line edit
    // breaks a line only where the text does.
    result_ = Control(L"EDIT", L"", ES_READONLY | ES_CENTER | ES_MULTILINE | ES_AUTOHSCROLL, kResultId);
    SendMessageW(result_, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
  }
  PlaceControls(CurrentView());
  for (HWND control : {label_, answer_, check_, hint_, solution_button_})
    if (control) ShowWindow(control, SW_SHOWNOACTIVATE);
}

void PlayerWindow::ShowPicture(Controls controls) {
  AddControls(controls);
  Relayout();
  UpdateWindow(window_);
}

void PlayerWindow::ShowMessage(const std::string&) {
  InvalidateRect(window_, nullptr, FALSE);
  UpdateWindow(window_);
}

void PlayerWindow::ShowSolution(bool, const std::string& label) {
  SetWindowTextW(solution_button_, Wide(label).c_str());
  Relayout();
}

// The field's text is set as the view breaks it into lines.
void PlayerWindow::Say(const std::string&) { Relayout(); }

std::string PlayerWindow::AnswerText() const { return answer_ ? Utf8(WindowText(answer_)) : std::string(); }

void PlayerWindow::FocusAnswer() {
  if (answer_) SetFocus(answer_);
}

// A plain edit control does not select all on Ctrl+A by itself.
void PlayerWindow::SelectAnswer() {
  if (answer_) SendMessageW(answer_, EM_SETSEL, 0, -1);
}

void PlayerWindow::LeaveAnswer() { SetFocus(window_); }

void PlayerWindow::Close() { PostMessageW(window_, WM_CLOSE, 0, 0); }

bool PlayerWindow::HandleKey(const MSG& msg) {
  if (msg.message == WM_SYSKEYDOWN && msg.wParam == VK_F4) {
    PostMessageW(window_, WM_CLOSE, 0, 0);
    return true;
  }
  // A multi-line result would keep Tab to itself: it moves on from there too.
  if (result_ && GetFocus() == result_ && msg.wParam == VK_TAB) {
    if (msg.message == WM_KEYDOWN)
      SetFocus(GetNextDlgTabItem(window_, result_, GetKeyState(VK_SHIFT) < 0));
    return msg.message == WM_KEYDOWN || msg.message == WM_CHAR;
  }
  const Focus focus = answer_ && GetFocus() == answer_ ? Focus::kAnswer : Focus::kWindow;
  // The characters of keys the session takes on their way down make no beep.
  if (msg.message == WM_CHAR) return session_.Takes(Pressed(msg), focus);
  if (msg.message != WM_KEYDOWN) return false;
  return session_.Press(Pressed(msg), focus);
}

}  // namespace corvella::player
