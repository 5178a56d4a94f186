// The player's window.
#include "PlayerWindow.h"

#include <QKeyEvent>
#include <QPainter>
#include <QShortcut>

// Shows one LoadedPuzzle for the window's whole life: its picture if the image is not null,
// otherwise its message. The layout is worked out from the current size at each paint, so resizing
// leaves no stored geometry to update.
PlayerWindow::PlayerWindow(LoadedPuzzle puzzle, QWidget* parent)
    : QWidget(parent), puzzle_(std::move(puzzle)) {
  setWindowTitle(QStringLiteral("Corvella - rebus"));
  setAccessibleName(puzzle_.image.isNull() ? puzzle_.message : QStringLiteral("Rebus"));
  // Alt+F4 closes the window even where no window manager offers it.
  auto* close = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_F4), this);
  connect(close, &QShortcut::activated, this, &QWidget::close);
}

QRect PlayerWindow::PictureRect() const {
  if (puzzle_.image.isNull()) return {};
  // Scales up as well as down: an 800x600 picture in a 1920x1080 window becomes 1440x1080, with
  // 240 pixels free on each side.
  QSize fitted = puzzle_.image.size().scaled(size(), Qt::KeepAspectRatio);
  QRect target(QPoint(0, 0), fitted);
  target.moveCenter(rect().center());
  return target;
}

void PlayerWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(32, 32, 32));
  if (!puzzle_.image.isNull()) {
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(PictureRect(), puzzle_.image);
    return;
  }
  QFont font = painter.font();
  // A height of 1080 gives 36 pixels; below 570 the minimum of 18 applies.
  font.setPixelSize(qMax(18, height() / 30));
  painter.setFont(font);
  painter.setPen(Qt::white);
  const QRect text = rect().adjusted(width() / 10, 0, -width() / 10, 0);
  painter.drawText(text, Qt::AlignCenter | Qt::TextWordWrap,
                   puzzle_.message + QStringLiteral("\n\nPremere Esc per chiudere."));
}

void PlayerWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  // Other keys go to the base class, which ignores what it does not handle so a parent can receive
  // it.
  QWidget::keyPressEvent(event);
}
