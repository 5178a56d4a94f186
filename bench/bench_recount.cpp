// Times the recount of a 9,999-puzzle folder against a plain readdir loop over it.
#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "layout.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Fills a puzzle folder with 9,999 one-byte puzzles and 100 empty strays, then times a bare
// readdir loop and ListPuzzles over it, both through BestMs, which keeps the fastest of 30 rounds.
// ReaddirLoop also counts strays and the "." and ".." entries, so its time is the baseline and its
// count is not printed.
static int ReaddirLoop(const fs::path& folder) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return -1;
  int n = 0;
  while (readdir(dir)) ++n;
  closedir(dir);
  return n;
}

template <typename F>
static double BestMs(F f, int rounds) {
  double best = 1e9;
  for (int i = 0; i < rounds; ++i) {
    auto start = Clock::now();
    f();
    best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  return best;
}

int main(int argc, char** argv) {
  fs::path base = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "corvella-bench-recount";
  fs::create_directories(corvella::PuzzleFolder(base));
  for (int n = 1; n <= 9999; ++n) std::ofstream(corvella::PuzzleFile(base, n)) << 'x';
  for (int n = 0; n < 100; ++n) std::ofstream(corvella::PuzzleFolder(base) / (".stray" + std::to_string(n)));
  const int rounds = 30;
  // Storing each result in a volatile keeps the compiler from dropping the timed calls as unused
  // work.
  volatile int sink = 0;
  double baseline = BestMs([&] { sink = ReaddirLoop(corvella::PuzzleFolder(base)); }, rounds);
  double recount = BestMs([&] { sink = corvella::ListPuzzles(base).count; }, rounds);
  // One row: what, its figure, the baseline, the baseline's figure, the unit.
  std::printf("recount of 9,999 puzzles and 100 strays (count %d)\t%.2f\tplain readdir loop\t%.2f\tms\n",
              corvella::ListPuzzles(base).count, recount, baseline);
  // A folder named on the command line stays on disk with its files; the temporary one is deleted.
  if (argc <= 1) fs::remove_all(base);
  return 0;
}
