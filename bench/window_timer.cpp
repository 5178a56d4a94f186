// Times programs to their first mapped window on an X server, and reads their
// peak memory then.
//   window_timer start PROGRAM            fork/exec to the first top-level window mapped
//   window_timer click PROGRAM X Y        start PROGRAM, then a real pointer click at
//                                         client X,Y to the next top-level window mapped
// Prints "<milliseconds> <peak KiB of the program whose window it was>".
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

using Clock = std::chrono::steady_clock;

static double Ms(Clock::time_point since) {
  return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

// Waits for the next top-level window to be mapped (no window manager: its parent is the root).
static Window NextMapped(Display* display, double timeoutMs) {
  const auto start = Clock::now();
  while (Ms(start) < timeoutMs) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == MapNotify && !event.xmap.override_redirect) return event.xmap.window;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return 0;
}

static long WindowPid(Display* display, Window window) {
  Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True), type;
  int format;
  unsigned long items, after;
  unsigned char* data = nullptr;
  long pid = 0;
  if (pidAtom && XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                                    &items, &after, &data) == Success && data && items == 1)
    pid = *reinterpret_cast<long*>(data);
  if (data) XFree(data);
  return pid;
}

static long PeakKiB(long pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

static pid_t Start(const char* program) {
  pid_t pid = fork();
  if (pid == 0) {
    execl(program, program, static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 3;
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);
  const std::string mode = argv[1];
  auto start = Clock::now();
  pid_t child = Start(argv[2]);
  Window window = NextMapped(display, 20000);
  double ms = Ms(start);
  long measured = child;
  if (window && mode == "click" && argc == 5) {
    std::this_thread::sleep_for(std::chrono::milliseconds(700));  // let it settle
    int rootX, rootY;
    Window unused;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), std::atoi(argv[3]),
                          std::atoi(argv[4]), &rootX, &rootY, &unused);
    XTestFakeMotionEvent(display, -1, rootX, rootY, 0);
    XSync(display, False);
    start = Clock::now();
    XTestFakeButtonEvent(display, 1, True, 0);
    XTestFakeButtonEvent(display, 1, False, 0);
    XFlush(display);
    window = NextMapped(display, 20000);
    ms = Ms(start);
    measured = window ? WindowPid(display, window) : 0;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // let it paint
  long peak = measured > 0 ? PeakKiB(measured) : -1;
  std::printf("%.1f %ld\n", window ? ms : -1.0, peak);
  if (measured > 0 && measured != child) kill(static_cast<pid_t>(measured), SIGTERM);
  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
  XCloseDisplay(display);
  return window ? 0 : 1;
}
