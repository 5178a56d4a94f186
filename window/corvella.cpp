// The launcher program: one window, the message loop, done.
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>

#include "Unit1.h"
#include "icon_pixels.h"

int main(int argc, char* argv[]) {
  // Comes first because QPixmap and widgets need it; declared before Form1, it also outlives the
  // window.
  QApplication application(argc, argv);
  // QImage reads kIconPixels in place, without a copy.
  const QImage icon(reinterpret_cast<const uchar*>(kIconPixels), kIconSize, kIconSize,
                    QImage::Format_ARGB32);
  application.setWindowIcon(QIcon(QPixmap::fromImage(icon)));
  TForm1 Form1;
  Form1.show();
  return application.exec();
}
