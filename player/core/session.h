// The contract between the player's window and the play session: what a
// window shows, and the session that decides it. The session owns what is on
// show (loading, a picture or a message), the solution and its reveal, the
// answer check, the hints, the keys and the test hook's report; a window (the
// Qt one, the Win32 one, or a stub in the tests) draws what it is told and
// forwards its keys and clicks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "help_steps.h"
#include "record.h"
#include "solving.h"
#include "state_report.h"

namespace corvella::player {

// The controls that come with a picture.
enum class Controls {
  kNone,      // no solution
  kSolution,  // the solution's control only: a solution but no "READING = SOLUTION"
  kSolving    // and the answer row: the field, its check and the hint
};

// What the session shows on the window.
class SessionDisplays {
 public:
  virtual ~SessionDisplays() = default;
  // The picture is in (the window keeps its own pixels), with `controls`.
  virtual void ShowPicture(Controls controls) = 0;
  // A message in place of the picture; no controls.
  virtual void ShowMessage(const std::string& text) = 0;
  // The solution's band shown or hidden; `label` is its control's caption now.
  virtual void ShowSolution(bool shown, const std::string& label) = 0;
  // The line above the controls: a verdict or a hint, read out as it changes.
  virtual void Say(const std::string& text) = 0;
  // The answer field, which exists with Controls::kSolving.
  virtual std::string AnswerText() const = 0;
  virtual void FocusAnswer() = 0;
  // Selects all of the field's text, so that what is typed next replaces it.
  virtual void SelectAnswer() = 0;
  // The keyboard back to the window from the field.
  virtual void LeaveAnswer() = 0;
  virtual void Close() = 0;
};

// The keys the session knows; a window maps its own codes to them.
enum class Key { kOther, kEnter, kEscape, kA, kH, kS };
struct KeyPress {
  Key key = Key::kOther;
  bool control = false;
  bool alt = false;
};
// Where the keyboard is: in the answer field, or anywhere else in the window.
enum class Focus { kWindow, kAnswer };

class Session {
 public:
  enum class Shows { kLoading, kPicture, kMessage };

  // Starts loading, and says so to `report`.
  Session(SessionDisplays& displays, StateReport report);

  // The outcome of loading: a picture of `width` x `height` with its
  // description (empty without one), or a message.
  void ShowPicture(std::uint32_t width, std::uint32_t height, const std::string& description);
  void ShowMessage(const std::string& text);

  // Keeps `record` of what this user solves: a riddle shown is looked up in
  // it by `key` (asked once, as the picture comes; see PuzzleKey), and added
  // to it when answered right. Without a record nothing is kept.
  void KeepRecord(SolvedRecord* record, std::function<std::string()> key);

  // The operations of the controls.
  void ToggleSolution();
  void CheckAnswer();
  void GiveHint();

  // A key pressed with the keyboard at `focus`. True when the session takes
  // it; the window then passes it on no further (a key in the field that the
  // session does not take types there).
  bool Press(KeyPress press, Focus focus);
  // Whether Press would take it, without doing anything: for a system that
  // sees the same key again as a character.
  bool Takes(KeyPress press, Focus focus) const;

  Shows State() const { return shows_; }
  Controls ControlsShown() const;
  const std::string& Solution() const { return solution_; }
  // The picture's size as decoded, with Shows::kPicture.
  std::uint32_t PictureWidth() const { return width_; }
  std::uint32_t PictureHeight() const { return height_; }
  // The message shown in place of the picture, with Shows::kMessage.
  const std::string& MessageText() const { return message_; }
  // The verdict, help step or record's news said last, empty before any: for
  // a window whose band comes after the session has spoken.
  const std::string& Said() const { return said_; }
  bool SolutionShown() const { return solutionShown_; }
  // The solution control's caption: what pressing it would do.
  std::string SolutionLabel() const;
  // For what a window reports of itself (its size, a confinement).
  const StateReport& Report() const { return report_; }

 private:
  void SetShown(bool shown);
  void Say(std::string text);
  void LookUp();
  void Record();

  SessionDisplays& displays_;
  StateReport report_;
  Shows shows_ = Shows::kLoading;
  std::string solution_;  // the description, UTF-8
  std::uint32_t width_ = 0, height_ = 0;
  std::string message_;
  std::string said_;
  std::optional<Riddle> riddle_;
  std::vector<HelpStep> steps_;  // the riddle's help, in order
  std::size_t given_ = 0;        // steps given so far
  bool solutionShown_ = false;
  bool solutionSeen_ = false;    // shown at some time since the picture came
  bool recorded_ = false;        // this showing's right answer is in the record
  SolvedRecord* record_ = nullptr;
  std::function<std::string()> keyOf_;
  std::string key_;
};

}  // namespace corvella::player
