// The player's window.
#include "PlayerWindow.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>

#include <cstdio>

namespace {

const QColor kBackground(32, 32, 32);

QString ShowLabel() { return QStringLiteral("Mostra la soluzione"); }
QString HideLabel() { return QStringLiteral("Nascondi la soluzione"); }

}  // namespace

PlayerWindow::PlayerWindow(QWidget* parent) : QWidget(parent) {
  setWindowTitle(QStringLiteral("Corvella - rebus"));
  // Alt+F4 closes the window even where no window manager offers it.
  auto* close = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_F4), this);
  connect(close, &QShortcut::activated, this, &QWidget::close);
  setFocusPolicy(Qt::StrongFocus);
  // A quick picture comes with no flash of text before it, and the window
  // sets up no fonts before the picture is up.
  QTimer::singleShot(300, this, [this] {
    loadingText_ = true;
    if (loading_) update();
  });
  Report(QStringLiteral("loading"));
}

PlayerWindow::PlayerWindow(LoadedPuzzle puzzle, QWidget* parent) : PlayerWindow(parent) {
  ShowPuzzle(puzzle);
}

void PlayerWindow::ShowPuzzle(const LoadedPuzzle& puzzle) {
  puzzle_ = puzzle;
  loading_ = false;
  solutionShown_ = false;
  // The name never carries the solution; a message is read out as it is.
  setAccessibleName(puzzle_.image.isNull() ? puzzle_.message : QStringLiteral("Rebus"));
  delete solutionButton_;
  solutionButton_ = nullptr;
  buttonDue_ = !puzzle_.image.isNull() && !puzzle_.solution.isEmpty();
  if (buttonDue_ && !isVisible()) AddSolutionButton();
  if (puzzle_.image.isNull())
    Report(QStringLiteral("message ") + puzzle_.message);
  else
    Report(QStringLiteral("picture %1x%2 %3")
               .arg(puzzle_.image.width())
               .arg(puzzle_.image.height())
               .arg(puzzle_.solution.isEmpty() ? QStringLiteral("no-solution") : QStringLiteral("solution")));
  update();
}

void PlayerWindow::AddSolutionButton() {
  buttonDue_ = false;
  if (solutionButton_ || puzzle_.image.isNull() || puzzle_.solution.isEmpty()) return;
  solutionButton_ = new QPushButton(ShowLabel(), this);
  solutionButton_->setAccessibleName(ShowLabel());
  solutionButton_->setFocusPolicy(Qt::StrongFocus);
  solutionButton_->setCursor(Qt::PointingHandCursor);
  // Unobtrusive: light text on a dark, slightly lifted ground.
  solutionButton_->setStyleSheet(QStringLiteral(
      "QPushButton { color: #e8e8e8; background: rgba(0,0,0,150); border: 1px solid #808080;"
      " border-radius: 4px; padding: 6px 14px; }"
      "QPushButton:focus { border: 2px solid #ffffff; }"));
  connect(solutionButton_, &QPushButton::clicked, this, &PlayerWindow::ToggleSolution);
  PlaceSolutionButton();
  solutionButton_->show();
}

void PlayerWindow::ToggleSolution() {
  if (!solutionButton_) return;
  solutionShown_ = !solutionShown_;
  const QString label = solutionShown_ ? HideLabel() : ShowLabel();
  solutionButton_->setText(label);
  solutionButton_->setAccessibleName(label);
  PlaceSolutionButton();
  Report(solutionShown_ ? QStringLiteral("solution shown") : QStringLiteral("solution hidden"));
  update();
}

QRect PlayerWindow::PictureRect() const {
  if (puzzle_.image.isNull()) return {};
  QSize fitted = puzzle_.image.size().scaled(size(), Qt::KeepAspectRatio);
  QRect target(QPoint(0, 0), fitted);
  target.moveCenter(rect().center());
  return target;
}

QFont PlayerWindow::SolutionFont() const {
  QFont font = this->font();
  font.setPixelSize(qMax(20, height() / 14));
  font.setBold(true);
  return font;
}

QRect PlayerWindow::SolutionRect() const {
  if (!solutionShown_) return {};
  const QRect picture = PictureRect();
  const QFontMetrics metrics(SolutionFont());
  const int margin = metrics.height() / 2;
  const QRect text = metrics.boundingRect(picture.adjusted(margin, 0, -margin, 0), Qt::AlignCenter | Qt::TextWordWrap,
                                          puzzle_.solution);
  const int height = qMin(picture.height(), text.height() + 2 * margin);
  return QRect(picture.left(), picture.bottom() + 1 - height, picture.width(), height);
}

void PlayerWindow::PlaceSolutionButton() {
  if (!solutionButton_) return;
  solutionButton_->adjustSize();
  const int margin = 12;
  // Bottom right, above the band when it shows.
  const int bottom = solutionShown_ ? SolutionRect().top() : height();
  solutionButton_->move(width() - solutionButton_->width() - margin,
                        qMax(0, bottom - solutionButton_->height() - margin));
}

void PlayerWindow::resizeEvent(QResizeEvent*) { PlaceSolutionButton(); }

void PlayerWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), kBackground);
  if (loading_) {
    if (!loadingText_) return;
    QFont font = painter.font();
    font.setPixelSize(qMax(18, height() / 30));
    painter.setFont(font);
    painter.setPen(QColor(150, 150, 150));
    painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("Caricamento del rebus…"));
    return;
  }
  if (!puzzle_.image.isNull()) {
    const QRect picture = PictureRect();
    if (picture.size() != puzzle_.image.size()) painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(picture, puzzle_.image);
    if (solutionShown_) {
      // Plain text, never markup, on a band dark enough for any picture.
      const QRect band = SolutionRect();
      painter.fillRect(band, QColor(0, 0, 0, 225));
      painter.setFont(SolutionFont());
      painter.setPen(Qt::white);
      const int margin = QFontMetrics(SolutionFont()).height() / 2;
      painter.drawText(band.adjusted(margin, 0, -margin, 0), Qt::AlignCenter | Qt::TextWordWrap, puzzle_.solution);
    }
    // The picture is up: now the control, which needs fonts.
    if (buttonDue_) QTimer::singleShot(0, this, &PlayerWindow::AddSolutionButton);
    return;
  }
  QFont font = painter.font();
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
  if (event->key() == Qt::Key_S && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
    ToggleSolution();
    return;
  }
  QWidget::keyPressEvent(event);
}

void PlayerWindow::Report(const QString& state) const {
  // For the tests that drive the real program: they read what it shows here.
  static const bool report = qEnvironmentVariableIsSet("MORLAVIN_REPORT_STATE");
  if (!report) return;
  std::printf("%s\n", state.toUtf8().constData());
  std::fflush(stdout);
}
