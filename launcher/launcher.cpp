// The launching operations: recount, random run, run by number, digit rule.
#include "launcher.h"

#include <chrono>
#include <random>
#include <utility>

#include "decimal.h"
#include "errors.h"
#include "layout.h"
#include "staging.h"

namespace corvella {

// Maps a control's name to an Operation and carries it out through the Displays and Services
// handed to Launcher. Both kinds of run recount first, settle on a number, stage that puzzle and
// start the player last, so an exception on the way leaves the player unstarted. The count travels
// between steps as text, and selector changes come back through SelectorShows into DigitRule.
std::int64_t MillisecondsSinceMidnightUtc() {
  using namespace std::chrono;
  auto now = duration_cast<milliseconds>(system_clock::now().time_since_epoch());
  return now.count() % duration_cast<milliseconds>(days(1)).count();
}

Services Services::System() {
  return Services{&BaseDirectory, &MillisecondsSinceMidnightUtc, &LaunchPlayer};
}

int DrawPuzzleNumber(const std::vector<int>& installed, int count, std::int64_t seed) {
  if (count <= 0) return 1;
  std::mt19937 generator(static_cast<std::mt19937::result_type>(seed));
  std::uniform_int_distribution<int> draw(0, count - 1);
  // With 2, 5 and 9 installed and a count of 3, r = 1 picks 5.
  const int r = draw(generator);
  // The folder may have changed between the recount and this read: a draw
  // beyond the listing falls back to the plain numbering.
  return r < static_cast<int>(installed.size()) ? installed[r] : r + 1;
}

Operation OperationOf(std::string_view control) {
  static constexpr std::pair<std::string_view, Operation> kPressed[] = {
      {"Button1", Operation::kRandomRun},
      {"Button2", Operation::kRecount},
      {"Button3", Operation::kClose},
      {"Button4", Operation::kRunByNumber},
  };
  for (const auto& [name, operation] : kPressed)
    if (name == control) return operation;
  return Operation::kNone;
}

Operation OperationOnEnter(std::string_view focused) { return OperationOf(focused); }

int SelectorReading(std::string_view text) {
  try {
    return StrToInt(std::string(text));
  } catch (const LauncherError&) {
    return 0;
  }
}

Launcher::Launcher(Displays& displays, Services services)
    : displays_(displays), services_(std::move(services)) {}

void Launcher::Run(Operation operation) {
  switch (operation) {
    case Operation::kRandomRun: return RandomRun();
    case Operation::kRecount: return Recount();
    case Operation::kRunByNumber: return RunByNumber();
    case Operation::kClose:
    case Operation::kNone: return;
  }
}

void Launcher::Recount() {
  PuzzleListing listing = ListPuzzles(services_.baseDirectory());
  installed_ = std::move(listing.numbers);
  const std::string count = std::to_string(listing.count);
  displays_.SetLastRunText(count);
  puzzleCountText_ = count;
  displays_.SetCountPanelText(count + " REBUS PRESENTI");
}

void Launcher::RandomRun() {
  Recount();
  const int count = StrToInt(displays_.LastRunText());
  const std::filesystem::path base = services_.baseDirectory();
  const int number = DrawPuzzleNumber(installed_, count, services_.clock());
  // Shown before staging, so a failed staging still says what was drawn.
  displays_.SetLastRunText(std::to_string(number));
  // An empty folder does not stop here: the draw then gives 1, and the run goes on to stage number
  // 1.
  if (number < 1 || number > 9999) return;  // names no puzzle file
  StagePuzzle(base, PuzzleFile(base, number));
  services_.launchPlayer(PlayerExecutable(base), displays_.Owner());
}

void Launcher::RunByNumber() {
  Recount();
  // This compares with how many puzzles there are, not which: with 1, 2 and 9 installed, 0009
  // exceeds 3 and becomes 0001, while 0003 goes on to staging.
  if (StrToInt(ComposedNumber()) > StrToInt(puzzleCountText_)) {
    static constexpr int kFallback[4] = {0, 0, 0, 1};
    for (int i = 0; i < 4; ++i) displays_.SetSelector(i, kFallback[i]);
  }
  const std::filesystem::path base = services_.baseDirectory();
  // Composed afresh, because the fallback above may have changed the selectors.
  const std::string selected = ComposedNumber();
  const bool selectsPuzzle = selected != "0000";
  if (selectsPuzzle) StagePuzzle(base, PuzzleFile(base, StrToInt(selected)));
  // Written only after staging: a failed staging leaves the count on show.
  displays_.SetLastRunText(selected);
  if (selectsPuzzle) services_.launchPlayer(PlayerExecutable(base), displays_.Owner());
}

void Launcher::DigitRule() {
  // Needs an earlier Recount: while the count text is empty, StrToInt throws. With a count of
  // 2345, selectors at 2400 drop to 1400, which is within the count whatever the other three
  // digits are.
  const int count = StrToInt(puzzleCountText_);
  if (count < 1000)
    displays_.SetSelector(0, 0);
  else if (StrToInt(ComposedNumber()) > count)
    displays_.SetSelector(0, puzzleCountText_[0] - '0' - 1);
}

void Launcher::SelectorShows(int index, int value) {
  std::optional<int>& shown = shown_[index];
  const bool changed = shown.has_value() && *shown != value;
  // Stored before the rule runs, because DigitRule's own SetSelector reports back here; its
  // repeated value then compares equal and the recursion ends.
  shown = value;
  if (changed) DigitRule();
}

std::string Launcher::ComposedNumber() const {
  std::string composed;
  for (int i = 0; i < 4; ++i) composed += std::to_string(displays_.Selector(i));
  return composed;
}

}  // namespace corvella
