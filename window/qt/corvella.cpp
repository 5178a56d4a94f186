// The launcher program: one window, the message loop, done.
#include <QApplication>
#include <QIcon>

#include "Unit1.h"

int main(int argc, char* argv[]) {
  // The launcher takes no arguments: the toolkit gets only the program's name,
  // so that options such as -style or -reverse change nothing.
  int toolkitArgc = argc > 0 ? 1 : 0;
  QApplication application(toolkitArgc, argv);
  application.setWindowIcon(QIcon(QStringLiteral(":/corvella/icon.png")));
  TForm1 Form1;
  Form1.show();
  return application.exec();
}
