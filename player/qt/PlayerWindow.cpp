// The player's window.
#include "PlayerWindow.h"

#include <QAccessible>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include "bench_marks.h"
#include "messages.h"

namespace corvella::player {

namespace {

const QColor kBackground(32, 32, 32);

QString Ui(const char* text) { return QString::fromUtf8(text); }

std::filesystem::path StateFile() {
  const QByteArray file = qgetenv(kStateVariable);
  return file.isEmpty() ? std::filesystem::path() : std::filesystem::path(file.toStdString());
}

QPushButton* Button(const char* caption, QWidget* parent) {
  auto* button = new QPushButton(Ui(caption), parent);
  button->setAccessibleName(Ui(caption));
  button->setFocusPolicy(Qt::StrongFocus);
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

KeyPress Pressed(const QKeyEvent* event) {
  KeyPress press;
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: press.key = Key::kEnter; break;
    case Qt::Key_Escape: press.key = Key::kEscape; break;
    case Qt::Key_A: press.key = Key::kA; break;
    case Qt::Key_H: press.key = Key::kH; break;
    case Qt::Key_S: press.key = Key::kS; break;
    default: break;
  }
  press.control = event->modifiers() & Qt::ControlModifier;
  press.alt = event->modifiers() & Qt::AltModifier;
  return press;
}

}  // namespace

PlayerWindow::PlayerWindow(QWidget* parent)
    : QWidget(parent),
      session_(*this, StateReport(StateFile())),
      firstFrame_(this, kBackground, [this] { return Loading(); }) {
  setWindowTitle(Ui(kWindowTitle));
  // Alt+F4 closes the window even where no window manager offers it.
  auto* close = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_F4), this);
  connect(close, &QShortcut::activated, this, &QWidget::close);
  setFocusPolicy(Qt::StrongFocus);
  // The window has the keyboard when it is first activated, even where the
  // controls came first (the toolkit would hand it to the answer field, and
  // the first Esc would only leave it).
  setFocus();
  // Every pixel is painted here: the toolkit clears nothing first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // A quick picture is the window's first frame: no dark frame of ours before
  // it (a whole window's pixels to the display server, and then again), no
  // flash of text, and no fonts set up before the picture is up. Only if it
  // takes longer does the loading text come.
  setUpdatesEnabled(false);
  QTimer::singleShot(300, this, [this] {
    loadingText_ = true;
    if (!Loading()) return;
    setUpdatesEnabled(true);
    update();
  });
}

PlayerWindow::PlayerWindow(LoadedPuzzle puzzle, QWidget* parent) : PlayerWindow(parent) { ShowPuzzle(puzzle); }

void PlayerWindow::ShowPuzzle(const LoadedPuzzle& puzzle) {
  image_ = puzzle.image;
  if (image_.isNull())
    session_.ShowMessage(puzzle.message.toStdString());
  else
    session_.ShowPicture(std::uint32_t(image_.width()), std::uint32_t(image_.height()), puzzle.solution.toStdString());
}

void PlayerWindow::RemoveControls() {
  delete panel_;
  panel_ = nullptr;
  solutionButton_ = checkButton_ = hintButton_ = nullptr;
  answerField_ = nullptr;
  result_ = nullptr;
  controlsDue_ = false;
}

void PlayerWindow::ShowPicture(Controls controls) {
  // The name never carries the solution.
  setAccessibleName(QStringLiteral("Rebus"));
  RemoveControls();
  controlsDue_ = controls != Controls::kNone;
  if (controlsDue_ && !isVisible()) AddControls();
  setUpdatesEnabled(true);
  // Drawn now, not on a later turn of the event loop: the picture is what the
  // user waits for.
  if (isVisible()) repaint();
  else update();
}

void PlayerWindow::ShowMessage(const std::string& text) {
  message_ = QString::fromStdString(text);
  image_ = QImage();
  // Read out as it is.
  setAccessibleName(message_);
  RemoveControls();
  setUpdatesEnabled(true);
  update();
}

void PlayerWindow::AddControls() {
  controlsDue_ = false;
  const Controls controls = session_.ControlsShown();
  if (panel_ || controls == Controls::kNone) return;
  panel_ = new QWidget(this);
  // Unobtrusive: light text on a dark, slightly lifted ground.
  panel_->setStyleSheet(QStringLiteral(
      "QPushButton, QLineEdit { color: #e8e8e8; background: rgba(0,0,0,150); border: 1px solid #808080;"
      " border-radius: 4px; padding: 6px 14px; }"
      "QPushButton:focus, QLineEdit:focus { border: 2px solid #ffffff; }"
      "QLabel { color: #ffffff; background: rgba(0,0,0,190); border-radius: 4px; padding: 6px 14px; }"));
  auto* column = new QVBoxLayout(panel_);
  column->setContentsMargins(0, 0, 0, 0);
  auto* row = new QHBoxLayout();
  row->setSpacing(8);
  if (controls == Controls::kSolving) {
    result_ = new QLabel(panel_);
    result_->setTextFormat(Qt::PlainText);
    result_->setFocusPolicy(Qt::NoFocus);
    // A long help step or note wraps above the row, never clipped.
    result_->setWordWrap(true);
    result_->hide();
    // Without an alignment in the column, which would leave out the height
    // its wrapped lines need.
    column->addWidget(result_);
    answerField_ = new QLineEdit(panel_);
    answerField_->setPlaceholderText(Ui(kAnswerField));
    answerField_->setAccessibleName(Ui(kAnswerField));
    answerField_->setMinimumWidth(220);
    answerField_->installEventFilter(this);
    checkButton_ = Button(kCheck, panel_);
    hintButton_ = Button(kHint, panel_);
    connect(checkButton_, &QPushButton::clicked, this, [this] { session_.CheckAnswer(); });
    connect(hintButton_, &QPushButton::clicked, this, [this] { session_.GiveHint(); });
    row->addWidget(answerField_);
    row->addWidget(checkButton_);
    row->addWidget(hintButton_);
  }
  // As wide as the longer of its two captions, so that the row stays put as they change.
  solutionButton_ = Button(kHideSolution, panel_);
  int captionWidth = solutionButton_->sizeHint().width();
  solutionButton_->setText(Ui(kShowSolution));
  captionWidth = qMax(captionWidth, solutionButton_->sizeHint().width());
  solutionButton_->setMinimumWidth(captionWidth);
  const QString label = QString::fromStdString(session_.SolutionLabel());
  solutionButton_->setText(label);
  solutionButton_->setAccessibleName(label);
  connect(solutionButton_, &QPushButton::clicked, this, [this] { session_.ToggleSolution(); });
  row->addWidget(solutionButton_);
  column->addLayout(row);
  // What the session said before the controls came (a puzzle solved before).
  if (result_ && !session_.Said().empty()) Say(session_.Said());
  PlaceControls();
  panel_->show();
}

void PlayerWindow::ShowSolution(bool, const std::string& label) {
  if (solutionButton_) {
    const QString caption = QString::fromStdString(label);
    solutionButton_->setText(caption);
    solutionButton_->setAccessibleName(caption);
  }
  PlaceControls();
  update();
}

void PlayerWindow::Say(const std::string& said) {
  if (!result_) return;
  const QString text = QString::fromStdString(said);
  result_->setText(text);
  result_->setAccessibleName(text);
  result_->show();
  PlaceControls();
  // Read out by screen readers as it changes.
  QAccessibleEvent changed(result_, QAccessible::NameChanged);
  QAccessible::updateAccessibility(&changed);
}

std::string PlayerWindow::AnswerText() const { return answerField_ ? answerField_->text().toStdString() : std::string(); }

void PlayerWindow::FocusAnswer() {
  if (answerField_) answerField_->setFocus();
}

void PlayerWindow::SelectAnswer() {
  if (answerField_) answerField_->selectAll();
}

void PlayerWindow::LeaveAnswer() { setFocus(); }

QRect PlayerWindow::PictureRect() const {
  if (image_.isNull()) return {};
  QSize fitted = image_.size().scaled(size(), Qt::KeepAspectRatio);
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
  if (!session_.SolutionShown()) return {};
  const QRect picture = PictureRect();
  const QFontMetrics metrics(SolutionFont());
  const int margin = metrics.height() / 2;
  const QRect text = metrics.boundingRect(picture.adjusted(margin, 0, -margin, 0), Qt::AlignCenter | Qt::TextWordWrap,
                                          QString::fromStdString(session_.Solution()));
  const int height = qMin(picture.height(), text.height() + 2 * margin);
  return QRect(picture.left(), picture.bottom() + 1 - height, picture.width(), height);
}

void PlayerWindow::PlaceControls() {
  if (!panel_) return;
  const int margin = 12;
  // The result wraps at the row's width, or at some forty characters where
  // the row is narrower, and never past the window's edges.
  if (result_) {
    const int row = panel_->layout()->itemAt(1)->sizeHint().width();
    const int readable = result_->fontMetrics().averageCharWidth() * 40;
    result_->setMaximumWidth(qMax(1, qMin(width() - 2 * margin, qMax(row, readable))));
  }
  // The row's own layout first: a caption or the result just changed.
  panel_->layout()->activate();
  panel_->adjustSize();
  // Bottom right, above the band when it shows.
  const int bottom = session_.SolutionShown() ? SolutionRect().top() : height();
  panel_->move(qMax(0, width() - panel_->width() - margin), qMax(0, bottom - panel_->height() - margin));
}

void PlayerWindow::resizeEvent(QResizeEvent*) { PlaceControls(); }

bool PlayerWindow::event(QEvent* event) {
  firstFrame_.Wait();
  return QWidget::event(event);
}

void PlayerWindow::showEvent(QShowEvent*) { firstFrame_.Shown(); }

void PlayerWindow::paintEvent(QPaintEvent*) {
  BenchMark(Loading() ? "paint-loading" : "paint");
  QPainter painter(this);
  painter.fillRect(rect(), kBackground);
  if (Loading()) {
    if (!loadingText_) return;
    QFont font = painter.font();
    font.setPixelSize(qMax(18, height() / 30));
    painter.setFont(font);
    painter.setPen(QColor(150, 150, 150));
    painter.drawText(rect(), Qt::AlignCenter, Ui(kLoading));
    return;
  }
  if (!image_.isNull()) {
    const QRect picture = PictureRect();
    if (picture.size() != image_.size()) painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(picture, image_);
    BenchMark("painted-picture");
    if (session_.SolutionShown()) {
      // Plain text, never markup, on a band dark enough for any picture.
      const QRect band = SolutionRect();
      painter.fillRect(band, QColor(0, 0, 0, 225));
      painter.setFont(SolutionFont());
      painter.setPen(Qt::white);
      const int margin = QFontMetrics(SolutionFont()).height() / 2;
      painter.drawText(band.adjusted(margin, 0, -margin, 0), Qt::AlignCenter | Qt::TextWordWrap,
                       QString::fromStdString(session_.Solution()));
    }
    // The picture is up: now the controls, which need fonts.
    if (controlsDue_) QTimer::singleShot(0, this, &PlayerWindow::AddControls);
    return;
  }
  QFont font = painter.font();
  font.setPixelSize(qMax(18, height() / 30));
  painter.setFont(font);
  painter.setPen(Qt::white);
  const QRect text = rect().adjusted(width() / 10, 0, -width() / 10, 0);
  painter.drawText(text, Qt::AlignCenter | Qt::TextWordWrap,
                   message_ + QStringLiteral("\n\n") + Ui(kPressEscape));
}

bool PlayerWindow::eventFilter(QObject* watched, QEvent* event) {
  // The field's keys go to the session first; what it leaves types there.
  if (watched == answerField_ && event->type() == QEvent::KeyPress &&
      session_.Press(Pressed(static_cast<QKeyEvent*>(event)), Focus::kAnswer))
    return true;
  return QWidget::eventFilter(watched, event);
}

void PlayerWindow::keyPressEvent(QKeyEvent* event) {
  if (session_.Press(Pressed(event), Focus::kWindow)) return;
  QWidget::keyPressEvent(event);
}

}  // namespace corvella::player
