// The contract between the launcher window and the launching logic: the
// displays a window offers, and the operations its events run. Any front end
// that implements Displays (the Qt window, the Win32 window, or a stub in the
// tests) can drive it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform.h"

namespace corvella {

// What the logic reads and writes on the window.
class Displays {
 public:
  virtual ~Displays() = default;
  // The last-run display: the count after a recount, a run's number after a run.
  virtual std::string LastRunText() const = 0;
  virtual void SetLastRunText(const std::string& text) = 0;
  // The count panel.
  virtual void SetCountPanelText(const std::string& text) = 0;
  // The four digit selectors, 0 thousands to 3 units. Setting a value
  // reports it to Launcher::SelectorShows before returning, so that a change
  // runs the digit rule first.
  virtual int Selector(int index) const = 0;
  virtual void SetSelector(int index, int value) = 0;
  // The window that owns a player start.
  virtual platform::NativeWindow Owner() const = 0;
};

// Milliseconds since midnight, UTC, from the system clock.
std::int64_t MillisecondsSinceMidnightUtc();

// What the logic takes from the world, replaceable in tests.
struct Services {
  std::function<std::filesystem::path()> baseDirectory;
  std::function<std::int64_t()> clock;
  std::function<void(const std::filesystem::path&, platform::NativeWindow)> launchPlayer;
  // The running executable's directory, the system clock and a detached start.
  static Services System();
};

// Draws uniformly among the installed numbers: the (r+1)-th smallest for r
// from 0 to count - 1, with a generator seeded by `seed`. `count` is what the
// run read back from the last-run display; with no puzzle installed it gives 1.
int DrawPuzzleNumber(const std::vector<int>& installed, int count, std::int64_t seed);

// What pressing a control does. Both windows bind their controls through
// this, by the controls' names in the window's design.
enum class Operation { kNone, kRandomRun, kRecount, kClose, kRunByNumber };
// The operation of the control named `control` ("Button1" ...); none for a
// control that runs none.
Operation OperationOf(std::string_view control);
// Enter presses the control that has the keyboard, as Space does: a
// button's operation; none elsewhere (Enter in a selector is no change).
Operation OperationOnEnter(std::string_view focused);
// A selector's text as its value: an emptied selector (or any text that is
// no digit) reads as 0.
int SelectorReading(std::string_view text);

// The launching operations a window's events run. Errors are raised as
// LauncherError and end the operation where they occur.
class Launcher {
 public:
  explicit Launcher(Displays& displays, Services services = Services::System());

  // Lists the puzzle folder afresh and writes the count to the last-run
  // display, PuzzleCountText and the count panel.
  void Recount();
  // Recounts, draws an installed puzzle, shows its number, stages it and
  // starts the player.
  void RandomRun();
  // Runs `operation` (kRandomRun, kRecount or kRunByNumber); closing is
  // the window's own and does nothing here.
  void Run(Operation operation);
  // Recounts, falls back to 0001 when the selectors compose a number above the
  // count, stages that puzzle, shows its number and starts the player.
  void RunByNumber();
  // Keeps the thousands selector within what the count allows; runs after
  // every change of a selector's value.
  void DigitRule();
  // A selector now shows `value`, set by the user or by the program. A
  // window reports each selector's starting value once, before any change,
  // and then every value it may have changed to: only a real change runs the
  // digit rule, so a repeat (Enter on an unchanged selector, a setting of the
  // value already shown) runs nothing.
  void SelectorShows(int index, int value);

  // The count as written by the last recount; empty before the first one.
  const std::string& PuzzleCountText() const { return puzzleCountText_; }
  // The four selectors' values joined, thousands first: "0042".
  std::string ComposedNumber() const;

 private:
  Displays& displays_;
  Services services_;
  std::string puzzleCountText_;
  std::vector<int> installed_;  // the puzzle numbers the last recount found
  std::optional<int> shown_[4];  // each selector's value as last reported
};

}  // namespace corvella
