// The view both player windows draw: a table of window sizes and states in
// which nothing covers anything else and no text is clipped, and the texts,
// captions and order the windows are given.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "messages.h"
#include "session.h"
#include "utf8.h"
#include "view.h"

namespace corvella::player {
namespace {

// Text about as wide as Liberation Sans sets it: 0.55 em a code point, a
// little more in bold.
class RoughMeasure : public TextMeasure {
 public:
  int Width(std::string_view text, int size, bool bold) const override {
    std::u32string points;
    DecodeUtf8(text, points);
    return int(points.size()) * size * (bold ? 60 : 55) / 100;
  }
};

class Blank : public SessionDisplays {
 public:
  void ShowPicture(Controls) override {}
  void ShowMessage(const std::string&) override {}
  void ShowSolution(bool, const std::string&) override {}
  void Say(const std::string&) override {}
  std::string AnswerText() const override { return answer; }
  void FocusAnswer() override {}
  void SelectAnswer() override {}
  void LeaveAnswer() override {}
  void Close() override {}
  std::string answer;
};

const char kPhrase[] = "LA + MA, D RE, TE, NERA = LA MADRE TENERA";
// As long as a solution may be: 500 characters.
std::string LongSolution() {
  std::string text;
  while (text.size() < 490) text += "PAROLA LUNGA ";
  return text.substr(0, 490) + " = FINE";
}
// A riddle whose hints run over several lines.
const char kLongRiddle[] =
    "LA + MA, D RE, TE, NERA = LA MADRE TENERA PORTA IL PANE CALDO ALLA NONNA CHE ABITA IN FONDO AL BOSCO "
    "OLTRE IL PONTE DI LEGNO VICINO AL MULINO VECCHIO";

struct State {
  const char* name;
  const char* description;  // empty: a picture without a solution
  const char* script;       // what the player did: S shows the solution, W a wrong answer, H a hint
};

const State kStates[] = {
    {"no solution", "", ""},
    {"solution control", "NAVETTA", ""},
    {"solution shown", "NAVETTA", "S"},
    {"answer row", kPhrase, ""},
    {"wrong answer", kPhrase, "W"},
    {"hint and solution", kPhrase, "HS"},
    {"wrong answer, solution shown", kPhrase, "WS"},
    {"a hint over lines, solution shown", kLongRiddle, "HS"},
    {"long solution shown", "", "XS"},
};

struct Size {
  int width, height, dpi;
};
const Size kSizes[] = {{800, 600, 96},   {1024, 768, 96},  {1280, 800, 96},  {1366, 768, 96},
                       {1920, 1080, 96}, {2560, 1440, 96}, {900, 1400, 96},  {1280, 800, 144},
                       {2560, 1440, 192}};
const std::pair<std::uint32_t, std::uint32_t> kPictures[] = {{1600, 1200}, {1920, 600}, {400, 1200}};

// A session in `state`, with its picture.
struct Played {
  Blank window;
  Session session{window, StateReport()};
  Played(const State& state, std::uint32_t width, std::uint32_t height) {
    const std::string script = state.script;
    const bool long_solution = script.find('X') != std::string::npos;
    session.ShowPicture(width, height, long_solution ? LongSolution() : state.description);
    for (char step : script) {
      if (step == 'W') {
        window.answer = "nave";
        session.CheckAnswer();
      }
      if (step == 'H') session.GiveHint();
      if (step == 'S') session.ToggleSolution();
    }
  }
};

// Every line of a band fits across it, and all its lines fit down it.
void ExpectUnclipped(const TextBlock& block, const RoughMeasure& measure, const std::string& where) {
  ASSERT_FALSE(block.lines.empty()) << where;
  EXPECT_LE(int(block.lines.size()) * block.line_height, block.box.height) << where;
  for (std::size_t i = 0; i < block.lines.size(); ++i) {
    EXPECT_LE(measure.Width(block.lines[i], block.pixel_size, block.bold), block.box.width) << where;
    EXPECT_TRUE(block.box.Contains(block.Line(i))) << where;
  }
}

// Nothing of `text` is lost in `lines` but the spaces they break at: each
// line is the next stretch of it.
void ExpectWhole(const std::vector<std::string>& lines, const std::string& text, const std::string& where) {
  std::size_t at = 0;
  for (const std::string& line : lines) {
    while (at < text.size() && text[at] == ' ') ++at;
    EXPECT_EQ(text.compare(at, line.size(), line), 0) << where << ": \"" << line << "\" is not next in \"" << text << "\"";
    at += line.size();
  }
  EXPECT_EQ(text.find_first_not_of(' ', at), std::string::npos) << where << ": the end of \"" << text << "\" is lost";
}

TEST(PlayerView, NothingCoversAnythingElseAtAnySizeInAnyState) {
  const RoughMeasure measure;
  for (const Size& size : kSizes)
    for (const auto& [picture_width, picture_height] : kPictures)
      for (const State& state : kStates) {
        const std::string where = std::to_string(size.width) + "x" + std::to_string(size.height) + " at " +
                                  std::to_string(size.dpi) + " dpi, picture " + std::to_string(picture_width) + "x" +
                                  std::to_string(picture_height) + ", " + state.name;
        Played played(state, picture_width, picture_height);
        const Frame frame{size.width, size.height, size.dpi};
        const View view = LayOut(played.session, frame, false, measure);
        const Box window{0, 0, size.width, size.height};

        std::vector<std::pair<std::string, Box>> parts{{"picture", view.picture}};
        if (view.solution_band) parts.emplace_back("solution band", view.solution.box);
        if (view.verdict_band) parts.emplace_back("verdict band", view.verdict.box);
        for (const Control& control : view.controls) parts.emplace_back(control.caption, control.box);

        EXPECT_TRUE(view.painted) << where;
        EXPECT_FALSE(view.picture.Empty()) << where;
        EXPECT_EQ(view.solution_band, std::string(state.script).find('S') != std::string::npos) << where;
        for (std::size_t i = 0; i < parts.size(); ++i) {
          EXPECT_TRUE(window.Contains(parts[i].second)) << where << ": " << parts[i].first << " leaves the window";
          for (std::size_t j = i + 1; j < parts.size(); ++j)
            EXPECT_FALSE(parts[i].second.Overlaps(parts[j].second))
                << where << ": " << parts[i].first << " covers " << parts[j].first;
        }
        // The aspect kept, to the pixel.
        const long long across = (long long)view.picture.width * picture_height;
        const long long down = (long long)view.picture.height * picture_width;
        EXPECT_LE(std::llabs(across - down), (long long)std::max(picture_width, picture_height)) << where;
        // Without controls the picture fills the window one way.
        if (view.controls.empty())
          EXPECT_TRUE(view.picture.width == size.width || view.picture.height == size.height) << where;
        else
          // The picture keeps a good part of the window even with both bands up.
          EXPECT_GE(view.picture.Empty() ? 0 : std::max(view.picture.height * 3 - size.height,
                                                        view.picture.width * 3 - size.width), 0)
              << where;
        if (view.solution_band) {
          ExpectUnclipped(view.solution, measure, where + ", solution band");
          ExpectWhole(view.solution.lines, played.session.Solution(), where);
        }
        if (view.verdict_band) {
          ExpectUnclipped(view.verdict, measure, where + ", verdict band");
          ExpectWhole(view.verdict.lines, played.session.Said(), where);
        }
      }
}

TEST(PlayerView, TheRowHasItsControlsInTabOrderAndStaysPutAsTheSolutionComesAndGoes) {
  const RoughMeasure measure;
  const Frame frame{1280, 800};
  const struct {
    const char* description;
    std::vector<Part> parts;
    std::vector<std::string> captions;
  } cases[] = {
      {"", {}, {}},
      {"NAVETTA", {Part::kSolution}, {kShowSolution}},
      {kPhrase,
       {Part::kAnswerLabel, Part::kAnswerField, Part::kCheck, Part::kHint, Part::kSolution},
       {kAnswerField, kAnswerField, kCheck, kHint, kShowSolution}},
  };
  for (const auto& c : cases) {
    Blank window;
    Session session(window, StateReport());
    session.ShowPicture(1600, 1200, c.description);
    const View hidden = LayOut(session, frame, false, measure);
    std::vector<Part> parts;
    std::vector<std::string> captions;
    for (const Control& control : hidden.controls) {
      parts.push_back(control.part);
      captions.push_back(control.caption);
    }
    EXPECT_EQ(parts, c.parts) << c.description;
    EXPECT_EQ(captions, c.captions) << c.description;
    if (hidden.controls.empty()) continue;
    // Right-aligned, a margin from the window's corner.
    EXPECT_EQ(hidden.controls.back().box.Right(), frame.width - hidden.control_size);
    EXPECT_EQ(hidden.controls.back().box.Bottom(), frame.height - hidden.control_size);
    session.ToggleSolution();
    const View shown = LayOut(session, frame, false, measure);
    ASSERT_EQ(shown.controls.size(), hidden.controls.size());
    for (std::size_t i = 0; i < shown.controls.size(); ++i)
      EXPECT_EQ(shown.controls[i].box, hidden.controls[i].box) << shown.controls[i].caption;
    EXPECT_EQ(shown.Find(Part::kSolution)->caption, kHideSolution);
    // The band makes its room from the picture.
    EXPECT_LT(shown.picture.height, hidden.picture.height);
  }
}

// A decode child fits a picture to PictureArea: the window then places it
// at exactly that size, with or without a solution, while no band shows.
TEST(PlayerView, ThePictureAreaIsWhereTheWindowPutsAPictureWhileNoBandShows) {
  const RoughMeasure measure;
  for (const Size& size : kSizes)
    for (const char* description : {"", "NAVETTA", kPhrase}) {
      const Frame frame{size.width, size.height, size.dpi};
      const Box area = PictureArea(frame, *description != '\0');
      Blank window;
      Session session(window, StateReport());
      session.ShowPicture(std::uint32_t(area.width), std::uint32_t(area.height), description);
      EXPECT_EQ(LayOut(session, frame, false, measure).picture, area) << size.width << "x" << size.height;
      EXPECT_EQ(PictureBox(session, frame, measure), area) << size.width << "x" << size.height;
    }
}

TEST(PlayerView, TypeFollowsTheWindowAboveAFloorThatFollowsTheScreen) {
  const RoughMeasure measure;
  const struct {
    Frame frame;
    int control, solution, message;
  } cases[] = {
      {{800, 600}, 16, 42, 20},
      {{1920, 1080}, 27, 77, 36},
      {{1600, 500, 192}, 32, 40, 36},  // the floors at 200 %
  };
  for (const auto& c : cases) {
    Blank window;
    Session session(window, StateReport());
    session.ShowPicture(1600, 1200, kPhrase);
    session.ToggleSolution();
    const View picture = LayOut(session, c.frame, false, measure);
    EXPECT_EQ(picture.control_size, c.control) << c.frame.width;
    EXPECT_EQ(picture.solution.pixel_size, c.solution) << c.frame.width;
    EXPECT_TRUE(picture.solution.bold);
    session.ShowMessage("Il file del rebus è vuoto.");
    const View message = LayOut(session, c.frame, false, measure);
    EXPECT_EQ(message.centre.pixel_size, c.message) << c.frame.width;
  }
}

// Loading draws nothing of ours until the loading text is due; a message
// comes with how to close the window, in white on the ground.
TEST(PlayerView, LoadingAndAMessageAreCentredTexts) {
  const RoughMeasure measure;
  const Frame frame{800, 600};
  Blank window;
  Session session(window, StateReport());
  EXPECT_FALSE(LayOut(session, frame, false, measure).painted);
  const View loading = LayOut(session, frame, true, measure);
  EXPECT_TRUE(loading.painted);
  EXPECT_EQ(loading.centre.lines, std::vector<std::string>{kLoading});
  EXPECT_EQ(loading.centre.colour.Pixel(), kLoadingColour.Pixel());
  EXPECT_TRUE(loading.picture.Empty());
  EXPECT_TRUE(loading.controls.empty());

  const std::string path(120, 'x');
  session.ShowMessage(Text(Message::kMissingFile, "/home/" + path + "/dalvisk.lim"));
  const View message = LayOut(session, frame, false, measure);
  EXPECT_EQ(message.centre.colour.Pixel(), kMessageColour.Pixel());
  EXPECT_EQ(message.centre.lines.back(), kPressEscape);
  EXPECT_EQ(message.centre.lines[message.centre.lines.size() - 2], "") << "a blank line before it";
  for (std::size_t i = 0; i < message.centre.lines.size(); ++i) {
    EXPECT_LE(measure.Width(message.centre.lines[i], message.centre.pixel_size, false), message.centre.box.width);
    EXPECT_TRUE(Box({0, 0, 800, 600}).Contains(message.centre.Line(i)));
  }
}

TEST(Wrap, BreaksAtSpacesAndNewLinesAndInsideAWordOnlyWhenItMust) {
  // At size 12, 3 code points fit in 20 pixels, 4 in 30.
  const RoughMeasure measure;
  const struct {
    const char* text;
    int width;
    std::vector<std::string> lines;
  } cases[] = {
      {"", 100, {""}},
      {"NAVE TTA", 100, {"NAVE TTA"}},
      {"NAVE TTA", 30, {"NAVE", "TTA"}},
      {"UNA  NAVE ", 30, {"UNA", "NAVE"}},
      {"N _   _ _", 100, {"N _   _ _"}},
      {"N _   _ _", 40, {"N _", "_ _"}},
      {"NAVE\n\nTTA", 100, {"NAVE", "", "TTA"}},
      {"NAVETTA", 20, {"NAV", "ETT", "A"}},
      {"PERCHÈÈÈ", 20, {"PER", "CHÈ", "ÈÈ"}},
      {"A NAVETTA B", 20, {"A", "NAV", "ETT", "A B"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Wrap(c.text, c.width, 12, false, measure), c.lines) << c.text;
}

}  // namespace
}  // namespace corvella::player
