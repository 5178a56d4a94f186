// The launcher program: one window, the message loop, done.
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QPixmap>

#include "Unit1.h"

namespace {

// The icon is read as the PNG it is. Left to find the format itself, the
// toolkit loads every image-format plugin, and the libraries they need, to
// look at the file: half a MiB the launcher would hold to the end.
QIcon WindowIcon() {
  QImageReader reader(QStringLiteral(":/corvella/icon.png"), "png");
  reader.setAutoDetectImageFormat(false);
  return QIcon(QPixmap::fromImage(reader.read()));
}

}  // namespace

int main(int argc, char* argv[]) {
  // The launcher takes no arguments: the toolkit gets only the program's name,
  // so that options such as -style or -reverse change nothing.
  int toolkitArgc = argc > 0 ? 1 : 0;
  QApplication application(toolkitArgc, argv);
  application.setWindowIcon(WindowIcon());
  TForm1 Form1;
  Form1.show();
  return application.exec();
}
