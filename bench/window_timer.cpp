// Times a program to its first window mapped on an X server and to the
// picture's pixels in that window, and samples the memory of its process tree.
//   window_timer [--colour RRGGBB] [--click X Y] PROGRAM [ARGS...]
// --colour: also wait until the pixel at the window's centre shows this colour
//   (within 24 per channel), i.e. the picture is on screen, not only the window.
// --click: start PROGRAM, let its window settle, then press at its client X,Y
//   and time from the press to the next window mapped (and its pixels).
// Prints "<ms to mapped> <ms to pixels, or -1> <peak PSS KiB of the process
// tree> <peak RSS KiB of the program>": PSS counts pages shared between the
// tree's processes once. Needs no window manager.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

// With CORVELLA_BENCH_MARKS set, the timer's own moments join the player's
// marks on the same clock: the exec, the map and the pixels seen.
void Mark(const char* name, Clock::time_point at) {
  if (!std::getenv("CORVELLA_BENCH_MARKS")) return;
  std::fprintf(stderr, "mark timer %s %.2f\n", name,
               std::chrono::duration<double, std::milli>(at.time_since_epoch()).count());
}

double Ms(Clock::time_point since) { return std::chrono::duration<double, std::milli>(Clock::now() - since).count(); }

long StatusKiB(long pid, const char* field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field, 0) == 0) return std::strtol(line.c_str() + std::strlen(field), nullptr, 10);
  return 0;
}

long PssKiB(long pid) {
  std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
  for (std::string line; std::getline(rollup, line);)
    if (line.rfind("Pss:", 0) == 0) return std::strtol(line.c_str() + 4, nullptr, 10);
  return 0;
}

void Tree(long pid, std::vector<long>& out) {
  out.push_back(pid);
  std::ifstream list("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  for (long child; list >> child;) Tree(child, out);
}

// Peak figures of one process tree, sampled while the timer waits.
struct Memory {
  long root = 0, peakPss = 0, peakRss = 0;
  Clock::time_point last;
  void Sample() {
    if (root <= 0 || Ms(last) < 5) return;
    last = Clock::now();
    std::vector<long> tree;
    Tree(root, tree);
    long pss = 0;
    for (long pid : tree) pss += PssKiB(pid);
    peakPss = std::max(peakPss, pss);
    peakRss = std::max(peakRss, StatusKiB(root, "VmHWM:"));
  }
};

// Waits for the next top-level window mapped (no window manager: its parent is the root).
Window NextMapped(Display* display, double timeoutMs, Memory& memory) {
  const auto start = Clock::now();
  while (Ms(start) < timeoutMs) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == MapNotify && !event.xmap.override_redirect) return event.xmap.window;
    }
    memory.Sample();
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  return 0;
}

// Polls the pixel at the window's centre on the root window until it shows `colour`.
bool ShowsColour(Display* display, Window window, unsigned long colour, double timeoutMs, Memory& memory) {
  const auto start = Clock::now();
  while (Ms(start) < timeoutMs) {
    XWindowAttributes attributes;
    int x = 0, y = 0;
    Window unused;
    if (XGetWindowAttributes(display, window, &attributes) &&
        XTranslateCoordinates(display, window, DefaultRootWindow(display), attributes.width / 2,
                              attributes.height / 2, &x, &y, &unused)) {
      XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
      if (image) {
        const unsigned long pixel = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        bool near = true;
        for (int shift : {16, 8, 0})
          near = near && std::abs(int((pixel >> shift) & 0xFF) - int((colour >> shift) & 0xFF)) <= 24;
        if (near) return true;
      }
    }
    memory.Sample();
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  return false;
}

long WindowPid(Display* display, Window window) {
  Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True), type;
  int format;
  unsigned long items, after;
  unsigned char* data = nullptr;
  long pid = 0;
  if (pidAtom && XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                                    &after, &data) == Success && data && items == 1)
    pid = *reinterpret_cast<long*>(data);
  if (data) XFree(data);
  return pid;
}

void EndTree(long pid) {
  std::vector<long> tree;
  Tree(pid, tree);
  for (long p : tree) kill(static_cast<pid_t>(p), SIGKILL);
}

}  // namespace

int main(int argc, char** argv) {
  int at = 1;
  long colour = -1;
  int clickX = -1, clickY = -1;
  for (; at < argc && argv[at][0] == '-'; ++at) {
    if (!std::strcmp(argv[at], "--colour") && at + 1 < argc) colour = std::strtol(argv[++at], nullptr, 16);
    else if (!std::strcmp(argv[at], "--click") && at + 2 < argc) clickX = std::atoi(argv[++at]), clickY = std::atoi(argv[++at]);
    else return 2;
  }
  if (at >= argc) return 2;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 3;
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);

  auto start = Clock::now();
  Mark("exec", start);
  const pid_t child = fork();
  if (child == 0) {
    execvp(argv[at], argv + at);
    _exit(127);
  }
  Memory memory;
  memory.root = child;
  Window window = NextMapped(display, 20000, memory);
  double mapped = Ms(start), shown = -1;
  Mark("mapped", Clock::now());
  if (window && clickX >= 0) {
    Memory settle;
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    int rootX, rootY;
    Window unused;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), clickX, clickY, &rootX, &rootY, &unused);
    XTestFakeMotionEvent(display, -1, rootX, rootY, 0);
    XSync(display, False);
    start = Clock::now();
    XTestFakeButtonEvent(display, 1, True, 0);
    XTestFakeButtonEvent(display, 1, False, 0);
    XFlush(display);
    window = NextMapped(display, 20000, settle);
    mapped = Ms(start);
    memory = Memory();
    memory.root = window ? WindowPid(display, window) : 0;
  }
  if (window && colour >= 0 && ShowsColour(display, window, static_cast<unsigned long>(colour), 20000, memory)) {
    shown = Ms(start);
    Mark("pixels", Clock::now());
  }
  // A little longer, for what the program does once its picture is up.
  for (const auto settled = Clock::now(); Ms(settled) < 300;) {
    memory.Sample();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::printf("%.1f %.1f %ld %ld\n", window ? mapped : -1.0, shown, memory.peakPss, memory.peakRss);
  if (memory.root > 0 && memory.root != child) EndTree(memory.root);
  EndTree(child);
  waitpid(child, nullptr, 0);
  XCloseDisplay(display);
  return window ? 0 : 1;
}
