// The player's window: a quiet loading state, then the puzzle picture centred
// and fitted, or a message; the solution over the picture on request.
#pragma once

#include <QWidget>

#include "loader.h"

class QPushButton;

class PlayerWindow : public QWidget {
  Q_OBJECT

 public:
  // Shows the loading state until ShowPuzzle.
  explicit PlayerWindow(QWidget* parent = nullptr);
  explicit PlayerWindow(LoadedPuzzle puzzle, QWidget* parent = nullptr);

  void ShowPuzzle(const LoadedPuzzle& puzzle);
  const LoadedPuzzle& Puzzle() const { return puzzle_; }
  bool Loading() const { return loading_; }
  // The rectangle the picture is drawn in: fitted, aspect kept, centred.
  QRect PictureRect() const;

  // S and the "Mostra la soluzione" control toggle the solution, when the
  // puzzle has one; the control is null until then.
  void ToggleSolution();
  bool SolutionShown() const { return solutionShown_; }
  QPushButton* SolutionButton() const { return solutionButton_; }
  // The band the solution is drawn in, empty while hidden.
  QRect SolutionRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void AddSolutionButton();
  void PlaceSolutionButton();
  QFont SolutionFont() const;
  void Report(const QString& state) const;

  LoadedPuzzle puzzle_;
  bool loading_ = true;
  bool loadingText_ = false;  // shown only when loading lasts
  bool buttonDue_ = false;    // the control comes once the picture is drawn
  bool solutionShown_ = false;
  QPushButton* solutionButton_ = nullptr;
};
