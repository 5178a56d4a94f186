// The launcher program: one window, the message loop, done.
#include <QApplication>

#include "Unit1.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  TForm1 Form1;
  Form1.show();
  return application.exec();
}
