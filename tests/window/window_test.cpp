// The launcher window driven through its real widgets, offscreen.
#include <gtest/gtest.h>

#include <map>

#include <QAccessible>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include "Unit1.h"
#include "design.h"
#include "errors.h"
#include "file_size_limit.h"
#include "layout.h"
#include "scenarios.h"
#include "staging.h"
#include "support.h"
#include "support_posix.h"

using namespace corvella;
namespace design = corvella::design;

namespace {

// Answers every error report that opens, remembering what it said.
class ReportWatcher {
 public:
  // An open message box runs its own event loop, so the click that raised it does not return until
  // the box is answered. The timer keeps firing inside that loop and presses Ok. A watcher must
  // therefore exist before the action that may raise a report, or the test would hang there.
  ReportWatcher() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        // Everything is copied out before Ok is clicked, because the click ends the dialog.
        texts.push_back(box->text());
        formats.push_back(box->textFormat());
        titles.push_back(box->windowTitle());
        icons.push_back(box->icon());
        buttons.push_back(box->standardButtons());
        box->button(QMessageBox::Ok)->click();
      }
    });
    timer_.start(5);
  }
  // These lists grow together, one entry per report, so the same index in each describes the same
  // box.
  QStringList texts, titles;
  std::vector<Qt::TextFormat> formats;
  std::vector<QMessageBox::Icon> icons;
  std::vector<QMessageBox::StandardButtons> buttons;

 private:
  // Declared last and so destroyed first: no tick can reach the lists once they are gone.
  QTimer timer_;
};

class Window : public ::testing::Test {
 protected:
  void Open(const std::vector<int>& puzzles, bool withFolder = true) { OpenIn(dir.base(), puzzles, withFolder); }
  // The folders, puzzles and player are put in place before the form is built, since the window
  // already shows its count when it opens. A second call in one test replaces the form. The ASSERT
  // at the end leaves only this helper, not the calling test.
  void OpenIn(const fs::path& base, const std::vector<int>& puzzles, bool withFolder = true) {
    fs::create_directories(base);
    if (withFolder) InstallPuzzles(base, puzzles);
    InstallRecordingPlayer(base);
    // The base is captured by value because the form keeps the function after this call has
    // returned. The fixed 4321 makes the random draw repeatable: tests pass the same number to
    // DrawPuzzleNumber to learn which puzzle to expect.
    form = std::make_unique<TForm1>(
        Services{[base] { return base; }, [] { return std::int64_t{4321}; }, &LaunchPlayer});
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  }
  // Thousands first, units last: {0, 0, 4, 2} stands for puzzle 0042.
  std::vector<int> Digits() const {
    return {form->SpinEdit1->value(), form->SpinEdit2->value(), form->SpinEdit3->value(),
            form->SpinEdit4->value()};
  }
  // Keys go to the spin box's inner line edit, with the old text selected so that the new digit
  // replaces it. Empty text needs Backspace, as keyClicks with no characters would send nothing
  // and leave the old digit.
  static void Type(QSpinBox* selector, const QString& text) {
    QLineEdit* edit = selector->findChild<QLineEdit*>();
    edit->selectAll();
    if (text.isEmpty())
      QTest::keyClick(edit, Qt::Key_Backspace);
    else
      QTest::keyClicks(edit, text);
  }
  // Types from the thousands down, and the window reacts to each change, so the numbers passed
  // through on the way matter too. From 0001, {2, 3, 0, 0} goes through 2001 and 2301 before it
  // reaches 2300; the count must allow them all.
  void SetDigits(const std::vector<int>& digits) {
    QSpinBox* selectors[] = {form->SpinEdit1, form->SpinEdit2, form->SpinEdit3, form->SpinEdit4};
    for (int i = 0; i < 4; ++i) Type(selectors[i], QString::number(digits[i]));
  }

  // Declared before the form, so the window is destroyed while this object still exists.
  TempDir dir;
  std::unique_ptr<TForm1> form;
};

}  // namespace

// TForm1's control of each name in the design.
static std::map<std::string, QWidget*> ControlsOf(const TForm1& form) {
  // The pointers belong to the form, so a map is good only for the window it was made from.
  // Looking up a name that is not listed here with at() throws, which fails the test.
  return {{"Button1", form.Button1},   {"Button2", form.Button2},         {"Label1", form.Label1},
          {"Button3", form.Button3},   {"SpinEdit1", form.SpinEdit1},     {"SpinEdit2", form.SpinEdit2},
          {"SpinEdit3", form.SpinEdit3}, {"SpinEdit4", form.SpinEdit4},   {"Button4", form.Button4},
          {"Bevel1", form.Bevel1},     {"Panel1", form.Panel1},           {"Bevel2", form.Bevel2},
          {"StaticText1", form.StaticText1}, {"StaticText2", form.StaticText2}};
}

TEST(WindowLayout, ControlsStandWhereTheDesignPutsThem) {
  TForm1 form(Services{[] { return fs::path("/nonexistent/"); }, [] { return std::int64_t{0}; }, &LaunchPlayer});
  EXPECT_EQ(form.windowTitle(), "Corvella 1.0");
  EXPECT_EQ(form.pos(), QPoint(design::kWindow.left, design::kWindow.top));
  EXPECT_EQ(form.size(), QSize(design::kWindow.width, design::kWindow.height));
  EXPECT_EQ(form.palette().color(QPalette::Window),
            QColor(design::kColour.red, design::kColour.green, design::kColour.blue));
  EXPECT_EQ(form.font().family(), design::kWindowFont.face);
  EXPECT_EQ(form.font().pixelSize(), design::kWindowFont.pixels);

  const std::map<std::string, QWidget*> widgets = ControlsOf(form);
  // Together with the lookups by name below, equal sizes catch a control present on one side only.
  ASSERT_EQ(widgets.size(), design::kControls.size());
  // Creation order is stacking order: each control lies above those before it.
  const QObjectList& children = form.children();
  // Starting at -1 lets the first control sit at index 0. A widget that is not a direct child of
  // the form gets index -1 from indexOf, which is never greater than previous, so it fails as
  // well.
  qsizetype previous = -1;
  for (const design::Control& c : design::kControls) {
    SCOPED_TRACE(c.name);
    QWidget* widget = widgets.at(c.name);
    ASSERT_NE(widget, nullptr);
    EXPECT_GT(children.indexOf(widget), previous);
    previous = children.indexOf(widget);
    const design::Box& box = c.box;
    EXPECT_EQ(widget->geometry(), QRect(box.left, box.top, box.width, box.height));
    // Stays empty for a bevel, which is neither button, label nor selector, so its designed
    // caption has to be empty too.
    QString text;
    if (auto* button = qobject_cast<QPushButton*>(widget)) text = button->text();
    if (auto* label = qobject_cast<QLabel*>(widget)) text = label->text();
    if (auto* selector = qobject_cast<QSpinBox*>(widget)) {
      text = selector->text();
      EXPECT_EQ(selector->minimum(), 0);
      EXPECT_EQ(selector->maximum(), 9);
    }
    const struct {
      design::Kind kind;
      const char* className;
    } kinds[] = {{design::Kind::Label, "QLabel"},     {design::Kind::Bevel, "QFrame"},
                 {design::Kind::Button, "QPushButton"}, {design::Kind::Selector, "QSpinBox"},
                 {design::Kind::Panel, "QLabel"},     {design::Kind::StaticText, "QLabel"}};
    for (const auto& k : kinds)
      if (k.kind == c.kind) {
        // inherits also accepts classes derived from the named one, so a control may be a
        // specialised widget.
        EXPECT_TRUE(widget->inherits(k.className)) << widget->metaObject()->className();
      }
    EXPECT_EQ(text, QString::fromUtf8(c.caption));
    EXPECT_EQ(widget->font().family(), c.font.face);
    EXPECT_EQ(widget->font().pixelSize(), c.font.pixels);
    EXPECT_EQ(widget->font().bold(), c.font.bold);
    EXPECT_TRUE(widget->toolTip().isEmpty());
    // Every text a label or display shows fits in its designed width with the
    // font that stands in.
    if (auto* label = qobject_cast<QLabel*>(widget)) {
      // The present text is measured along with the widest texts the design lists; null entries in
      // that list are skipped.
      std::vector<QString> shown = {label->text()};
      for (const char* widest : c.widest)
        if (widest) shown.push_back(QString::fromUtf8(widest));
      for (const QString& line : shown)
        EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(line), label->width())
            << line.toStdString() << " in " << QFontInfo(label->font()).family().toStdString();
    }
  }
}

TEST(WindowLayout, CaptionNamesAuthorAndAddressWhenSet) {
  EXPECT_EQ(design::WindowCaption("", ""), "Corvella 1.0");
  EXPECT_EQ(design::WindowCaption("Mara Vento", "www.rebus.example"),
            "Corvella 1.0  -  Mara Vento - www.rebus.example");
  // One of the two values is enough to bring in the whole suffix, so the separator stays even with
  // nothing after it.
  EXPECT_EQ(design::WindowCaption("Zoë", ""), "Corvella 1.0  -  Zoë - ");
}

TEST_F(Window, OpensShowingTheCount) {
  Open(Range(1, 57));
  EXPECT_EQ(form->Button2->text(), "57");
  EXPECT_EQ(form->Panel1->text(), "57 REBUS PRESENTI");
  EXPECT_EQ(form->Logic().PuzzleCountText(), "57");
  EXPECT_EQ(Digits(), (std::vector<int>{0, 0, 0, 1}));
}

TEST_F(Window, OpensWithoutAMessageWhenThePuzzleFolderIsMissing) {
  // Created before the window opens, so a box raised during opening would be recorded and answered
  // instead of blocking the test.
  ReportWatcher reports;
  Open({}, false);
  // Time for about ten ticks of the watcher, so a message raised shortly after opening would be
  // noticed too.
  QTest::qWait(50);
  // -1 marks a missing folder; a folder that exists but holds no puzzles counts as 0.
  EXPECT_EQ(form->Button2->text(), "-1");
  EXPECT_EQ(form->Panel1->text(), "-1 REBUS PRESENTI");
  EXPECT_TRUE(reports.texts.empty());
}

TEST_F(Window, TheRandomRunButtonStartsThePlayerOnTheNumberItShows) {
  Open(Range(1, 57));
  QTest::mouseClick(form->Button1, Qt::LeftButton);
  const int shown = form->Button2->text().toInt();
  EXPECT_EQ(shown, DrawPuzzleNumber(Range(1, 57), 57, 4321));
  // The player's record may appear after the click has returned, so the test waits for it. A
  // record is the argument count followed by the content of the puzzle that was run.
  const auto starts = WaitForStarts(dir.base(), 1);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0], "arguments 0\n" + PuzzleContent(shown));
  // Pressing the last-run display puts the count back.
  QTest::mouseClick(form->Button2, Qt::LeftButton);
  EXPECT_EQ(form->Button2->text(), "57");
}

TEST_F(Window, ANumberTypedOnTheSelectorsIsRunWithTheKeyboard) {
  Open(Range(1, 57));
  Type(form->SpinEdit3, "4");
  Type(form->SpinEdit4, "2");
  EXPECT_EQ(Digits(), (std::vector<int>{0, 0, 4, 2}));
  // The number would become 5042 with only 57 puzzles. Only the thousands are reset; the 4 and the
  // 2 stay, as the run of 0042 below shows.
  Type(form->SpinEdit1, "5");  // fewer than 1000 puzzles: the thousands go back to 0
  EXPECT_EQ(form->SpinEdit1->value(), 0);
  form->Button4->setFocus();
  QTest::keyClick(form->Button4, Qt::Key_Space);
  EXPECT_EQ(form->Button2->text(), "0042");
  auto starts = WaitForStarts(dir.base(), 1);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0], "arguments 0\n" + PuzzleContent(42));

  // Arrow keys step the digit; Enter on the focused button runs.
  QTest::keyClick(form->SpinEdit4->findChild<QLineEdit*>(), Qt::Key_Up);
  EXPECT_EQ(form->SpinEdit4->value(), 3);
  Type(form->SpinEdit3, "9");  // 0093 is above the count: the run falls back to 0001
  form->Button4->setFocus();
  QTest::keyClick(form->Button4, Qt::Key_Return);
  EXPECT_EQ(Digits(), (std::vector<int>{0, 0, 0, 1}));
  EXPECT_EQ(form->Button2->text(), "0001");
  // Records add up within a folder, so the second run is awaited as a total of two.
  EXPECT_EQ(WaitForStarts(dir.base(), 2).size(), 2u);
  EXPECT_EQ(ReadFile(WorkingFile(dir.base())), PuzzleContent(1));
}

// The shared table through the real widgets: each control reaches the core.
TEST_F(Window, TheScenariosReachTheLauncherThroughTheControls) {
  using scenarios::Act;
  for (const scenarios::Scenario& scenario : scenarios::kScenarios) {
    SCOPED_TRACE(scenario.name);
    TempDir each;
    OpenIn(each.base(), Range(1, 57));
    // Made anew for each scenario, because each one opens a new window.
    const std::map<std::string, QWidget*> widgets = ControlsOf(*form);
    for (const scenarios::Step& step : scenario.steps) {
      QWidget* control = widgets.at(step.control);
      switch (step.act) {
        case Act::kPress: QTest::mouseClick(control, Qt::LeftButton); break;
        case Act::kEnter: {
          control->setFocus();
          auto* selector = qobject_cast<QSpinBox*>(control);
          // A selector takes Enter through its inner line edit, a button directly.
          QTest::keyClick(selector ? selector->findChild<QLineEdit*>() : control, Qt::Key_Return);
          break;
        }
        case Act::kType: Type(qobject_cast<QSpinBox*>(control), QString::fromUtf8(step.text)); break;
      }
    }
    const int drawn = DrawPuzzleNumber(Range(1, 57), 57, 4321);
    // A null last_run means the scenario ends on a random draw, whose number is computed rather
    // than written in the table.
    if (scenario.last_run) EXPECT_EQ(form->Button2->text().toStdString(), scenario.last_run);
    else EXPECT_EQ(form->Button2->text().toInt(), drawn);
    EXPECT_EQ(Digits(), std::vector<int>(scenario.digits.begin(), scenario.digits.end()));
    // When no start is expected there is nothing to wait for, so the records are read at once;
    // otherwise up to ten seconds are allowed.
    const auto starts = WaitForStarts(each.base(), scenario.started, std::chrono::milliseconds(scenario.started ? 10000 : 0));
    EXPECT_EQ(int(starts.size()), scenario.started);
    // kDrawn stands for the drawn number, and 0 means that no working file may exist.
    const int staged = scenario.staged == scenarios::kDrawn ? drawn : scenario.staged;
    if (staged) EXPECT_EQ(ReadFile(WorkingFile(each.base())), PuzzleContent(staged));
    else EXPECT_FALSE(fs::exists(WorkingFile(each.base())));
    // The form outlives the loop body but this scenario's folder does not, so the window is closed
    // first.
    form.reset();
  }
}

TEST_F(Window, AnErrorIsReportedAndTheWindowGoesOn) {
  Open({}, true);
  ReportWatcher reports;
  QTest::mouseClick(form->Button4, Qt::LeftButton);
  // Stops the test here when no report came, since the checks below index the lists.
  ASSERT_EQ(reports.texts.size(), 1);
  EXPECT_EQ(reports.texts[0],
            QString::fromStdString("Cannot open file " + PuzzleFile(dir.base(), 1).string() + "."));
  EXPECT_EQ(reports.titles[0],
            QString::fromStdString(ApplicationTitle(QApplication::applicationFilePath().toStdString())));
  EXPECT_EQ(reports.icons[0], QMessageBox::Critical);
  EXPECT_EQ(reports.buttons[0], QMessageBox::Ok);
  // The recount comes before the puzzle is opened, so a failed run leaves the count on display,
  // not "0001".
  EXPECT_EQ(form->Button2->text(), "0");  // the count the run's recount wrote
  EXPECT_TRUE(form->isVisible());

  // The same window now finds puzzle 1 without being reopened, and the report total stays at one.
  InstallPuzzles(dir.base(), {1});
  QTest::mouseClick(form->Button4, Qt::LeftButton);
  EXPECT_EQ(form->Button2->text(), "0001");
  EXPECT_EQ(WaitForStarts(dir.base(), 1).size(), 1u);
  EXPECT_EQ(reports.texts.size(), 1);
}

TEST_F(Window, TheExitButtonClosesTheWindow) {
  Open(Range(1, 3));
  QTest::mouseClick(form->Button3, Qt::LeftButton);
  EXPECT_FALSE(form->isVisible());
}

TEST_F(Window, TabWalksTheControlsInTheDesignedOrder) {
  Open(Range(1, 3));
  // Tab moves the focus only in an active window.
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  const std::map<std::string, QWidget*> widgets = ControlsOf(*form);
  std::vector<QWidget*> expected;
  for (const design::Control* c : design::TabOrder()) expected.push_back(widgets.at(c->name));
  ASSERT_EQ(expected.size(), 8u);
  expected.front()->setFocus();
  // With eight controls this makes nine entries and eight Tab presses, the last of which has to
  // wrap round to the first.
  expected.push_back(expected.front());  // and round again
  for (std::size_t i = 1; i < expected.size(); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* focused = QApplication::focusWidget();
    // The focus may be reported on a selector's inner line edit; its parent is the control the
    // design names.
    if (focused && qobject_cast<QSpinBox*>(focused->parentWidget())) focused = focused->parentWidget();
    EXPECT_EQ(focused, expected[i]) << (focused ? focused->metaObject()->className() : "nothing");
  }
}

TEST_F(Window, EveryControlHasAnAccessibleName) {
  Open(Range(1, 3));
  const std::map<std::string, QWidget*> widgets = ControlsOf(*form);
  // The displays say what the last recount wrote.
  const std::map<std::string, QString> shown = {{"Button2", "Ultimo rebus eseguito: 3"},
                                                {"Panel1", "3 REBUS PRESENTI"}};
  for (const design::Control& c : design::kControls) {
    if (c.kind == design::Kind::Bevel) continue;
    // A control without an accessible name of its own is expected to be announced by its caption.
    QString name = QString::fromUtf8(c.accessibleName ? c.accessibleName : c.caption);
    if (shown.count(c.name)) name = shown.at(c.name);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widgets.at(c.name));
    ASSERT_NE(accessible, nullptr) << c.name;
    EXPECT_EQ(accessible->text(QAccessible::Name), name) << c.name;
  }
}

TEST_F(Window, EnterInASelectorIsNoChangeOfItsValue) {
  Open(Range(1, 2345));
  SetDigits({2, 3, 0, 0});
  // Removes 845 files and leaves 1500. Pressing Button2 then recounts, so the 2300 on the
  // selectors is now too high, yet Enter alone must not correct it: only a changed value or a run
  // does.
  for (int n = 1501; n <= 2345; ++n) fs::remove(PuzzleFile(dir.base(), n));
  QTest::mouseClick(form->Button2, Qt::LeftButton);
  QTest::keyClick(form->SpinEdit4->findChild<QLineEdit*>(), Qt::Key_Return);
  EXPECT_EQ(Digits(), (std::vector<int>{2, 3, 0, 0}));
  QTest::mouseClick(form->Button4, Qt::LeftButton);  // 2300 is above the count of 1500
  EXPECT_EQ(Digits(), (std::vector<int>{0, 0, 0, 1}));
  EXPECT_EQ(form->Button2->text(), "0001");
  EXPECT_EQ(ReadFile(WorkingFile(dir.base())), PuzzleContent(1));
}

TEST_F(Window, AnEmptiedSelectorReadsAsZero) {
  Open(Range(1, 57));
  SetDigits({0, 0, 4, 1});
  // A plain QSpinBox keeps its former value while its text is empty; here 0041 has to become 0040.
  Type(form->SpinEdit4, "");
  EXPECT_EQ(form->SpinEdit4->value(), 0);
  QTest::mouseClick(form->Button4, Qt::LeftButton);
  EXPECT_EQ(form->Button2->text(), "0040");
  EXPECT_EQ(ReadFile(WorkingFile(dir.base())), PuzzleContent(40));

  // Emptying is a change like any other: it runs the digit rule.
  Open(Range(1, 1500));
  SetDigits({1, 1, 0, 1});
  // Leaves 1050 puzzles, and the click below makes the window count them. Emptying the units turns
  // 1101 into 1100, still above 1050, so the thousands drop to 0 and 0100 remains.
  for (int n = 1051; n <= 1500; ++n) fs::remove(PuzzleFile(dir.base(), n));
  QTest::mouseClick(form->Button2, Qt::LeftButton);
  Type(form->SpinEdit4, "");  // 1100, above the count of 1050
  EXPECT_EQ(Digits(), (std::vector<int>{0, 1, 0, 0}));
}

TEST_F(Window, TheErrorReportShowsAPathAsPlainText) {
  ReportWatcher reports;
  // The folder name holds a tag that rich text would swallow. The empty last part gives the path
  // its closing separator.
  OpenIn(dir.path() / "x<b>y" / "", {});
  QTest::mouseClick(form->Button4, Qt::LeftButton);
  ASSERT_EQ(reports.texts.size(), 1);
  EXPECT_EQ(reports.formats[0], Qt::PlainText);
  EXPECT_TRUE(reports.texts[0].contains("x<b>y")) << reports.texts[0].toStdString();
}

TEST_F(Window, AFileSizeLimitIsReportedAsAWriteError) {
  Open({});
  // Three MiB against the limit of one MiB set below, so the write fails partway through.
  WriteFile(PuzzleFile(dir.base(), 1), std::string(3 << 20, 'p'));
  WriteFile(WorkingFile(dir.base()), "earlier puzzle");
  ReportWatcher reports;
  {
    // Nothing here ignores SIGXFSZ: were the launcher not to, this process would end.
    FileSizeLimit limit(1 << 20);
    QTest::mouseClick(form->Button4, Qt::LeftButton);
  }
  ASSERT_EQ(reports.texts.size(), 1);
  EXPECT_EQ(reports.texts[0], "Stream write error.");
  // A failed write must leave the previous working file whole, and the player must not be started
  // on it.
  EXPECT_EQ(ReadFile(WorkingFile(dir.base())), "earlier puzzle");
  EXPECT_TRUE(WaitForStarts(dir.base(), 0, std::chrono::milliseconds(0)).empty());
}

TEST(WindowProgram, TheToolkitsOptionsAreIgnored) {
  // With its options honoured, the toolkit would end the program at once for
  // want of a platform called "nowhere".
  TempDir dir;
  // The launcher runs from a copy in a fresh folder, so no puzzles or player lie beside it.
  fs::copy_file(CORVELLA_LAUNCHER, dir.path() / "corvella.exe");
  int status = -1;
  const std::string output = Capture("cd '" + dir.path().string() +
                                         "' && QT_QPA_PLATFORM=offscreen timeout -s KILL 3 ./corvella.exe "
                                         "-platform nowhere -reverse -style nowhere 2>&1",
                                     &status);
  // 128 + 9 is the status for a process ended by SIGKILL, here sent after three seconds. A
  // launcher that stopped over the options would return its own status sooner.
  EXPECT_EQ(status, 128 + 9) << "the launcher ended by itself: " << output;  // still running when killed
  EXPECT_EQ(output.find("nowhere"), std::string::npos) << output;
}
