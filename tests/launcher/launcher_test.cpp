// The runs and the digit rule, driven through a stub window.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>

#include "errors.h"
#include "launcher.h"
#include "layout.h"
#include "support.h"

using namespace corvella;

namespace {

// A window with nothing but its displays. Like the real windows, it reports
// every value its selectors are set to, and the launcher tells a change from
// a repeat.
class StubWindow : public Displays {
 public:
  std::string lastRun, panel = "0001 REBUS PRESENTI";
  int digits[4] = {0, 0, 0, 1};
  Launcher* logic = nullptr;

  std::string LastRunText() const override { return lastRun; }
  void SetLastRunText(const std::string& text) override { lastRun = text; }
  void SetCountPanelText(const std::string& text) override { panel = text; }
  int Selector(int index) const override { return digits[index]; }
  void SetSelector(int index, int value) override {
    digits[index] = value;
    logic->SelectorShows(index, value);
  }
  platform::NativeWindow Owner() const override { return 77; }
  std::vector<int> Digits() const { return {digits[0], digits[1], digits[2], digits[3]}; }
};

// A launcher over a temporary install, with a fixed clock and recorded launches.
class Session {
 public:
  // The selectors start at `start`, reported to the launcher as a window does.
  explicit Session(const std::vector<int>& puzzles, bool withFolder = true,
                   const std::array<int, 4>& start = {0, 0, 0, 1}) {
    std::copy(start.begin(), start.end(), window.digits);
    if (withFolder) InstallPuzzles(dir.base(), puzzles);
    Services services{[this] { return dir.base(); }, [this] { return clock; },
                      [this](const fs::path& player, platform::NativeWindow owner) {
                        launches.push_back(player);
                        owners.push_back(owner);
                      }};
    logic = std::make_unique<Launcher>(window, services);
    window.logic = logic.get();
    for (int i = 0; i < 4; ++i) logic->SelectorShows(i, window.digits[i]);
    logic->Recount();
  }
  std::string Error(void (Launcher::*operation)()) {
    return ErrorOf([&] { ((*logic).*operation)(); });
  }
  std::string Staged() const { return ReadFile(WorkingFile(dir.base())); }

  TempDir dir;
  StubWindow window;
  std::unique_ptr<Launcher> logic;
  std::int64_t clock = 0;
  std::vector<fs::path> launches;
  std::vector<platform::NativeWindow> owners;
};

// A clock value whose draw among `installed` gives `wanted`.
std::int64_t ClockDrawing(const std::vector<int>& installed, int wanted) {
  for (std::int64_t ms = 0; ms < 86400000; ++ms)
    if (DrawPuzzleNumber(installed, static_cast<int>(installed.size()), ms) == wanted) return ms;
  return -1;
}

}  // namespace

TEST(Recount, WritesTheCountToBothDisplaysAndTheCountText) {
  const struct {
    std::vector<int> puzzles;
    bool folder;
    const char* count;
  } cases[] = {{Range(1, 57), true, "57"}, {{}, true, "0"}, {{}, false, "-1"}};
  for (const auto& c : cases) {
    Session s(c.puzzles, c.folder);
    EXPECT_EQ(s.window.lastRun, c.count);
    EXPECT_EQ(s.window.panel, std::string(c.count) + " REBUS PRESENTI");
    EXPECT_EQ(s.logic->PuzzleCountText(), c.count);
  }
  // Puzzles added while the launcher runs are seen at the next recount, which
  // also replaces a run's number on the display.
  Session s(Range(1, 3));
  s.window.lastRun = "0002";
  InstallPuzzles(s.dir.base(), {4});
  s.logic->Recount();
  EXPECT_EQ(s.window.lastRun, "4");
  EXPECT_EQ(s.window.panel, "4 REBUS PRESENTI");
}

TEST(RandomRun, DrawsEveryInstalledNumberEvenlyAndNoOther) {
  const std::vector<int> installed = Range(1, 57);
  const int perNumber = 400;
  std::map<int, int> seen;
  for (std::int64_t ms = 0; ms < 57 * perNumber; ++ms) ++seen[DrawPuzzleNumber(installed, 57, ms * 1009)];
  ASSERT_EQ(seen.size(), 57u);
  EXPECT_EQ(seen.begin()->first, 1);
  EXPECT_EQ(seen.rbegin()->first, 57);
  double chiSquare = 0;
  for (auto [number, times] : seen) chiSquare += std::pow(times - perNumber, 2) / perNumber;
  EXPECT_LT(chiSquare, 97.0);  // 56 degrees of freedom, p = 0.001

  // With gaps in the numbering only installed numbers come up.
  const std::vector<int> gappy = {3, 7, 20};
  std::map<int, int> drawn;
  for (std::int64_t ms = 0; ms < 300; ++ms) ++drawn[DrawPuzzleNumber(gappy, 3, ms)];
  EXPECT_EQ(drawn.size(), 3u);
  EXPECT_EQ(drawn.begin()->first, 3);
  EXPECT_EQ(drawn.rbegin()->first, 20);
}

TEST(RandomRun, ShowsTheNumberStagesItsFileAndStartsThePlayer) {
  Session s(Range(1, 57));
  s.clock = ClockDrawing(Range(1, 57), 12);
  s.logic->RandomRun();
  EXPECT_EQ(s.window.lastRun, "12");
  EXPECT_EQ(s.window.panel, "57 REBUS PRESENTI");
  EXPECT_EQ(s.Staged(), PuzzleContent(12));
  ASSERT_EQ(s.launches.size(), 1u);
  EXPECT_EQ(s.launches[0], PlayerExecutable(s.dir.base()));
  EXPECT_EQ(s.owners[0], 77u);

  Session one({1});
  for (std::int64_t ms : {0, 1, 999, 43200000, 86399999}) {
    one.clock = ms;
    one.logic->RandomRun();
    EXPECT_EQ(one.window.lastRun, "1");
  }
  EXPECT_EQ(one.launches.size(), 5u);
}

TEST(RandomRun, StagesTheFourDigitFileOfEveryNumberWidth) {
  for (int number : {9, 10, 99, 100, 999, 1000, 9999}) {
    Session s({number});
    s.logic->RandomRun();
    EXPECT_EQ(s.window.lastRun, std::to_string(number));
    EXPECT_EQ(s.Staged(), PuzzleContent(number)) << number;
    EXPECT_EQ(s.launches.size(), 1u);
  }
}

TEST(RandomRun, AFailedStagingKeepsTheDrawnNumberAndStartsNothing) {
  Session blocked(Range(1, 57));
  fs::create_directory(WorkingFile(blocked.dir.base()));
  blocked.clock = ClockDrawing(Range(1, 57), 30);
  EXPECT_EQ(blocked.Error(&Launcher::RandomRun),
            "Cannot create file " + WorkingFile(blocked.dir.base()).string());
  EXPECT_EQ(blocked.window.lastRun, "30");
  EXPECT_EQ(blocked.window.panel, "57 REBUS PRESENTI");
  EXPECT_TRUE(blocked.launches.empty());

  for (bool folder : {true, false}) {  // no puzzle installed: count 0, or -1
    Session empty({}, folder);
    EXPECT_EQ(empty.Error(&Launcher::RandomRun),
              "Cannot open file " + PuzzleFile(empty.dir.base(), 1).string());
    EXPECT_EQ(empty.window.lastRun, "1");
    EXPECT_TRUE(empty.launches.empty());
  }
}

TEST(RunByNumber, StagesTheSelectedPuzzleOrFallsBackToTheFirst) {
  const struct {
    std::vector<int> digits;
    std::vector<int> after;
    const char* shown;
    int staged;
  } cases[] = {
      {{0, 0, 4, 2}, {0, 0, 4, 2}, "0042", 42},
      {{0, 0, 9, 9}, {0, 0, 0, 1}, "0001", 1},
      {{0, 0, 5, 7}, {0, 0, 5, 7}, "0057", 57},
      {{0, 0, 5, 8}, {0, 0, 0, 1}, "0001", 1},
      {{0, 0, 0, 1}, {0, 0, 0, 1}, "0001", 1},
  };
  for (const auto& c : cases) {
    Session s(Range(1, 57));
    std::copy(c.digits.begin(), c.digits.end(), s.window.digits);
    s.logic->RunByNumber();
    EXPECT_EQ(s.window.Digits(), c.after) << c.shown;
    EXPECT_EQ(s.window.lastRun, c.shown);
    EXPECT_EQ(s.Staged(), PuzzleContent(c.staged));
    EXPECT_EQ(s.launches.size(), 1u);
  }
}

TEST(RunByNumber, ZeroSelectsNothingAndMissingPuzzlesAreReported) {
  Session none({});
  std::fill(std::begin(none.window.digits), std::end(none.window.digits), 0);
  none.logic->RunByNumber();
  EXPECT_EQ(none.window.lastRun, "0000");
  EXPECT_FALSE(fs::exists(WorkingFile(none.dir.base())));
  EXPECT_TRUE(none.launches.empty());

  // 57 counted, but number 57 is not among them.
  std::vector<int> gap = Range(1, 56);
  gap.push_back(58);
  Session s(gap);
  s.window.digits[2] = 5;
  s.window.digits[3] = 7;
  EXPECT_EQ(s.Error(&Launcher::RunByNumber), "Cannot open file " + PuzzleFile(s.dir.base(), 57).string());
  EXPECT_EQ(s.window.lastRun, "57");
  EXPECT_TRUE(s.launches.empty());

  Session missing({}, false);
  missing.window.digits[2] = 4;
  EXPECT_EQ(missing.Error(&Launcher::RunByNumber),
            "Cannot open file " + PuzzleFile(missing.dir.base(), 1).string());
  EXPECT_EQ(missing.window.Digits(), (std::vector<int>{0, 0, 0, 1}));
  EXPECT_EQ(missing.window.lastRun, "-1");
}

TEST(RunByNumber, APlayerThatCannotStartIsReportedAfterStaging) {
  Session s(Range(1, 3));
  Services real = Services::System();
  real.baseDirectory = [&] { return s.dir.base(); };
  Launcher logic(s.window, real);  // the real detached start, with no player installed
  s.window.logic = &logic;
  try {
    logic.RunByNumber();
    ADD_FAILURE() << "a missing player was started";
  } catch (const LauncherError& error) {
    EXPECT_EQ(std::string(error.what()), "Cannot start program " + PlayerExecutable(s.dir.base()).string());
  }
  EXPECT_EQ(s.Staged(), PuzzleContent(1));
  EXPECT_EQ(s.window.lastRun, "0001");
}

TEST(DigitRule, KeepsTheThousandsWithinTheCount) {
  const struct {
    int count;
    std::vector<int> set;  // set in order, thousands first
    std::vector<int> after;
  } cases[] = {
      {2345, {2, 4, 0, 0}, {1, 4, 0, 0}},
      {2345, {2, 3, 0, 0}, {2, 3, 0, 0}},
      {2345, {2, 3, 4, 5}, {2, 3, 4, 5}},
      {2345, {2, 3, 4, 6}, {1, 3, 4, 6}},
      {1500, {1, 6, 0, 0}, {0, 6, 0, 0}},
      {1500, {1, 5, 0, 0}, {1, 5, 0, 0}},
      {1500, {1, 4, 9, 9}, {1, 4, 9, 9}},
      {1500, {1, 5, 0, 1}, {0, 5, 0, 1}},
      {1000, {1, 0, 0, 1}, {0, 0, 0, 1}},
      {9999, {9, 9, 9, 9}, {9, 9, 9, 9}},
  };
  std::map<int, std::unique_ptr<Session>> sessions;
  for (const auto& c : cases) {
    if (c.count > LargestQuickFolder()) continue;  // tried natively only
    auto& s = sessions[c.count];
    if (!s) s = std::make_unique<Session>(Range(1, c.count));
    for (int i = 0; i < 4; ++i) s->window.SetSelector(i, 0);
    for (int i = 0; i < 4; ++i) s->window.SetSelector(i, c.set[i]);
    EXPECT_EQ(s->window.Digits(), c.after) << c.count;
  }
}

TEST(DigitRule, BelowAThousandTheThousandsStayAtZero) {
  Session s(Range(1, 57));
  for (int index = 0; index < 4; ++index)
    for (int value = 0; value <= 9; ++value) {
      s.window.SetSelector(index, value);
      EXPECT_EQ(s.window.digits[0], 0) << "selector " << index << " set to " << value;
    }
}

TEST(DigitRule, RunsOnARealChangeOfASelectorOnly) {
  // Below a thousand puzzles a run of the rule takes the thousands to 0, so
  // the digits tell whether it ran.
  const struct {
    const char* what;
    std::vector<std::pair<int, int>> settings;  // selector, value, in order
    std::vector<int> after;
  } cases[] = {
      {"the starting values", {}, {2, 3, 0, 0}},
      {"each selector set to the value it shows", {{0, 2}, {1, 3}, {2, 0}, {3, 0}}, {2, 3, 0, 0}},
      {"a change of the units", {{3, 1}}, {0, 3, 0, 1}},
      {"a change of the hundreds", {{1, 4}}, {0, 4, 0, 0}},
      {"a value another selector shows", {{2, 3}}, {0, 3, 3, 0}},
      // The rule's own setting of the thousands was a change too: 2 again is one.
      {"a value a selector had before", {{2, 1}, {2, 0}, {0, 2}}, {0, 3, 0, 0}},
  };
  for (const auto& c : cases) {
    Session s(Range(1, 57), true, {2, 3, 0, 0});
    for (auto [index, value] : c.settings) s.window.SetSelector(index, value);
    EXPECT_EQ(s.window.Digits(), c.after) << c.what;
  }
}

// Which control runs what, by the design's names; Enter on the focused
// control; and a selector's text as its value. Each window only asks these.
TEST(Controls, EachButtonRunsItsOperationEnterPressesTheFocusedOneAnEmptySelectorIsZero) {
  const struct {
    const char* control;
    Operation pressed;
  } controls[] = {
      {"Button1", Operation::kRandomRun}, {"Button2", Operation::kRecount}, {"Button3", Operation::kClose},
      {"Button4", Operation::kRunByNumber}, {"SpinEdit1", Operation::kNone}, {"SpinEdit4", Operation::kNone},
      {"Panel1", Operation::kNone},       {"Label1", Operation::kNone},    {"", Operation::kNone},
      {"button1", Operation::kNone},
  };
  for (const auto& c : controls) {
    EXPECT_EQ(OperationOf(c.control), c.pressed) << c.control;
    // Enter presses the focused control as Space does, and nothing else.
    EXPECT_EQ(OperationOnEnter(c.control), c.pressed) << c.control;
  }
  const struct {
    const char* text;
    int value;
  } selectors[] = {{"", 0}, {"0", 0}, {"7", 7}, {"9", 9}, {" ", 0}, {"x", 0}};
  for (const auto& c : selectors) EXPECT_EQ(SelectorReading(c.text), c.value) << "\"" << c.text << "\"";
}

// An operation reaches the launcher as its own call does.
TEST(Controls, RunningAnOperationIsItsCall) {
  Session session({1, 2, 3});
  session.window.digits[3] = 2;
  session.logic->SelectorShows(3, 2);
  session.window.lastRun = "";
  session.logic->Run(Operation::kRecount);
  EXPECT_EQ(session.window.lastRun, "3");
  session.logic->Run(Operation::kRunByNumber);
  ASSERT_EQ(session.launches.size(), 1u);
  EXPECT_EQ(session.window.lastRun, "0002");
  session.logic->Run(Operation::kRandomRun);
  EXPECT_EQ(session.launches.size(), 2u);
  // Closing is the window's; nothing runs here.
  session.logic->Run(Operation::kClose);
  session.logic->Run(Operation::kNone);
  EXPECT_EQ(session.launches.size(), 2u);
}
