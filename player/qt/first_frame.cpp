#include "first_frame.h"

#include <QBackingStore>
#include <QGuiApplication>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#if defined(CORVELLA_X11_BACKGROUND) && QT_CONFIG(xcb)
#include <xcb/xcb.h>
#define CORVELLA_X11 1
#endif

namespace corvella::player {
namespace {

// On X11 the display server itself fills the window with the ground when it
// maps it, so the window looks right at once without a frame of ours
// crossing to it. Elsewhere nothing is shown until the first frame.
void GroundUntilPainted(QWidget* window, QColor ground) {
#if defined(CORVELLA_X11)
  const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11 || !x11->connection()) return;
  const std::uint32_t pixel = ground.rgb() & 0xFFFFFF;  // a 24-bit TrueColor visual
  xcb_change_window_attributes(x11->connection(), xcb_window_t(window->winId()), XCB_CW_BACK_PIXEL, &pixel);
#else
  (void)window;
  (void)ground;
#endif
}

}  // namespace

FirstFrame::FirstFrame(QWidget* window, QColor ground, std::function<bool()> wanted)
    : window_(window), ground_(ground), wanted_(std::move(wanted)) {}

void FirstFrame::Shown() {
  if (shown_) return;
  shown_ = true;
  GroundUntilPainted(window_, ground_);
  // Started any earlier, the preparation would delay the map itself.
  QTimer::singleShot(0, this, &FirstFrame::Prepare);
}

void FirstFrame::Prepare() {
  // The memory the picture will be drawn in is made at the window's size and
  // made ready on another thread. Only where it was measured and checked: an
  // X11 or offscreen frame of whole 32-bit pixels.
  const QString platform = QGuiApplication::platformName();
  if (!wanted_() || !window_->isVisible() ||
      (platform != QLatin1String("xcb") && platform != QLatin1String("offscreen")))
    return;
  QBackingStore* store = window_->backingStore();
  QWindow* window = window_->windowHandle();
  if (!store || !window) return;
  const QSize size = window_->size();
  store->resize(size);
  store->beginPaint(QRegion(QRect(QPoint(0, 0), size)));
  const auto* frame = dynamic_cast<QImage*>(store->paintDevice());
  const bool packed = frame && (frame->format() == QImage::Format_RGB32 || frame->format() == QImage::Format_ARGB32 ||
                                frame->format() == QImage::Format_ARGB32_Premultiplied) &&
                      frame->bytesPerLine() == qsizetype(frame->width()) * 4;
  void* bits = packed ? const_cast<QImage*>(frame)->bits() : nullptr;
  const std::size_t bytes = packed ? std::size_t(frame->sizeInBytes()) : 0;
  store->endPaint();
  if (!bits) return;
  // Filled with the ground, should the toolkit show the frame before the
  // first paint.
  memory_.Prepare(bits, bytes, ground_.rgba());
  window->installEventFilter(this);
}

bool FirstFrame::eventFilter(QObject* watched, QEvent*) {
  memory_.Wait();
  watched->removeEventFilter(this);
  return false;
}

}  // namespace corvella::player
