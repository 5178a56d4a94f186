// The launcher window driven through its real widgets, offscreen.
#include <gtest/gtest.h>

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
#include "errors.h"
#include "file_size_limit.h"
#include "layout.h"
#include "staging.h"
#include "support.h"
#include "support_posix.h"

using namespace corvella;

namespace {

// Answers every error report that opens, remembering what it said.
class ReportWatcher {
 public:
  // The report's exec() blocks the click that raised it, so the test cannot answer it in line. The
  // timer still fires inside exec()'s nested event loop, looks for an open message box every 5 ms
  // and closes it, which lets the click return.
  ReportWatcher() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      // With no modal widget, or one that is not a message box, the cast gives null and the tick
      // does nothing.
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        texts.push_back(box->text());
        formats.push_back(box->textFormat());
        titles.push_back(box->windowTitle());
        icons.push_back(box->icon());
        buttons.push_back(box->standardButtons());
        // Clicked last, after everything has been read: the box is a local of TForm1::Run and is
        // gone soon after its exec() returns.
        box->button(QMessageBox::Ok)->click();
      }
    });
    timer_.start(5);
  }
  // Each report adds one entry to every list, so the same index in all five describes the same
  // report.
  QStringList texts, titles;
  std::vector<Qt::TextFormat> formats;
  std::vector<QMessageBox::Icon> icons;
  std::vector<QMessageBox::StandardButtons> buttons;

 private:
  QTimer timer_;
};

// Gives each test its own folder and a window working in it. The members are destroyed in reverse
// order, so the window goes before the folder it uses.
class Window : public ::testing::Test {
 protected:
  void Open(const std::vector<int>& puzzles, bool withFolder = true) { OpenIn(dir.base(), puzzles, withFolder); }
  void OpenIn(const fs::path& base, const std::vector<int>& puzzles, bool withFolder = true) {
    fs::create_directories(base);
    // Without the folder the recount shows -1; with a folder holding no puzzles it shows 0. The
    // tests tell the two cases apart.
    if (withFolder) InstallPuzzles(base, puzzles);
    InstallRecordingPlayer(base);
    // The second service returns 4321 every time, which makes the random draw repeatable. On a
    // second Open in one test the new window is built before the old one is destroyed.
    form = std::make_unique<TForm1>(
        Services{[base] { return base; }, [] { return std::int64_t{4321}; }, &LaunchPlayer});
    // Showing runs showEvent, which recounts, so the count is already displayed when Open returns.
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  }
  // Thousands first, units last: 0042 reads as {0, 0, 4, 2}.
  std::vector<int> Digits() const {
    return {form->SpinEdit1->value(), form->SpinEdit2->value(), form->SpinEdit3->value(),
            form->SpinEdit4->value()};
  }
  // Sends real key presses to the line edit inside the selector, so validation, value signals and
  // the digit rule run as they do for a user.
  static void Type(QSpinBox* selector, const QString& text) {
    QLineEdit* edit = selector->findChild<QLineEdit*>();
    // With the old digit selected, the typed one replaces it instead of joining it.
    edit->selectAll();
    // Backspace deletes the selection and leaves the field empty; keyClicks with an empty text
    // would press nothing.
    if (text.isEmpty())
      QTest::keyClick(edit, Qt::Key_Backspace);
    else
      QTest::keyClicks(edit, text);
  }
  // Types from the thousands down, and each digit that changes a value runs the digit rule on the
  // number so far. From 0001, {2, 3, 0, 0} passes through 2001 and 2301 before 2300.
  void SetDigits(const std::vector<int>& digits) {
    QSpinBox* selectors[] = {form->SpinEdit1, form->SpinEdit2, form->SpinEdit3, form->SpinEdit4};
    for (int i = 0; i < 4; ++i) Type(selectors[i], QString::number(digits[i]));
  }

  TempDir dir;
  std::unique_ptr<TForm1> form;
};

}  // namespace

// The window is built but never shown, so no recount runs: the panel still reads 0001 and the
// last-run display is empty, as designed.
TEST(WindowLayout, ControlsStandWhereTheDesignPutsThem) {
  TForm1 form(Services{[] { return fs::path("/nonexistent/"); }, [] { return std::int64_t{0}; }, &LaunchPlayer});
  // Holds for a build where the author and the web address are both empty; either one would
  // lengthen the caption.
  EXPECT_EQ(form.windowTitle(), "Corvella 1.0");
  // The designed place, untouched, because KeepOnScreen runs only when the window is shown.
  EXPECT_EQ(form.pos(), QPoint(190, 124));
  EXPECT_EQ(form.size(), QSize(528, 269));
  EXPECT_EQ(form.palette().color(QPalette::Window), QColor(185, 209, 234));
  EXPECT_EQ(form.font().family(), "MS Sans Serif");
  EXPECT_EQ(form.font().pixelSize(), 11);

  // The values are written out here, not read from design::kControls, so a change to the design
  // fails this test until the table follows.
  const struct {
    QWidget* widget;
    QRect geometry;
    QString text;
    QString family;
    int pixels;
    bool bold;
  } controls[] = {
      {form.Label1, {209, 138, 188, 20}, "ULTIMO REBUS ESEGUITO N.", "Arial Narrow", 16, true},
      {form.Bevel1, {8, 192, 345, 64}, "", "MS Sans Serif", 11, false},
      {form.Bevel2, {200, 128, 313, 41}, "", "MS Sans Serif", 11, false},
      {form.Button1, {8, 8, 505, 57}, "ESEGUI UN REBUS A CASO (CHIUDERE LA FINESTRA UNA VOLTA FINITO)", "Arial Narrow", 15, true},
      {form.Button2, {408, 136, 97, 25}, "", "Arial", 16, false},
      {form.Button3, {432, 215, 81, 41}, "ESCI", "MS Sans Serif", 11, false},
      {form.SpinEdit1, {192, 207, 33, 30}, "0", "Arial Narrow", 16, false},
      {form.SpinEdit2, {232, 207, 33, 30}, "0", "Arial Narrow", 16, false},
      {form.SpinEdit3, {272, 207, 33, 30}, "0", "Arial Narrow", 16, false},
      {form.SpinEdit4, {312, 207, 33, 30}, "1", "Arial Narrow", 16, false},
      {form.Button4, {16, 200, 169, 48}, "ESEGUI IL REBUS N.", "Arial", 13, false},
      {form.Panel1, {8, 128, 193, 41}, "0001 REBUS PRESENTI", "Arial Narrow", 16, false},
      {form.StaticText1, {10, 80, 496, 17}, "PER CHIUDERE LA FINESTRA DI GIOCO DEI REBUS USARE LA COMBINAZIONE ALT-F4 OPPURE", "MS Sans Serif", 11, false},
      {form.StaticText2, {10, 96, 347, 17}, "PORTARE IL CURSORE DEL MOUSE IN ALTO E CLICCARE SULLA X", "MS Sans Serif", 11, false},
  };
  for (const auto& c : controls) {
    SCOPED_TRACE(c.text.toStdString() + " " + c.widget->metaObject()->className());
    EXPECT_EQ(c.widget->geometry(), c.geometry);
    // Stays empty for the bevels, which are plain frames and match none of the three casts. Panel1
    // is a QLabel, so its text is read as a label's.
    QString text;
    if (auto* button = qobject_cast<QPushButton*>(c.widget)) text = button->text();
    if (auto* label = qobject_cast<QLabel*>(c.widget)) text = label->text();
    if (auto* selector = qobject_cast<QSpinBox*>(c.widget)) {
      text = selector->text();
      EXPECT_EQ(selector->minimum(), 0);
      EXPECT_EQ(selector->maximum(), 9);
    }
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(c.widget->font().family(), c.family);
    EXPECT_EQ(c.widget->font().pixelSize(), c.pixels);
    EXPECT_EQ(c.widget->font().bold(), c.bold);
    EXPECT_TRUE(c.widget->toolTip().isEmpty());
  }
  // Every hint fits in its designed width with the font that stands in.
  for (QLabel* label : {form.Label1, form.StaticText1, form.StaticText2, form.Panel1})
    EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()), label->width())
        << label->text().toStdString() << " in " << QFontInfo(label->font()).family().toStdString();
}

TEST(WindowLayout, CaptionNamesAuthorAndAddressWhenSet) {
  EXPECT_EQ(WindowCaption("", ""), "Corvella 1.0");
  EXPECT_EQ(WindowCaption("Mara Vento", "www.rebus.example"), "Corvella 1.0  -  Mara Vento - www.rebus.example");
}

// The count comes from the recount on showing; the selectors still hold the design's starting
// values, 0001.
TEST_F(Window, OpensShowingTheCount) {
  Open(Range(1, 57));
  EXPECT_EQ(form->Button2->text(), "57");
  EXPECT_EQ(form->Panel1->text(), "57 REBUS PRESENTI");
  EXPECT_EQ(form->Logic().PuzzleCountText(), "57");
  EXPECT_EQ(Digits(), (std::vector<int>{0, 0, 0, 1}));
}

TEST_F(Window, OpensWithoutAMessageWhenThePuzzleFolderIsMissing) {
  // Must exist before Open: a report raised while showing would block there with nothing to close
  // it.
  ReportWatcher reports;
  Open({}, false);
  // Runs the event loop for several of the watcher's 5 ms ticks, so that a late report would be
  // caught too.
  QTest::qWait(50);
  EXPECT_EQ(form->Button2->text(), "-1");
  EXPECT_EQ(form->Panel1->text(), "-1 REBUS PRESENTI");
  EXPECT_TRUE(reports.texts.empty());
}

TEST_F(Window, TheRandomRunButtonStartsThePlayerOnTheNumberItShows) {
  Open(Range(1, 57));
  QTest::mouseClick(form->Button1, Qt::LeftButton);
  const int shown = form->Button2->text().toInt();
  // The same puzzles, count and 4321 give the same draw, so the expected number can be worked out
  // here.
  EXPECT_EQ(shown, DrawPuzzleNumber(Range(1, 57), 57, 4321));
  const auto starts = WaitForStarts(dir.base(), 1);
  ASSERT_EQ(starts.size(), 1u);
  // Ties the display to the file played: the record must hold the content of the very puzzle whose
  // number is shown.
  EXPECT_EQ(starts[0], "arguments 0\n" + PuzzleContent(shown));
  // Pressing the last-run display puts the count back.
  QTest::mouseClick(form->Button2, Qt::LeftButton);
  EXPECT_EQ(form->Button2->text(), "57");
}

// Covers both keys that press a button: Space, which Qt handles itself, and Enter, which reaches
// TForm1::keyPressEvent.
TEST_F(Window, ANumberTypedOnTheSelectorsIsRunWithTheKeyboard) {
  Open(Range(1, 57));
  Type(form->SpinEdit3, "4");
  Type(form->SpinEdit4, "2");
  EXPECT_EQ(Digits(), (std::vector<int>{0, 0, 4, 2}));
  Type(form->SpinEdit1, "5");  // fewer than 1000 puzzles: the thousands go back to 0
  EXPECT_EQ(form->SpinEdit1->value(), 0);
  form->Button4->setFocus();
  QTest::keyClick(form->Button4, Qt::Key_Space);
  // The run writes the number with four digits, where a recount writes the bare count, such as 57.
  EXPECT_EQ(form->Button2->text(), "0042");
  auto starts = WaitForStarts(dir.base(), 1);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0], "arguments 0\n" + PuzzleContent(42));

  // Arrow keys step the digit; Enter on the focused button runs.
  QTest::keyClick(form->SpinEdit4->findChild<QLineEdit*>(), Qt::Key_Up);
  EXPECT_EQ(form->SpinEdit4->value(), 3);
  Type(form->SpinEdit3, "9");  // 0093 is above the count: the run falls back to 0001
  // keyPressEvent asks for the window's focused widget, so the button must hold the focus before
  // Enter is sent.
  form->Button4->setFocus();
  QTest::keyClick(form->Button4, Qt::Key_Return);
  EXPECT_EQ(Digits(), (std::vector<int>{0, 0, 0, 1}));
  EXPECT_EQ(form->Button2->text(), "0001");
  EXPECT_EQ(WaitForStarts(dir.base(), 2).size(), 2u);
  EXPECT_EQ(ReadFile(WorkingFile(dir.base())), PuzzleContent(1));
}

TEST_F(Window, AnErrorIsReportedAndTheWindowGoesOn) {
  // The folder exists but is empty, so the run of 0001 finds no file to open.
  Open({}, true);
  ReportWatcher reports;
  // Returns only once the watcher has closed the report, so the lists can be checked straight
  // away.
  QTest::mouseClick(form->Button4, Qt::LeftButton);
  ASSERT_EQ(reports.texts.size(), 1);
  EXPECT_EQ(reports.texts[0],
            QString::fromStdString("Cannot open file " + PuzzleFile(dir.base(), 1).string() + "."));
  EXPECT_EQ(reports.titles[0],
            QString::fromStdString(ApplicationTitle(QApplication::applicationFilePath().toStdString())));
  EXPECT_EQ(reports.icons[0], QMessageBox::Critical);
  EXPECT_EQ(reports.buttons[0], QMessageBox::Ok);
  EXPECT_EQ(form->Button2->text(), "0");  // the count the run's recount wrote
  EXPECT_TRUE(form->isVisible());

  // Added while the window stays open: the next run must find the puzzle without a restart, and
  // without a second report.
  InstallPuzzles(dir.base(), {1});
  QTest::mouseClick(form->Button4, Qt::LeftButton);
  EXPECT_EQ(form->Button2->text(), "0001");
  EXPECT_EQ(WaitForStarts(dir.base(), 1).size(), 1u);
  EXPECT_EQ(reports.texts.size(), 1);
}

TEST_F(Window, TheExitButtonClosesTheWindow) {
  Open(Range(1, 3));
  QTest::mouseClick(form->Button3, Qt::LeftButton);
  // close() hides the window without deleting it, as the fixture still owns it, so it can still be
  // asked.
  EXPECT_FALSE(form->isVisible());
}

TEST_F(Window, TabWalksTheControlsInTheDesignedOrder) {
  Open(Range(1, 3));
  form->activateWindow();
  // QApplication::focusWidget() is null unless a window of the program is active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  form->Button1->setFocus();
  // Starts after Button1 and ends on it, which also checks that Tab wraps round.
  const std::vector<QWidget*> expected = {form->Button2,   form->Button3,   form->SpinEdit1,
                                          form->SpinEdit2, form->SpinEdit3, form->SpinEdit4,
                                          form->Button4,   form->Button1};
  for (QWidget* next : expected) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* focused = QApplication::focusWidget();
    // Focus on a selector's inner line edit counts as focus on the selector.
    if (focused && qobject_cast<QSpinBox*>(focused->parentWidget())) focused = focused->parentWidget();
    EXPECT_EQ(focused, next) << (focused ? focused->metaObject()->className() : "nothing");
  }
}

TEST_F(Window, EveryControlHasAnAccessibleName) {
  Open(Range(1, 3));
  // Button2's name carries the number it shows, here the count of 3. The selectors have names of
  // their own because a lone digit does not say which place it stands for.
  const std::pair<QWidget*, QString> names[] = {
      {form->Button1, "ESEGUI UN REBUS A CASO (CHIUDERE LA FINESTRA UNA VOLTA FINITO)"},
      {form->Button2, "Ultimo rebus eseguito: 3"},
      {form->Button3, "ESCI"},
      {form->SpinEdit1, "Cifra delle migliaia"},
      {form->SpinEdit2, "Cifra delle centinaia"},
      {form->SpinEdit3, "Cifra delle decine"},
      {form->SpinEdit4, "Cifra delle unità"},
      {form->Button4, "ESEGUI IL REBUS N."},
      {form->Panel1, "3 REBUS PRESENTI"},
      {form->Label1, "ULTIMO REBUS ESEGUITO N."},
  };
  for (const auto& [widget, name] : names) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), name);
  }
}

TEST_F(Window, TheDigitRuleRunsOnTheRealSelectors) {
  // The thousands selector is set last, so the rule judges the whole number.
  const struct {
    int count;
    std::vector<int> typed, shown;
  } cases[] = {
      {2345, {2, 4, 0, 0}, {1, 4, 0, 0}},
      {2345, {2, 3, 0, 0}, {2, 3, 0, 0}},
      {1500, {1, 6, 0, 0}, {0, 6, 0, 0}},
      {57, {3, 0, 4, 2}, {0, 0, 4, 2}},
  };
  Open(Range(1, 2345));
  for (const auto& c : cases) {
    for (int n = c.count + 1; n <= 2345; ++n) fs::remove(PuzzleFile(dir.base(), n));
    // Pressing the last-run display recounts, so the window learns of the removed files.
    QTest::mouseClick(form->Button2, Qt::LeftButton);
    ASSERT_EQ(form->Button2->text(), QString::number(c.count));
    // Clears what the previous row left, so that the digits typed next stay low until the
    // thousands arrive.
    SetDigits({0, 0, 0, 0});
    Type(form->SpinEdit2, QString::number(c.typed[1]));
    Type(form->SpinEdit3, QString::number(c.typed[2]));
    Type(form->SpinEdit4, QString::number(c.typed[3]));
    Type(form->SpinEdit1, QString::number(c.typed[0]));
    EXPECT_EQ(Digits(), c.shown) << "count " << c.count;
  }
}

TEST_F(Window, EnterInASelectorIsNoChangeOfItsValue) {
  Open(Range(1, 2345));
  // Typed while all 2345 puzzles are there, so 2300 is accepted; the recount after the removal
  // leaves the selectors alone.
  SetDigits({2, 3, 0, 0});
  for (int n = 1501; n <= 2345; ++n) fs::remove(PuzzleFile(dir.base(), n));
  QTest::mouseClick(form->Button2, Qt::LeftButton);
  // The selector signals 2300's unchanged units digit again. Taken as a change, it would run the
  // digit rule against the new count of 1500.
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
  // Turns 0041 into 0040, and the run below must use 40 as well.
  Type(form->SpinEdit4, "");
  EXPECT_EQ(form->SpinEdit4->value(), 0);
  QTest::mouseClick(form->Button4, Qt::LeftButton);
  EXPECT_EQ(form->Button2->text(), "0040");
  EXPECT_EQ(ReadFile(WorkingFile(dir.base())), PuzzleContent(40));

  // Emptying is a change like any other: it runs the digit rule.
  Open(Range(1, 1500));
  SetDigits({1, 1, 0, 1});
  for (int n = 1051; n <= 1500; ++n) fs::remove(PuzzleFile(dir.base(), n));
  // The count falls to 1050 while the selectors keep 1101: a recount does not run the digit rule,
  // only a change of a digit does.
  QTest::mouseClick(form->Button2, Qt::LeftButton);
  Type(form->SpinEdit4, "");  // 1100, above the count of 1050
  EXPECT_EQ(Digits(), (std::vector<int>{0, 1, 0, 0}));
}

TEST_F(Window, TheErrorReportShowsAPathAsPlainText) {
  ReportWatcher reports;
  // The empty last part gives the folder path its trailing separator.
  OpenIn(dir.path() / "x<b>y" / "", {});
  QTest::mouseClick(form->Button4, Qt::LeftButton);
  ASSERT_EQ(reports.texts.size(), 1);
  // text() returns the string as it was set whatever the format, so the format must be checked
  // too: read as rich text, "<b>" would vanish from view.
  EXPECT_EQ(reports.formats[0], Qt::PlainText);
  EXPECT_TRUE(reports.texts[0].contains("x<b>y")) << reports.texts[0].toStdString();
}

TEST_F(Window, AFileSizeLimitIsReportedAsAWriteError) {
  Open({});
  // 3 MiB against a limit of 1 MiB, so the copy cannot be finished. Both files are written before
  // the limit, which holds for the whole process.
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
  // A failed write must leave the earlier working file whole, and the player must not start on it.
  EXPECT_EQ(ReadFile(WorkingFile(dir.base())), "earlier puzzle");
  EXPECT_TRUE(WaitForStarts(dir.base(), 0, std::chrono::milliseconds(0)).empty());
}

TEST(WindowProgram, TheToolkitsOptionsAreIgnored) {
  // With its options honoured, the toolkit would end the program at once for
  // want of a platform called "nowhere".
  TempDir dir;
  fs::copy_file(CORVELLA_LAUNCHER, dir.path() / "corvella.exe");
  // Starts at a value that cannot pass for the expected 137.
  int status = -1;
  // timeout sends KILL after 3 seconds, which gives the status 128 + 9. Standard error is joined
  // to the output so that the toolkit's complaints are seen as well.
  const std::string output = Capture("cd '" + dir.path().string() +
                                         "' && QT_QPA_PLATFORM=offscreen timeout -s KILL 3 ./corvella.exe "
                                         "-platform nowhere -reverse -style nowhere 2>&1",
                                     &status);
  EXPECT_EQ(status, 128 + 9) << "the launcher ended by itself: " << output;  // still running when killed
  EXPECT_EQ(output.find("nowhere"), std::string::npos) << output;
}
