// Reading a puzzle picture for the player.
#include "loader.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace {

LoadedPuzzle Refuse(const QString& message) { return LoadedPuzzle{QImage(), message}; }

QString NotAPicture() {
  return QStringLiteral("Il rebus non si può mostrare: il file non contiene un'immagine leggibile "
                        "oppure è danneggiato.");
}

// libjpeg fills a cut-off JPEG with grey and calls it a success; a whole one
// ends with the end-of-image marker, give or take some trailing padding.
bool IsCutOffJpeg(QIODevice& device) {
  if (!device.peek(3).startsWith(QByteArray("\xFF\xD8\xFF", 3))) return false;
  const qint64 size = device.size();
  const qint64 tail = qMin<qint64>(size, 4096);
  QByteArray bytes;
  if (device.seek(size - tail)) bytes = device.read(tail);
  device.seek(0);
  return !bytes.contains(QByteArray("\xFF\xD9", 2));
}

}  // namespace

LoadedPuzzle LoadPuzzle(const QString& path, QSize screen) {
  const QFileInfo info(path);
  if (info.isDir())
    return Refuse(QStringLiteral("Il rebus non si può mostrare: al posto del file %1 c'è una cartella.")
                      .arg(path));
  QFile file(path);
  if (!info.exists() || !file.open(QIODevice::ReadOnly))
    return Refuse(QStringLiteral("Nessun rebus da mostrare: il file %1 non esiste o non si può aprire.")
                      .arg(path));
  return LoadPuzzle(file, screen);
}

LoadedPuzzle LoadPuzzle(QIODevice& device, QSize screen) {
  const qint64 size = device.size();
  if (size == 0) return Refuse(QStringLiteral("Il file del rebus è vuoto."));
  if (size > kMaxPuzzleBytes)
    return Refuse(QStringLiteral("Il file del rebus è troppo grande per essere mostrato."));

  if (IsCutOffJpeg(device)) return Refuse(NotAPicture());

  QImageReader reader(&device);
  reader.setDecideFormatFromContent(true);
  reader.setAutoTransform(true);
  reader.setAllocationLimit(static_cast<int>(kMaxDecodedPixels * 4 / (1024 * 1024)));
  if (!reader.canRead()) return Refuse(NotAPicture());
  const QByteArray format = reader.format();

  const QSize declared = reader.size();
  if (declared.isValid()) {
    // Vectors render at any size. Every raster format is bounded by its
    // declared size: even libjpeg, which decodes straight to an eighth of it,
    // still reads every block, so a 1 KB file declaring 50,000 x 50,000
    // pixels would cost seconds.
    const bool vector = format == "svg" || format == "svgz";
    if (!vector && qint64(declared.width()) * declared.height() > kMaxDecodedPixels)
      return Refuse(QStringLiteral("L'immagine del rebus è troppo grande per essere mostrata."));
    const bool larger = declared.width() > screen.width() || declared.height() > screen.height();
    if (!screen.isEmpty() && (vector || (format == "jpeg" && larger)))
      reader.setScaledSize(declared.scaled(screen, Qt::KeepAspectRatio));
  }

  QImage image = reader.read();
  if (image.isNull()) return Refuse(NotAPicture());
  return LoadedPuzzle{image, QString()};
}
