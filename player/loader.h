// Reading a puzzle picture for the player, safely: any file gives either an
// image no larger than the screen needs or a message to show instead.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

class QIODevice;

struct LoadedPuzzle {
  QImage image;     // null when the file cannot be shown
  QString message;  // why, in Italian, when image is null
};

// Files above this size are not read: no puzzle picture needs it.
constexpr qint64 kMaxPuzzleBytes = 256LL * 1024 * 1024;
// Raster pictures declaring more pixels than this are refused (about 256 MiB
// at 4 bytes a pixel); vectors are drawn at screen size whatever they declare.
constexpr qint64 kMaxDecodedPixels = 64LL * 1024 * 1024;

// Loads the picture in the file at `path`, told apart by content, fitted
// within `screen` where the format can decode at a smaller size.
LoadedPuzzle LoadPuzzle(const QString& path, QSize screen);

// The same from an open device holding the whole file.
LoadedPuzzle LoadPuzzle(QIODevice& device, QSize screen);
