// Baselines for start-up and memory: the barest Qt widget window, and the same
// with one line of text (built as bare_text_window), which pays for font setup.
#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("bare"));
  window.resize(528, 269);
#ifdef BARE_WITH_TEXT
  new QLabel(QStringLiteral("REBUS"), &window);
#endif
  window.show();
  return application.exec();
}
