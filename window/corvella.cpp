// The launcher program: one window, the message loop, done.
#include <QApplication>
#include <QIcon>

#include "Unit1.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  application.setWindowIcon(QIcon(QStringLiteral(":/corvella/icon.png")));
  TForm1 Form1;
  Form1.show();
  return application.exec();
}
