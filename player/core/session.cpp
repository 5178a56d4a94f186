// The play session.
#include "session.h"

#include <utility>

#include "messages.h"
#include "record_messages.h"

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
  steps_ = riddle_ ? HelpSteps(*riddle_) : std::vector<HelpStep>();
  given_ = 0;
  solutionShown_ = solutionSeen_ = recorded_ = false;
  key_.clear();
  // Reported once drawn: a test that reads the line finds the controls there.
  displays_.ShowPicture(ControlsShown());
  report_.Picture(width, height, solution_);
  LookUp();
}

void Session::KeepRecord(SolvedRecord* record, std::function<std::string()> key) {
  record_ = record;
  keyOf_ = std::move(key);
}

// Only a riddle, which can be solved here, is looked up.
void Session::LookUp() {
  if (!record_ || !riddle_ || !keyOf_) return;
  key_ = keyOf_();
  if (key_.empty()) return;
  const RecordNews news = record_->Open();
  if (!news.setAsideAs.empty()) report_.RecordSetAside(news.setAsideAs);
  std::string said;
  if (const auto solve = record_->Find(key_)) {
    report_.SolvedBefore(solve->date);
    said = SolvedBeforeText(*solve) + ". ";
  }
  if (record_->Count() > 0) said += SolvedCountText(record_->Count());
  // A record that was not as it should be is said, but never stops the puzzle.
  if (news.problem != RecordProblem::kUnavailable) {
    const std::string trouble = RecordNewsText(news, record_->Folder());
    if (!trouble.empty()) said = trouble + (said.empty() ? "" : " ") + said;
  }
  if (!said.empty()) Say(said);
}

void Session::Record() {
  if (!record_ || key_.empty() || recorded_) return;
  recorded_ = true;
  const RecordNews news = record_->Add(key_, given_, solutionSeen_);
  if (!news.setAsideAs.empty()) report_.RecordSetAside(news.setAsideAs);
  std::string said = kRight;
  if (record_->Count() > 0 && news.problem != RecordProblem::kUnavailable)
    said += " " + SolvedCountText(record_->Count());
  const std::string trouble = RecordNewsText(news, record_->Folder());
  if (!trouble.empty()) said += " " + trouble;
  Say(said);
}

void Session::ShowMessage(const std::string& text) {
  shows_ = Shows::kMessage;
  width_ = height_ = 0;
  message_ = text;
  said_.clear();
  solution_.clear();
  riddle_.reset();
  steps_.clear();
  given_ = 0;
  solutionShown_ = solutionSeen_ = false;
  key_.clear();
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
  solutionSeen_ = solutionSeen_ || shown;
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
  // In the record before it is reported: a test that reads "guess right"
  // finds the solve kept.
  if (right) Record();
  report_.Guess(right);
  if (right) return SetShown(true);
  // The next try replaces this one as it is typed, wherever the check came from.
  displays_.FocusAnswer();
  displays_.SelectAnswer();
}

// One step further each time; past the last, the last again.
void Session::GiveHint() {
  if (!riddle_ || steps_.empty()) return;
  if (given_ < steps_.size()) ++given_;
  const HelpStep& step = steps_[given_ - 1];
  Say(step.text);
  switch (step.kind) {
    case HelpStep::Kind::kThings: report_.HintThings(step.detail); break;
    case HelpStep::Kind::kReading: report_.HintReading(step.detail); break;
    case HelpStep::Kind::kLetters: report_.HintLetters(step.letters); break;
  }
  // The last letter given gives the whole solution away.
  if (given_ == steps_.size()) SetShown(true);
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
