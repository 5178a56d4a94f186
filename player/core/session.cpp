// The play session.
#include "session.h"

#include <utility>

#include "messages.h"

namespace corvella::player {

Session::Session(SessionDisplays& displays, StateReport report) : displays_(displays), report_(std::move(report)) {
  report_.Loading();
}

void Session::ShowPicture(std::uint32_t width, std::uint32_t height, const std::string& description) {
  shows_ = Shows::kPicture;
  width_ = width;
  height_ = height;
  message_.clear();
  said_.clear();
  solution_ = description;
  riddle_ = SplitDescription(solution_);
  hints_ = 0;
  solutionShown_ = false;
  // Reported once drawn: a test that reads the line finds the controls there.
  displays_.ShowPicture(ControlsShown());
  report_.Picture(width, height, solution_);
}

void Session::ShowMessage(const std::string& text) {
  shows_ = Shows::kMessage;
  width_ = height_ = 0;
  message_ = text;
  said_.clear();
  solution_.clear();
  riddle_.reset();
  hints_ = 0;
  solutionShown_ = false;
  displays_.ShowMessage(text);
  report_.Message(text);
}

Controls Session::ControlsShown() const {
  if (shows_ != Shows::kPicture || solution_.empty()) return Controls::kNone;
  return riddle_ ? Controls::kSolving : Controls::kSolution;
}

std::string Session::SolutionLabel() const { return solutionShown_ ? kHideSolution : kShowSolution; }

void Session::SetShown(bool shown) {
  if (ControlsShown() == Controls::kNone || shown == solutionShown_) return;
  solutionShown_ = shown;
  displays_.ShowSolution(shown, SolutionLabel());
  report_.Solution(shown);
}

void Session::Say(std::string text) {
  said_ = std::move(text);
  displays_.Say(said_);
}

void Session::ToggleSolution() { SetShown(!solutionShown_); }

void Session::CheckAnswer() {
  if (!riddle_) return;
  const Checked checked = Check(displays_.AnswerText(), riddle_->solution);
  if (checked.verdict == Verdict::kNothing) return;
  Say(checked.text);
  const bool right = checked.verdict == Verdict::kRight;
  report_.Guess(right);
  if (right) return SetShown(true);
  // The next try replaces this one as it is typed, wherever the check came from.
  displays_.FocusAnswer();
  displays_.SelectAnswer();
}

void Session::GiveHint() {
  if (!riddle_) return;
  const std::size_t letters = LetterCount(riddle_->solution);
  if (hints_ < letters) ++hints_;
  Say(HintPattern(riddle_->solution, hints_));
  report_.Hint(hints_);
  // The last letter given gives the whole solution away.
  if (hints_ == letters) SetShown(true);
}

// In the answer field every key types, but Enter checks, Ctrl+A selects it
// all and Esc leaves it; elsewhere Esc closes, S shows or hides the solution,
// H gives a letter and Enter goes to the field.
bool Session::Takes(KeyPress press, Focus focus) const {
  const bool plain = !press.control && !press.alt;
  switch (press.key) {
    case Key::kEnter:
    case Key::kEscape: return true;
    case Key::kA: return focus == Focus::kAnswer && press.control && !press.alt;
    case Key::kH:
    case Key::kS: return focus == Focus::kWindow && plain;
    case Key::kOther: return false;
  }
  return false;
}

bool Session::Press(KeyPress press, Focus focus) {
  if (!Takes(press, focus)) return false;
  const bool inField = focus == Focus::kAnswer;
  switch (press.key) {
    case Key::kEnter:
      if (inField) CheckAnswer();
      else if (riddle_) displays_.FocusAnswer();
      break;
    case Key::kEscape:
      if (inField) displays_.LeaveAnswer();
      else displays_.Close();
      break;
    case Key::kA: displays_.SelectAnswer(); break;
    case Key::kH: GiveHint(); break;
    case Key::kS: ToggleSolution(); break;
    case Key::kOther: break;
  }
  return true;
}

}  // namespace corvella::player
