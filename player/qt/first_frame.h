// The start-up work that gets a window's first frame on screen sooner, kept
// out of the window: on X11 the display server fills the window with its
// ground as it maps it, so it looks right at once; and the memory the first
// frame is drawn in is made ready on another thread while the window is on
// its way to the screen (see docs/benchmarks.md for what each step saves).
#pragma once

#include <QColor>
#include <QObject>

#include <functional>

#include "frame_memory.h"

class QWidget;

namespace corvella::player {

class FirstFrame : public QObject {
 public:
  // `wanted` says whether the frame is still worth preparing (the window is
  // still waiting for its picture).
  FirstFrame(QWidget* window, QColor ground, std::function<bool()> wanted);

  // From the window's show event: the server's fill now, before the window
  // is mapped; the frame memory once it is on its way.
  void Shown();
  // From the window's event handler: every event waits until the frame
  // memory is ready, since any may draw into it or have it let go.
  void Wait() { memory_.Wait(); }

 protected:
  // The native window's own events wait too.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Prepare();

  QWidget* window_;
  QColor ground_;
  std::function<bool()> wanted_;
  bool shown_ = false;
  FrameMemory memory_;
};

}  // namespace corvella::player
