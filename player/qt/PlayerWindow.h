// The player's window: a quiet loading state, then the puzzle picture centred
// and fitted, or a message; the solution over the picture on request; and,
// for a description "READING = SOLUTION", an answer to check and hints.
#pragma once

#include <QWidget>

#include <optional>

#include "frame_memory.h"
#include "loader.h"
#include "solving.h"
#include "state_report.h"

class QLabel;
class QLineEdit;
class QPushButton;

class PlayerWindow : public QWidget {
  Q_OBJECT

 public:
  // Shows the loading state until ShowPuzzle.
  explicit PlayerWindow(QWidget* parent = nullptr);
  explicit PlayerWindow(LoadedPuzzle puzzle, QWidget* parent = nullptr);

  void ShowPuzzle(const LoadedPuzzle& puzzle);
  bool Loading() const { return loading_; }
  // The rectangle the picture is drawn in: fitted, aspect kept, centred.
  QRect PictureRect() const;

  // S and the "Mostra la soluzione" control toggle the solution, when the
  // puzzle has one; the controls are null until then.
  void ToggleSolution();
  bool SolutionShown() const { return solutionShown_; }
  QPushButton* SolutionButton() const { return solutionButton_; }
  // The band the solution is drawn in, empty while hidden.
  QRect SolutionRect() const;

  // Solving: Enter puts the cursor in the answer field, Enter there checks,
  // H or "Un aiuto" gives one more letter. Null without a riddle.
  void CheckAnswer();
  void GiveHint();
  QLineEdit* AnswerField() const { return answerField_; }
  QPushButton* CheckButton() const { return checkButton_; }
  QPushButton* HintButton() const { return hintButton_; }
  QLabel* Result() const { return result_; }

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void AddControls();
  void PrepareFrame();
  void PlaceControls();
  void SetShown(bool shown);
  void Say(const QString& text);
  QFont SolutionFont() const;

  LoadedPuzzle puzzle_;
  std::optional<morlavin::Riddle> riddle_;
  std::size_t hints_ = 0;
  bool loading_ = true;
  bool loadingText_ = false;  // shown only when loading lasts
  bool controlsDue_ = false;  // the controls come once the picture is drawn
  bool solutionShown_ = false;
  bool backgroundSet_ = false;
  QWidget* panel_ = nullptr;  // the controls, bottom right
  QPushButton* solutionButton_ = nullptr;
  QLineEdit* answerField_ = nullptr;
  QPushButton* checkButton_ = nullptr;
  QPushButton* hintButton_ = nullptr;
  QLabel* result_ = nullptr;
  morlavin::StateReport report_;
  // Destroyed before the window's frame memory is let go.
  FrameMemory frame_;
};
