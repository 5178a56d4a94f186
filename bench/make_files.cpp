// Makes the benchmark's pictures from a bundled puzzle: the same puzzle as a
// 1600 x 1200 PNG, and a 6000 x 4000 photo-like JPEG, both showing the
// puzzle's cream at their centre so the timer can see them arrive.
//   make_files PUZZLE.svg OUT_DIR
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdint>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  int toolkitArgc = 1;
  QGuiApplication application(toolkitArgc, argv);
  const QColor cream(0xFB, 0xF6, 0xE9);
  const QString out = QString::fromLocal8Bit(argv[2]);

  QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
  if (!renderer.isValid()) return 1;
  QImage png(1600, 1200, QImage::Format_RGB32);
  png.fill(cream);
  QPainter painter(&png);
  const QSize fitted = renderer.defaultSize().scaled(png.size(), Qt::KeepAspectRatio);
  renderer.render(&painter, QRectF(QPointF((1600 - fitted.width()) / 2.0, (1200 - fitted.height()) / 2.0), fitted));
  painter.end();
  if (!png.save(out + QStringLiteral("/puzzle.png"))) return 1;

  // Noise over a gradient compresses like a photo, not like a flat picture.
  QImage photo(6000, 4000, QImage::Format_RGB32);
  std::uint32_t seed = 12345;
  for (int y = 0; y < photo.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
    for (int x = 0; x < photo.width(); ++x) {
      seed = seed * 1664525u + 1013904223u;
      const int noise = int(seed >> 27) - 16;
      line[x] = qRgb(qBound(0, 48 + x / 30 + noise, 255), qBound(0, 96 + y / 25 + noise, 255),
                     qBound(0, 160 + noise, 255));
    }
  }
  QPainter(&photo).fillRect(2400, 1600, 1200, 800, cream);
  QImageWriter writer(out + QStringLiteral("/photo.jpg"), "jpeg");
  writer.setQuality(90);
  return writer.write(photo) ? 0 : 1;
}
