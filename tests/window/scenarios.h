// What a user does on the launcher's window and what it shows after: one
// table that both windows' tests play through their real controls. It checks
// that each control reaches the launcher core; the rules themselves (which
// number runs, the digit rule) are the core's tests.
#pragma once

#include <array>
#include <vector>

namespace corvella::scenarios {

enum class Act {
  kPress,  // a click on the control
  kEnter,  // Enter with the control focused
  kType,   // text typed over a selector's digit; "" empties it
};

struct Step {
  Act act;
  const char* control;  // the design's name
  const char* text = "";
};

// The puzzle the random run draws with the tests' fixed clock.
inline constexpr int kDrawn = -1;

struct Scenario {
  const char* name;
  std::vector<Step> steps;
  // After them, over puzzles 1 to 57:
  const char* last_run;        // the last-run display
  std::array<int, 4> digits;   // the selectors
  int started;                 // the player's starts
  int staged;                  // the puzzle in the working file: 0 for none, or kDrawn
};

inline const std::vector<Scenario> kScenarios = {
    {"the random run's button", {{Act::kPress, "Button1"}}, nullptr, {0, 0, 0, 1}, 1, kDrawn},
    {"the last-run display recounts",
     {{Act::kPress, "Button1"}, {Act::kPress, "Button2"}}, "57", {0, 0, 0, 1}, 1, kDrawn},
    {"the run by number's button",
     {{Act::kType, "SpinEdit3", "4"}, {Act::kType, "SpinEdit4", "2"}, {Act::kPress, "Button4"}},
     "0042", {0, 0, 4, 2}, 1, 42},
    {"Enter on the focused run button",
     {{Act::kType, "SpinEdit3", "4"}, {Act::kType, "SpinEdit4", "2"}, {Act::kEnter, "Button4"}},
     "0042", {0, 0, 4, 2}, 1, 42},
    {"Enter on the focused random-run button", {{Act::kEnter, "Button1"}}, nullptr, {0, 0, 0, 1}, 1, kDrawn},
    {"Enter in a selector presses nothing", {{Act::kEnter, "SpinEdit4"}}, "57", {0, 0, 0, 1}, 0, 0},
    {"an emptied selector reads as 0",
     {{Act::kType, "SpinEdit3", "4"}, {Act::kType, "SpinEdit4", ""}, {Act::kPress, "Button4"}},
     "0040", {0, 0, 4, 0}, 1, 40},
    {"a typed digit runs the digit rule", {{Act::kType, "SpinEdit1", "5"}}, "57", {0, 0, 0, 1}, 0, 0},
    {"a number above the count falls back to 0001",
     {{Act::kType, "SpinEdit3", "9"}, {Act::kType, "SpinEdit4", "3"}, {Act::kPress, "Button4"}},
     "0001", {0, 0, 0, 1}, 1, 1},
};

}  // namespace corvella::scenarios
