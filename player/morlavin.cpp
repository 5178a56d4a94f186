// The puzzle player: shows the working file beside it, maximized.
#include <QApplication>
#include <QScreen>

#include "PlayerWindow.h"
#include "layout.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QScreen* screen = QGuiApplication::primaryScreen();
  const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
  const QString working = QString::fromStdString(corvella::WorkingFile(corvella::BaseDirectory()).string());

  PlayerWindow window(LoadPuzzle(working, available.size() * ratio));
  // Without a window manager a maximize request does nothing: fill the screen ourselves.
  window.setGeometry(available);
  window.showMaximized();
  return application.exec();
}
