// Baseline for start-up and memory: the barest Qt widget window.
#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("bare"));
  window.resize(528, 269);
  window.show();
  return application.exec();
}
