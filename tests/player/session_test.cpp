// The play session through a stand-in window: what each sequence of keys,
// typing and clicks leaves on show, and the test hook's lines it writes. The
// same on both systems (run natively, with the sanitizers and under Wine).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "messages.h"
#include "session.h"
#include "sha256.h"

namespace corvella::player {
namespace {

namespace fs = std::filesystem;

// A window that keeps what it is told, and types into its field as a real
// one does: over the selection, only where the keyboard is.
class StandIn : public SessionDisplays {
 public:
  void ShowPicture(Controls controls) override {
    shows = controls == Controls::kNone       ? "picture"
            : controls == Controls::kSolution ? "picture, solution control"
                                              : "picture, answer row";
    answerRow = controls == Controls::kSolving;
  }
  void ShowMessage(const std::string& text) override { shows = "message " + text; }
  void ShowSolution(bool shown, const std::string& caption) override {
    band = shown;
    label = caption;
  }
  void Say(const std::string& text) override { said = text; }
  std::string AnswerText() const override { return field; }
  void FocusAnswer() override {
    EXPECT_TRUE(answerRow) << "the keyboard sent to a field that is not there";
    focus = Focus::kAnswer;
  }
  void SelectAnswer() override { selected = true; }
  void LeaveAnswer() override { focus = Focus::kWindow; }
  void Close() override { closed = true; }

  void Type(char c) {
    if (focus != Focus::kAnswer) return;
    if (selected) field.clear();
    selected = false;
    field += c;
  }
  // A click takes the keyboard to the control clicked.
  void Click() { focus = Focus::kWindow; }

  std::string Seen() const {
    std::string out = shows;
    if (band) out += " | band";
    if (!said.empty()) out += " | says " + said;
    if (!field.empty() || focus == Focus::kAnswer)
      out += " | field \"" + field + "\"" + (selected ? " selected" : "") + (focus == Focus::kAnswer ? " focused" : "");
    if (closed) out += " | closed";
    return out;
  }

  std::string shows = "loading";
  bool answerRow = false;
  bool band = false;
  std::string label;
  std::string said;
  std::string field;
  bool selected = false;
  Focus focus = Focus::kWindow;
  bool closed = false;
};

KeyPress Letter(char c) {
  switch (c) {
    case 'a': case 'A': return {Key::kA};
    case 'h': case 'H': return {Key::kH};
    case 's': case 'S': return {Key::kS};
    default: return {Key::kOther};
  }
}

// Plays `script`, words separated by blanks: a key ("Enter", "Esc", "S",
// "Ctrl+A", ...), a click ("[check]", "[hint]", "[solution]"), or anything
// else, typed a letter at a time.
void Play(Session& session, StandIn& window, const std::string& script) {
  std::istringstream words(script);
  for (std::string word; words >> word;) {
    KeyPress press;
    if (word == "[check]") {
      window.Click();
      session.CheckAnswer();
      continue;
    }
    if (word == "[hint]") {
      window.Click();
      session.GiveHint();
      continue;
    }
    if (word == "[solution]") {
      window.Click();
      session.ToggleSolution();
      continue;
    }
    if (word.rfind("Ctrl+", 0) == 0 || word.rfind("Alt+", 0) == 0) {
      press = Letter(word.back());
      press.control = word[0] == 'C';
      press.alt = word[0] == 'A';
    } else if (word == "Enter") {
      press.key = Key::kEnter;
    } else if (word == "Esc") {
      press.key = Key::kEscape;
    } else if (word == "S" || word == "H") {
      press = Letter(word[0]);
    } else {
      for (char c : word)
        if (!session.Press(Letter(c), window.focus)) window.Type(c);
      continue;
    }
    session.Press(press, window.focus);
  }
}

std::string ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

constexpr char kRiddle[] = "NAVE + TTA = NAVETTA";
constexpr char kShort[] = "[ALI] = ALI";
constexpr char kTaught[] = "lama, D re = LAMADRE";
constexpr char kEmpty[] = "message Il file del rebus è vuoto.";

TEST(PlaySession, KeysTypingAndClicksShowWhatTheyShould) {
  const std::string row = "picture, answer row";
  const std::string wrong7 = " | says Non è la risposta giusta: riprova. La soluzione ha 7 lettere.";
  const struct {
    const char* loaded;  // a picture's description, "message TEXT" or "loading"
    const char* script;
    std::string seen;
    const char* reported;  // the test hook's lines after those of the loading
  } cases[] = {
      {kRiddle, "", row, ""},
      {kRiddle, "S", row + " | band", "solution shown\n"},
      {kRiddle, "S S", row, "solution shown\nsolution hidden\n"},
      {kRiddle, "[solution] [solution] [solution]", row + " | band",
       "solution shown\nsolution hidden\nsolution shown\n"},
      {kRiddle, "Ctrl+S Alt+S Ctrl+H Alt+H", row, ""},
      {kRiddle, "Enter", row + " | field \"\" focused", ""},
      {kRiddle, "Enter Enter", row + " | field \"\" focused", ""},  // nothing typed: nothing checked
      {kRiddle, "Enter nave Enter", row + wrong7 + " | field \"nave\" selected focused", "guess wrong\n"},
      // A wrong answer is replaced by the next one typed, also after a click.
      {kRiddle, "Enter moka Enter xy", row + wrong7 + " | field \"xy\" focused", "guess wrong\n"},
      {kRiddle, "Enter moka Esc [check] xy", row + wrong7 + " | field \"xy\" focused", "guess wrong\n"},
      {kRiddle, "Enter navette Enter",
       row + " | says Non è la risposta giusta: riprova. | field \"navette\" selected focused", "guess wrong\n"},
      {kRiddle, "Enter moka Ctrl+A navetta Enter", row + " | band | says Esatto! | field \"navetta\" focused",
       "guess right\nsolution shown\n"},
      {kRiddle, "S Enter navetta Enter", row + " | band | says Esatto! | field \"navetta\" focused",
       "solution shown\nguess right\n"},
      // S and H are letters in the field; Esc leaves it, keeping its text.
      {kRiddle, "Enter shsh Esc", row + " | field \"shsh\"", ""},
      {kRiddle, "Enter sh Esc H", row + " | says Prima lettura: NAVE + TTA | field \"sh\"",
       "hint reading NAVE + TTA\n"},
      {kRiddle, "H [hint] H", row + " | says N A _ _ _ _ _",
       "hint reading NAVE + TTA\nhint letters 1\nhint letters 2\n"},
      {kRiddle, "Enter Esc Esc", row + " | closed", ""},
      {kRiddle, "Esc", row + " | closed", ""},
      // The last letter given gives the whole solution away, once.
      {kShort, "H H H", row + " | says A L _", "hint reading [ALI]\nhint letters 1\nhint letters 2\n"},
      {kShort, "H H H H", row + " | band | says A L I",
       "hint reading [ALI]\nhint letters 1\nhint letters 2\nhint letters 3\nsolution shown\n"},
      {kShort, "H H H H H S", row + " | says A L I",
       "hint reading [ALI]\nhint letters 1\nhint letters 2\nhint letters 3\nsolution shown\nhint letters 3\n"
       "solution hidden\n"},
      // Help as a rebus is taught: the things drawn, named in reading order,
      // then the first reading, then the letters, the last giving the solution.
      {kTaught, "H", row + " | says Le figure: lama, re", "hint things lama, re\n"},
      {kTaught, "H [hint]", row + " | says Prima lettura: lama, D re",
       "hint things lama, re\nhint reading lama, D re\n"},
      {kTaught, "H H H", row + " | says L _ _ _ _ _ _", "hint things lama, re\nhint reading lama, D re\nhint letters 1\n"},
      {kTaught, "H H H H H H H H H", row + " | band | says L A M A D R E",
       "hint things lama, re\nhint reading lama, D re\nhint letters 1\nhint letters 2\nhint letters 3\n"
       "hint letters 4\nhint letters 5\nhint letters 6\nhint letters 7\nsolution shown\n"},
      // Keys of several words stay one thing; graphemes and commas part them.
      {"GI oca, RE coni, D elfi NI = GIOCARE CON I DELFINI", "H", row + " | says Le figure: oca, coni, elfi",
       "hint things oca, coni, elfi\n"},
      {"due re, L ago = DUE RELAGO", "H", row + " | says Le figure: due re, ago", "hint things due re, ago\n"},
      // No first reading: the letters at once.
      {"= ALI", "H", row + " | says A _ _", "hint letters 1\n"},
      // A hint step leaves a typed answer alone, and a right answer after it stands.
      {kTaught, "H H Enter lamadre Enter", row + " | band | says Esatto! | field \"lamadre\" focused",
       "hint things lama, re\nhint reading lama, D re\nguess right\nsolution shown\n"},
      // A solution without "READING = SOLUTION": only its reveal.
      {"NAVETTA", "Enter H [hint] [check] x", "picture, solution control", ""},
      {"NAVE + TTA =", "S", "picture, solution control | band", "solution shown\n"},
      {"", "S H Enter [solution] [hint] [check]", "picture", ""},
      {kEmpty, "S H Enter [solution]", kEmpty, ""},
      {kEmpty, "Esc", std::string(kEmpty) + " | closed", ""},
      {"loading", "S H Enter [solution] [hint]", "loading", ""},
      {"loading", "Esc", "loading | closed", ""},
  };
  const fs::path file =
      fs::temp_directory_path() / ("corvella-session-" + std::to_string(std::random_device{}()) + ".txt");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.loaded) + ": " + c.script);
    fs::remove(file);
    StandIn window;
    Session session(window, StateReport(file));
    const std::string loaded = c.loaded;
    if (loaded.rfind("message ", 0) == 0)
      session.ShowMessage(loaded.substr(8));
    else if (loaded != "loading")
      session.ShowPicture(80, 40, loaded);
    const std::size_t before = ReadFile(file).size();
    Play(session, window, c.script);
    EXPECT_EQ(window.Seen(), c.seen);
    EXPECT_EQ(ReadFile(file).substr(before), c.reported);
    EXPECT_EQ(session.SolutionShown(), window.band);
    if (!window.label.empty()) {
      EXPECT_EQ(window.label, window.band ? kHideSolution : kShowSolution);
    }
  }
  fs::remove(file);
}

// The record of solved puzzles through the session: a riddle answered right
// is kept with its help steps and whether the solution was seen, and says so
// the next time it is opened; the count of puzzles solved comes with it.
TEST(PlaySession, RemembersWhatWasSolved) {
  const fs::path folder =
      fs::temp_directory_path() / ("corvella-record-" + std::to_string(std::random_device{}()));
  const fs::path file = folder / "state.txt";
  const struct {
    const char* puzzle;  // its description, and its file's content too
    const char* script;  // played on first opening it
    const char* then;    // what it says when opened next
    const char* reported;
  } cases[] = {
      {kTaught, "Enter lamadre Enter", "Già risolto il 15 dicembre 2026. Rebus risolti finora: 1.",
       "solved-before 2026-12-15\n"},
      {kTaught, "H H Enter lamadre Enter", "Già risolto il 15 dicembre 2026 con 2 aiuti. Rebus risolti finora: 1.",
       "solved-before 2026-12-15\n"},
      {kTaught, "S S Enter lamadre Enter",
       "Già risolto il 15 dicembre 2026 dopo aver visto la soluzione. Rebus risolti finora: 1.",
       "solved-before 2026-12-15\n"},
      // All the help given shows the solution, and says so.
      {kShort, "H H H H Enter ali Enter",
       "Già risolto il 15 dicembre 2026 dopo aver visto la soluzione. Rebus risolti finora: 1.",
       "solved-before 2026-12-15\n"},
      // Not solved: nothing kept, nothing said.
      {kTaught, "H Enter lama Enter", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.puzzle) + ": " + c.script);
    fs::remove_all(folder);
    const auto today = [] { return std::string("2026-12-15"); };
    {
      StandIn window;
      SolvedRecord record(folder, today);
      Session session(window, StateReport(file));
      session.KeepRecord(&record, [&] { return PuzzleKey(c.puzzle); });
      session.ShowPicture(80, 40, c.puzzle);
      EXPECT_EQ(session.Said(), "");
      Play(session, window, c.script);
      if (*c.reported) {
        EXPECT_EQ(window.said, "Esatto! Rebus risolti finora: 1.");
      }
    }
    StandIn window;
    SolvedRecord record(folder, today);
    Session session(window, StateReport(file));
    std::string puzzle = c.puzzle;
    session.KeepRecord(&record, [&] { return PuzzleKey(puzzle); });
    const std::size_t before = ReadFile(file).size();
    session.ShowPicture(80, 40, c.puzzle);
    EXPECT_EQ(window.said, c.then);
    EXPECT_EQ(session.Said(), c.then);
    const std::string reported = ReadFile(file).substr(before);
    EXPECT_EQ(reported.substr(reported.find('\n', reported.find("solution-text")) + 1), c.reported);
    // Another puzzle, not solved, shows how many are.
    puzzle = kRiddle;
    window.said.clear();
    session.ShowPicture(80, 40, kRiddle);
    EXPECT_EQ(window.said, *c.reported ? "Rebus risolti finora: 1." : "");
  }
  // A damaged record is set aside in one line, and the puzzle plays on.
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::ofstream(folder / kRecordFile) << "not a record\n";
  StandIn window;
  SolvedRecord record(folder, [] { return std::string("2026-12-15"); });
  Session session(window, StateReport(file));
  session.KeepRecord(&record, [] { return PuzzleKey(kTaught); });
  session.ShowPicture(80, 40, kTaught);
  EXPECT_EQ(window.said,
            "Il registro dei rebus risolti era danneggiato: è stato messo da parte come "
            "solved-set-aside-2026-12-15.log e ne comincia uno nuovo.");
  EXPECT_EQ(window.shows, "picture, answer row");
  EXPECT_NE(ReadFile(file).find("\nrecord set-aside solved-set-aside-2026-12-15.log\n"), std::string::npos);
  Play(session, window, "Enter lamadre Enter");
  EXPECT_EQ(window.said, "Esatto! Rebus risolti finora: 1.");
  fs::remove_all(folder);
}

// What the loading wrote, line for line as both players always have.
TEST(PlaySession, ReportsWhatItShows) {
  const fs::path file =
      fs::temp_directory_path() / ("corvella-session-" + std::to_string(std::random_device{}()) + ".txt");
  fs::remove(file);
  StandIn window;
  Session session(window, StateReport(file));
  EXPECT_EQ(session.State(), Session::Shows::kLoading);
  session.ShowPicture(80, 40, "NAVE + TTA =\nNAVETTA");
  EXPECT_EQ(session.State(), Session::Shows::kPicture);
  EXPECT_EQ(session.SolutionLabel(), kShowSolution);
  // A second outcome (a window shown again) starts afresh.
  session.ToggleSolution();
  session.ShowMessage("Il file del rebus è vuoto.");
  EXPECT_FALSE(session.SolutionShown());
  EXPECT_EQ(session.ControlsShown(), Controls::kNone);
  EXPECT_EQ(ReadFile(file),
            "loading\npicture 80x40 solution\nsolution-text NAVE + TTA = NAVETTA\nsolution shown\n"
            "message Il file del rebus è vuoto.\n");
  fs::remove(file);
}

}  // namespace
}  // namespace corvella::player
