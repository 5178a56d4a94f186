// The player's window: a quiet loading state, then the puzzle picture centred
// and fitted, or a message; the solution over the picture on request; and,
// for a description "READING = SOLUTION", an answer to check and hints. The
// play session decides all of it; the window draws and forwards its input.
#pragma once

#include <QWidget>

#include "first_frame.h"
#include "loader.h"
#include "session.h"
#include "view.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace corvella::player {

class PlayerWindow : public QWidget, private SessionDisplays {
  Q_OBJECT

 public:
  // Shows the loading state until ShowPuzzle.
  explicit PlayerWindow(QWidget* parent = nullptr);
  explicit PlayerWindow(LoadedPuzzle puzzle, QWidget* parent = nullptr);

  void ShowPuzzle(const LoadedPuzzle& puzzle);
  // The working file's path, which the messages about it name.
  void SetWorkingFile(std::string path) { workingFile_ = std::move(path); }
  // The record of solved puzzles and the key of the puzzle to be shown.
  void KeepRecord(SolvedRecord* record, std::function<std::string()> key) { session_.KeepRecord(record, std::move(key)); }
  bool Loading() const { return session_.State() == Session::Shows::kLoading; }
  // The rectangle the picture is drawn in: fitted, aspect kept, centred.
  QRect PictureRect() const;

  // S and the "Mostra la soluzione" control toggle the solution, when the
  // puzzle has one; the controls are null until then.
  void ToggleSolution() { session_.ToggleSolution(); }
  bool SolutionShown() const { return session_.SolutionShown(); }
  QPushButton* SolutionButton() const { return solutionButton_; }
  // The band the solution is drawn in, empty while hidden.
  QRect SolutionRect() const;
  // What the window draws now.
  View CurrentView() const;

  // Solving: Enter puts the cursor in the answer field, Enter there checks,
  // H or "Un aiuto" gives one more letter. Null without a riddle.
  void CheckAnswer() { session_.CheckAnswer(); }
  void GiveHint() { session_.GiveHint(); }
  QLineEdit* AnswerField() const { return answerField_; }
  QPushButton* CheckButton() const { return checkButton_; }
  QPushButton* HintButton() const { return hintButton_; }
  QLabel* Result() const { return result_; }
  QLabel* AnswerLabel() const { return answerLabel_; }

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // What the session shows.
  void ShowPicture(Controls controls) override;
  void ShowMessage(const std::string& text) override;
  void ShowSolution(bool shown, const std::string& label) override;
  void Say(const std::string& text) override;
  std::string AnswerText() const override;
  void FocusAnswer() override;
  void SelectAnswer() override;
  void LeaveAnswer() override;
  void Close() override { close(); }

  void RemoveControls();
  void AddControls();
  void PlaceControls();
  Frame ClientFrame() const;

  QImage image_;
  QString message_;
  std::string workingFile_;
  bool loadingText_ = false;  // shown only when loading lasts
  bool controlsDue_ = false;  // the controls come once the picture is drawn
  QPushButton* solutionButton_ = nullptr;
  QLabel* answerLabel_ = nullptr;
  QLineEdit* answerField_ = nullptr;
  QPushButton* checkButton_ = nullptr;
  QPushButton* hintButton_ = nullptr;
  QLabel* result_ = nullptr;
  Session session_;
  // Destroyed first: its frame memory is the toolkit's, let go after.
  FirstFrame firstFrame_;
};

}  // namespace corvella::player
