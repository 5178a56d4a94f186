// The player's window.
#include "PlayerWindow.h"

#include <QAccessible>
#include <QFile>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>

#include "bench_marks.h"
#include "messages.h"

namespace corvella::player {

namespace {

QString Ui(const char* text) { return QString::fromUtf8(text); }
QString Ui(const std::string& text) { return QString::fromStdString(text); }
QColor ToQt(Colour colour) { return QColor(colour.red, colour.green, colour.blue); }
QRect ToQt(const Box& box) { return QRect(box.left, box.top, box.width, box.height); }
QString Css(Colour colour) { return ToQt(colour).name(); }

QFont Face(int pixel_size, bool bold) {
  QFont font{QString::fromLatin1(kFace)};
  font.setPixelSize(pixel_size);
  font.setBold(bold);
  return font;
}

// Text measured in the face the window draws it in.
class Measure : public TextMeasure {
 public:
  int Width(std::string_view text, int pixel_size, bool bold) const override {
    return QFontMetrics(Face(pixel_size, bold))
        .horizontalAdvance(QString::fromUtf8(text.data(), qsizetype(text.size())));
  }
};
const Measure kMeasure;

void Draw(QPainter& painter, const TextBlock& block) {
  painter.setFont(Face(block.pixel_size, block.bold));
  painter.setPen(ToQt(block.colour));
  // Plain text, never markup.
  for (std::size_t i = 0; i < block.lines.size(); ++i)
    painter.drawText(ToQt(block.Line(i)), Qt::AlignCenter | Qt::TextSingleLine, Ui(block.lines[i]));
}

std::filesystem::path StateFile() {
  const QByteArray file = qgetenv(kStateVariable);
  return file.isEmpty() ? std::filesystem::path() : std::filesystem::path(file.toStdString());
}

// The controls' look, from the view's colours.
QString ControlStyle() {
  return QStringLiteral(
             "QPushButton, QLineEdit { color: %1; background: %2; border: 1px solid %3; border-radius: 4px;"
             " padding: 0px 4px; }"
             "QPushButton:focus, QLineEdit:focus { border: 2px solid %4; }"
             "QLabel { color: %5; background: %6; border-radius: 4px; }")
      .arg(Css(kControlTextColour), Css(kControlColour), Css(kControlBorderColour), Css(kFocusBorderColour),
           Css(kBandTextColour), Css(kBandColour));
}

QPushButton* Button(const char* caption, QWidget* parent) {
  auto* button = new QPushButton(Ui(caption), parent);
  button->setAccessibleName(Ui(caption));
  button->setFocusPolicy(Qt::StrongFocus);
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(ControlStyle());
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
      firstFrame_(this, ToQt(kBackground), [this] { return Loading(); }) {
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
  QTimer::singleShot(kLoadingDelayMs, this, [this] {
    loadingText_ = true;
    if (!Loading()) return;
    setUpdatesEnabled(true);
    update();
  });
}

PlayerWindow::PlayerWindow(LoadedPuzzle puzzle, QWidget* parent) : PlayerWindow(parent) { ShowPuzzle(puzzle); }

void PlayerWindow::ShowPuzzle(const LoadedPuzzle& puzzle) {
  image_ = puzzle.image;
  // The one place this window words a refusal.
  if (image_.isNull())
    session_.ShowMessage(Text(puzzle.refusal.value_or(Message::kMalformedAnswer), workingFile_));
  else
    session_.ShowPicture(std::uint32_t(image_.width()), std::uint32_t(image_.height()), puzzle.solution.toStdString());
}

void PlayerWindow::RemoveControls() {
  for (QWidget* control : std::initializer_list<QWidget*>{answerLabel_, answerField_, checkButton_, hintButton_,
                                                          solutionButton_, result_})
    delete control;
  solutionButton_ = checkButton_ = hintButton_ = nullptr;
  answerField_ = nullptr;
  answerLabel_ = result_ = nullptr;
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
  if (solutionButton_ || controls == Controls::kNone) return;
  // Created in tab order; the view places them.
  if (controls == Controls::kSolving) {
    answerLabel_ = new QLabel(Ui(kAnswerField), this);
    answerLabel_->setAlignment(Qt::AlignCenter);
    answerLabel_->setStyleSheet(ControlStyle());
    answerField_ = new QLineEdit(this);
    answerField_->setAccessibleName(Ui(kAnswerField));
    answerField_->setStyleSheet(ControlStyle());
    answerField_->installEventFilter(this);
    answerLabel_->setBuddy(answerField_);
    checkButton_ = Button(kCheck, this);
    hintButton_ = Button(kHint, this);
    connect(checkButton_, &QPushButton::clicked, this, [this] { session_.CheckAnswer(); });
    connect(hintButton_, &QPushButton::clicked, this, [this] { session_.GiveHint(); });
  }
  const QString label = Ui(session_.SolutionLabel());
  solutionButton_ = Button(kShowSolution, this);
  solutionButton_->setText(label);
  solutionButton_->setAccessibleName(label);
  connect(solutionButton_, &QPushButton::clicked, this, [this] { session_.ToggleSolution(); });
  if (controls == Controls::kSolving) {
    result_ = new QLabel(this);
    result_->setTextFormat(Qt::PlainText);
    result_->setAlignment(Qt::AlignCenter);
    result_->setFocusPolicy(Qt::NoFocus);
    result_->setStyleSheet(ControlStyle());
    // What the session said before the controls came (a puzzle solved
    // before): the view already bands it; its name is read out too.
    result_->setAccessibleName(QString::fromStdString(session_.Said()));
    result_->hide();
  }
  PlaceControls();
  for (QWidget* control : std::initializer_list<QWidget*>{answerLabel_, answerField_, checkButton_, hintButton_,
                                                          solutionButton_})
    if (control) control->show();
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
  result_->setAccessibleName(QString::fromStdString(said));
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

Frame PlayerWindow::ClientFrame() const { return Frame{width(), height()}; }

View PlayerWindow::CurrentView() const { return LayOut(session_, ClientFrame(), loadingText_, kMeasure); }

QRect PlayerWindow::PictureRect() const {
  if (image_.isNull()) return {};
  return ToQt(PictureBox(session_, ClientFrame(), kMeasure));
}

QRect PlayerWindow::SolutionRect() const {
  if (!session_.SolutionShown()) return {};
  return ToQt(CurrentView().solution.box);
}

void PlayerWindow::PlaceControls() {
  if (!solutionButton_) return;
  const View view = CurrentView();
  const QFont font = Face(view.control_size, false);
  const auto place = [&](QWidget* widget, Part part) {
    const Control* control = view.Find(part);
    if (!widget || !control) return;
    widget->setFont(font);
    widget->setGeometry(ToQt(control->box));
  };
  place(answerLabel_, Part::kAnswerLabel);
  place(answerField_, Part::kAnswerField);
  place(checkButton_, Part::kCheck);
  place(hintButton_, Part::kHint);
  place(solutionButton_, Part::kSolution);
  if (result_ && view.verdict_band) {
    // The view's lines, as the view broke them.
    QStringList lines;
    for (const std::string& line : view.verdict.lines) lines << Ui(line);
    result_->setFont(font);
    result_->setText(lines.join(QLatin1Char('\n')));
    result_->setGeometry(ToQt(view.verdict.box));
    result_->show();
  }
  update();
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
  painter.fillRect(rect(), ToQt(kBackground));
  if (image_.isNull()) {
    const View view = CurrentView();
    if (view.painted) Draw(painter, view.centre);
    return;
  }
  // The picture's place needs no fonts: the first frame sets none up.
  const QRect picture = PictureRect();
  if (picture.size() != image_.size()) painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(picture, image_);
  BenchMark("painted-picture");
  if (session_.SolutionShown()) {
    const View view = CurrentView();
    painter.fillRect(ToQt(view.solution.box), ToQt(kBandColour));
    Draw(painter, view.solution);
  }
  // The picture is up: now the controls, which need fonts.
  if (controlsDue_) QTimer::singleShot(0, this, &PlayerWindow::AddControls);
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
