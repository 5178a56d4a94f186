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

#include "design.h"
#include "errors.h"

namespace {

namespace design = corvella::design;

QFont PixelFont(const design::Font& wanted) {
  QFont font(QString::fromUtf8(wanted.face));
  font.setPixelSize(wanted.pixels);
  font.setBold(wanted.bold);
  return font;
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
  int valueFromText(const QString& text) const override { return corvella::SelectorReading(text.toStdString()); }
};

// One control of the design, as a widget of that kind.
QWidget* Make(QWidget* parent, const design::Control& control) {
  const QString caption = QString::fromUtf8(control.caption);
  QWidget* widget = nullptr;
  switch (control.kind) {
    case design::Kind::Label:
    case design::Kind::StaticText: {
      auto* label = new QLabel(caption, parent);
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      widget = label;
      break;
    }
    case design::Kind::Bevel: {
      auto* bevel = new QFrame(parent);
      bevel->setFrameStyle(QFrame::Box | QFrame::Sunken);
      widget = bevel;
      break;
    }
    case design::Kind::Button:
      widget = new QPushButton(caption, parent);
      break;
    case design::Kind::Selector: {
      auto* selector = new DigitSelector(parent);
      selector->setRange(0, 9);
      selector->setValue(design::StartingValue(control));
      selector->setKeyboardTracking(true);  // every typed digit is a change
      widget = selector;
      break;
    }
    case design::Kind::Panel: {
      auto* panel = new QLabel(caption, parent);
      panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
      panel->setAlignment(Qt::AlignCenter);
      widget = panel;
      break;
    }
  }
  widget->setObjectName(QString::fromUtf8(control.name));
  widget->setGeometry(control.box.left, control.box.top, control.box.width, control.box.height);
  widget->setFont(PixelFont(control.font));
  if (control.accessibleName) widget->setAccessibleName(QString::fromUtf8(control.accessibleName));
  return widget;
}

}  // namespace

TForm1::TForm1(corvella::Services services, QWidget* parent)
    : QWidget(parent), launcher_(*this, std::move(services)) {
  // The window font is "MS Sans Serif", drawn in Liberation Sans Narrow: the
  // regular cut is too wide for the closing hint's width.
  QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans Narrow"));
  setWindowTitle(QString::fromStdString(design::WindowCaption(CORVELLA_AUTHOR, CORVELLA_WEB_ADDRESS)));
  setFont(PixelFont(design::kWindowFont));
  QPalette colours = palette();
  colours.setColor(QPalette::Window, QColor(design::kColour.red, design::kColour.green, design::kColour.blue));
  setPalette(colours);
  setAutoFillBackground(true);
  move(design::kWindow.left, design::kWindow.top);
  setFixedSize(design::kWindow.width, design::kWindow.height);

  // Creation order is stacking order: the label and bevels lie beneath.
  for (const design::Control& control : design::kControls) Make(this, control);
  const auto named = [this]<typename Widget>(const char* name, Widget*& field) {
    field = findChild<Widget*>(QString::fromUtf8(name), Qt::FindDirectChildrenOnly);
  };
  named("Button1", Button1);
  named("Button2", Button2);
  named("Label1", Label1);
  named("Button3", Button3);
  named("SpinEdit1", SpinEdit1);
  named("SpinEdit2", SpinEdit2);
  named("SpinEdit3", SpinEdit3);
  named("SpinEdit4", SpinEdit4);
  named("Button4", Button4);
  named("Bevel1", Bevel1);
  named("Panel1", Panel1);
  named("Bevel2", Bevel2);
  named("StaticText1", StaticText1);
  named("StaticText2", StaticText2);
  selectors_[0] = SpinEdit1;
  selectors_[1] = SpinEdit2;
  selectors_[2] = SpinEdit3;
  selectors_[3] = SpinEdit4;

  const std::vector<const design::Control*> tabOrder = design::TabOrder();
  for (std::size_t i = 1; i < tabOrder.size(); ++i)
    setTabOrder(findChild<QWidget*>(QString::fromUtf8(tabOrder[i - 1]->name), Qt::FindDirectChildrenOnly),
                findChild<QWidget*>(QString::fromUtf8(tabOrder[i]->name), Qt::FindDirectChildrenOnly));

  // Wired last, so that no handler runs while the window is being built;
  // each button runs what the launcher says its name does.
  for (const design::Control& control : design::kControls)
    if (corvella::OperationOf(control.name) != corvella::Operation::kNone)
      connect(findChild<QPushButton*>(QString::fromUtf8(control.name), Qt::FindDirectChildrenOnly),
              &QPushButton::clicked, this, [this, name = control.name] { Press(name); });
  void (TForm1::*changes[4])() = {&TForm1::SpinEdit1Change, &TForm1::SpinEdit2Change,
                                   &TForm1::SpinEdit3Change, &TForm1::SpinEdit4Change};
  for (int i = 0; i < 4; ++i) {
    launcher_.SelectorShows(i, selectors_[i]->value());
    // QSpinBox also signals its value on Enter when it has not changed; the
    // launcher tells that from a change.
    connect(selectors_[i], &QSpinBox::valueChanged, this, changes[i]);
  }
}

void TForm1::Run(const std::function<void()>& operation) {
  try {
    operation();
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

void TForm1::Press(const char* control) {
  const corvella::Operation operation = corvella::OperationOf(control);
  if (operation == corvella::Operation::kClose) close();
  else Run([this, operation] { launcher_.Run(operation); });
}

void TForm1::Button1Click() { Press("Button1"); }
void TForm1::Button2Click() { Press("Button2"); }
void TForm1::Button3Click() { Press("Button3"); }
void TForm1::Button4Click() { Press("Button4"); }
void TForm1::FormShow() { Run([this] { launcher_.Recount(); }); }
void TForm1::SpinEdit1Change() { SelectorChange(0); }
void TForm1::SpinEdit2Change() { SelectorChange(1); }
void TForm1::SpinEdit3Change() { SelectorChange(2); }
void TForm1::SpinEdit4Change() { SelectorChange(3); }
void TForm1::SelectorChange(int index) { Run([this, index] { launcher_.SelectorShows(index, Selector(index)); }); }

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
  // Enter presses the focused control as the launcher says.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    QWidget* focused = focusWidget();
    auto* button = qobject_cast<QPushButton*>(focused);
    if (button && corvella::OperationOnEnter(focused->objectName().toStdString()) != corvella::Operation::kNone) {
      button->click();
      return;
    }
  }
  QWidget::keyPressEvent(event);
}

std::string TForm1::LastRunText() const { return Button2->text().toStdString(); }
void TForm1::SetLastRunText(const std::string& text) {
  Button2->setText(QString::fromStdString(text));
  Button2->setAccessibleName(QString::fromUtf8(corvella::design::kLastRunName) + Button2->text());
}
void TForm1::SetCountPanelText(const std::string& text) {
  Panel1->setText(QString::fromStdString(text));
}
int TForm1::Selector(int index) const { return selectors_[index]->value(); }
void TForm1::SetSelector(int index, int value) { selectors_[index]->setValue(value); }
corvella::platform::NativeWindow TForm1::Owner() const {
  return static_cast<corvella::platform::NativeWindow>(winId());
}
