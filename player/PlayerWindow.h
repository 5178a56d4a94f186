// The player's window: the puzzle picture centred and fitted, or a message.
#pragma once

#include <QWidget>

#include "loader.h"

class PlayerWindow : public QWidget {
  Q_OBJECT

 public:
  explicit PlayerWindow(LoadedPuzzle puzzle, QWidget* parent = nullptr);

  const LoadedPuzzle& Puzzle() const { return puzzle_; }
  // The rectangle the picture is drawn in: fitted, aspect kept, centred.
  QRect PictureRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  LoadedPuzzle puzzle_;
};
