// The launcher's one window: its controls, laid out as designed, wired to the
// launching logic, and the one place where an operation's error is reported.
#pragma once

#include <QWidget>

#include <functional>

#include "launcher.h"

class QFrame;
class QLabel;
class QPushButton;
class QSpinBox;

class TForm1 : public QWidget, public corvella::Displays {
  Q_OBJECT

 public:
  explicit TForm1(corvella::Services services = corvella::Services::System(),
                  QWidget* parent = nullptr);

  QPushButton* Button1;  // random run
  QPushButton* Button2;  // last-run display; a press recounts
  QLabel* Label1;
  QPushButton* Button3;  // exit
  QSpinBox* SpinEdit1;   // thousands
  QSpinBox* SpinEdit2;   // hundreds
  QSpinBox* SpinEdit3;   // tens
  QSpinBox* SpinEdit4;   // units
  QPushButton* Button4;  // run by number
  QFrame* Bevel1;
  QLabel* Panel1;        // count panel
  QFrame* Bevel2;
  QLabel* StaticText1;
  QLabel* StaticText2;

  const corvella::Launcher& Logic() const { return launcher_; }

  // Displays
  std::string LastRunText() const override;
  void SetLastRunText(const std::string& text) override;
  void SetCountPanelText(const std::string& text) override;
  int Selector(int index) const override;
  void SetSelector(int index, int value) override;
  corvella::platform::NativeWindow Owner() const override;

 public slots:
  void Button1Click();
  void Button2Click();
  void Button3Click();
  void Button4Click();
  void FormShow();
  void SpinEdit2Change();
  void SpinEdit3Change();
  void SpinEdit4Change();
  void SpinEdit1Change();

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // The control named so was pressed: what the launcher says it does.
  void Press(const char* control);
  // Runs one operation; an error it raises is shown in the error report and
  // the window goes on.
  void Run(const std::function<void()>& operation);
  // A selector's value changed, or may have: the launcher runs the digit rule
  // if it did.
  void SelectorChange(int index);
  void KeepOnScreen();

  QSpinBox* selectors_[4];
  corvella::Launcher launcher_;
};
