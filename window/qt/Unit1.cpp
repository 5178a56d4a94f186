// The launcher window: layout, event wiring and the error report.
#include "Unit1.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QShowEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>

#include "errors.h"

namespace {

// The window's colour: the light blue of an active title bar's gradient.
const QColor kWindowColour(185, 209, 234);

// The client area of the designed 544 x 307 window, less its frame and title bar.
constexpr int kClientWidth = 528;
constexpr int kClientHeight = 269;

QFont PixelFont(const QString& family, int pixels, bool bold = false) {
  QFont font(family);
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

template <typename Widget>
Widget* Place(Widget* widget, int left, int top, int width, int height) {
  widget->setGeometry(left, top, width, height);
  return widget;
}

QLabel* MakeLabel(QWidget* parent, const char* text, int left, int top, int width, int height) {
  auto* label = Place(new QLabel(QString::fromUtf8(text), parent), left, top, width, height);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

QFrame* MakeBevel(QWidget* parent, int left, int top, int width, int height) {
  auto* bevel = Place(new QFrame(parent), left, top, width, height);
  bevel->setFrameStyle(QFrame::Box | QFrame::Sunken);
  return bevel;
}

QPushButton* MakeButton(QWidget* parent, const char* text, const QFont& font, int left, int top,
                        int width, int height) {
  auto* button = Place(new QPushButton(QString::fromUtf8(text), parent), left, top, width, height);
  button->setFont(font);
  return button;
}

// A digit selector. Emptied, it reads as 0, and that is a change of its value
// like any other.
class DigitSelector : public QSpinBox {
 public:
  using QSpinBox::QSpinBox;

 protected:
  QValidator::State validate(QString& input, int& position) const override {
    return input.isEmpty() ? QValidator::Acceptable : QSpinBox::validate(input, position);
  }
  int valueFromText(const QString& text) const override {
    return text.isEmpty() ? 0 : QSpinBox::valueFromText(text);
  }
};

QSpinBox* MakeSelector(QWidget* parent, int value, const char* accessibleName, int left) {
  auto* selector = Place(new DigitSelector(parent), left, 207, 33, 30);
  selector->setRange(0, 9);
  selector->setValue(value);
  selector->setKeyboardTracking(true);  // every typed digit is a change
  selector->setFont(PixelFont("Arial Narrow", 16));
  selector->setAccessibleName(QString::fromUtf8(accessibleName));
  return selector;
}

}  // namespace

QString WindowCaption(const QString& author, const QString& webAddress) {
  QString caption = QStringLiteral("Corvella " CORVELLA_VERSION);
  if (!author.isEmpty() || !webAddress.isEmpty())
    caption += QStringLiteral("  -  ") + author + QStringLiteral(" - ") + webAddress;
  return caption;
}

TForm1::TForm1(corvella::Services services, QWidget* parent)
    : QWidget(parent), launcher_(*this, std::move(services)) {
  // The window font is "MS Sans Serif", drawn in Liberation Sans Narrow: the
  // regular cut is too wide for the closing hint's width.
  QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans Narrow"));
  setWindowTitle(WindowCaption(QStringLiteral(CORVELLA_AUTHOR), QStringLiteral(CORVELLA_WEB_ADDRESS)));
  setFont(PixelFont(QStringLiteral("MS Sans Serif"), 11));
  QPalette colours = palette();
  colours.setColor(QPalette::Window, kWindowColour);
  setPalette(colours);
  setAutoFillBackground(true);
  move(190, 124);
  setFixedSize(kClientWidth, kClientHeight);

  // Creation order is stacking order: the label and bevels lie beneath.
  Label1 = MakeLabel(this, "ULTIMO REBUS ESEGUITO N.", 209, 138, 188, 20);
  Label1->setFont(PixelFont(QStringLiteral("Arial Narrow"), 16, true));
  Bevel1 = MakeBevel(this, 8, 192, 345, 64);
  Bevel2 = MakeBevel(this, 200, 128, 313, 41);

  Button1 = MakeButton(this, "ESEGUI UN REBUS A CASO (CHIUDERE LA FINESTRA UNA VOLTA FINITO)",
                       PixelFont(QStringLiteral("Arial Narrow"), 15, true), 8, 8, 505, 57);
  Button2 = MakeButton(this, "", PixelFont(QStringLiteral("Arial"), 16), 408, 136, 97, 25);
  Button3 = MakeButton(this, "ESCI", font(), 432, 215, 81, 41);
  SpinEdit1 = MakeSelector(this, 0, "Cifra delle migliaia", 192);
  SpinEdit2 = MakeSelector(this, 0, "Cifra delle centinaia", 232);
  SpinEdit3 = MakeSelector(this, 0, "Cifra delle decine", 272);
  SpinEdit4 = MakeSelector(this, 1, "Cifra delle unità", 312);
  Button4 = MakeButton(this, "ESEGUI IL REBUS N.", PixelFont(QStringLiteral("Arial"), 13), 16, 200,
                       169, 48);
  Panel1 = Place(new QLabel(QStringLiteral("0001 REBUS PRESENTI"), this), 8, 128, 193, 41);
  Panel1->setFont(PixelFont(QStringLiteral("Arial Narrow"), 16));
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel1->setAlignment(Qt::AlignCenter);
  StaticText1 = MakeLabel(
      this, "PER CHIUDERE LA FINESTRA DI GIOCO DEI REBUS USARE LA COMBINAZIONE ALT-F4 OPPURE", 10,
      80, 496, 17);
  StaticText2 =
      MakeLabel(this, "PORTARE IL CURSORE DEL MOUSE IN ALTO E CLICCARE SULLA X", 10, 96, 347, 17);
  selectors_[0] = SpinEdit1;
  selectors_[1] = SpinEdit2;
  selectors_[2] = SpinEdit3;
  selectors_[3] = SpinEdit4;

  QWidget* tabOrder[] = {Button1, Button2, Button3, SpinEdit1, SpinEdit2,
                         SpinEdit3, SpinEdit4, Button4};
  for (std::size_t i = 1; i < std::size(tabOrder); ++i) setTabOrder(tabOrder[i - 1], tabOrder[i]);

  // Wired last, so that no handler runs while the window is being built.
  connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
  connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
  connect(Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
  void (TForm1::*changes[4])() = {&TForm1::SpinEdit1Change, &TForm1::SpinEdit2Change,
                                   &TForm1::SpinEdit3Change, &TForm1::SpinEdit4Change};
  for (int i = 0; i < 4; ++i) {
    selectorValues_[i] = selectors_[i]->value();
    // QSpinBox also signals a value on Enter when it has not changed: only a
    // real change runs the handler.
    connect(selectors_[i], &QSpinBox::valueChanged, this, [this, i, change = changes[i]](int value) {
      if (value == selectorValues_[i]) return;
      selectorValues_[i] = value;
      (this->*change)();
    });
  }
}

void TForm1::Run(void (corvella::Launcher::*operation)()) {
  try {
    (launcher_.*operation)();
  } catch (const std::exception& error) {
    QMessageBox report(QMessageBox::Critical,
                       QString::fromStdString(corvella::ApplicationTitle(
                           QApplication::applicationFilePath().toStdString())),
                       QString::fromStdString(corvella::ErrorReportText(error.what())),
                       QMessageBox::Ok, this);
    // A path may hold anything, "<b>" included: it is shown as it is.
    report.setTextFormat(Qt::PlainText);
    report.exec();
  }
}

void TForm1::Button1Click() { Run(&corvella::Launcher::RandomRun); }
void TForm1::Button2Click() { Run(&corvella::Launcher::Recount); }
void TForm1::Button3Click() { close(); }
void TForm1::Button4Click() { Run(&corvella::Launcher::RunByNumber); }
void TForm1::FormShow() { Run(&corvella::Launcher::Recount); }
void TForm1::SpinEdit1Change() { Run(&corvella::Launcher::DigitRule); }
void TForm1::SpinEdit2Change() { Run(&corvella::Launcher::DigitRule); }
void TForm1::SpinEdit3Change() { Run(&corvella::Launcher::DigitRule); }
void TForm1::SpinEdit4Change() { Run(&corvella::Launcher::DigitRule); }

void TForm1::showEvent(QShowEvent* event) {
  // A show by the program, not a restore from the task bar, recounts before
  // the window is first painted.
  if (!event->spontaneous()) {
    KeepOnScreen();
    FormShow();
  }
  QWidget::showEvent(event);
}

void TForm1::KeepOnScreen() {
  // The window's position is in 96-dpi pixels; scaled up on a small screen it
  // could leave part of the window off the edge.
  if (!screen()) return;
  const QRect area = screen()->availableGeometry();
  const int left = std::max(area.left(), std::min(x(), area.right() + 1 - width()));
  const int top = std::max(area.top(), std::min(y(), area.bottom() + 1 - height()));
  if (left != x() || top != y()) move(left, top);
}

void TForm1::keyPressEvent(QKeyEvent* event) {
  // Enter presses the focused button, as Space does.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    if (auto* button = qobject_cast<QPushButton*>(focusWidget())) {
      button->click();
      return;
    }
  }
  QWidget::keyPressEvent(event);
}

std::string TForm1::LastRunText() const { return Button2->text().toStdString(); }
void TForm1::SetLastRunText(const std::string& text) {
  Button2->setText(QString::fromStdString(text));
  // A bare number tells a screen reader's user nothing: say what it is.
  Button2->setAccessibleName(QStringLiteral("Ultimo rebus eseguito: ") + Button2->text());
}
void TForm1::SetCountPanelText(const std::string& text) {
  Panel1->setText(QString::fromStdString(text));
}
int TForm1::Selector(int index) const { return selectors_[index]->value(); }
void TForm1::SetSelector(int index, int value) { selectors_[index]->setValue(value); }
corvella::platform::NativeWindow TForm1::Owner() const {
  return static_cast<corvella::platform::NativeWindow>(winId());
}
