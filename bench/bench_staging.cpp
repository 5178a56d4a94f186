// Times staging a 1 MB and a 50 MB puzzle against cp of the same file.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "layout.h"
#include "staging.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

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

int main() {
  fs::path base = fs::temp_directory_path() / "corvella-bench-staging";
  fs::create_directories(corvella::PuzzleFolder(base));
  for (int megabytes : {1, 50}) {
    fs::path puzzle = corvella::PuzzleFile(base, megabytes);
    {
      std::ofstream out(puzzle, std::ios::binary);
      std::string block(1 << 20, '\0');
      for (int i = 0; i < megabytes; ++i) {
        for (std::size_t j = 0; j < block.size(); ++j) block[j] = static_cast<char>((i * 31 + j * 7) & 0xff);
        out.write(block.data(), static_cast<std::streamsize>(block.size()));
      }
    }
    const std::string cp = "cp '" + puzzle.string() + "' '" + (base / "cp-copy.lim").string() + "'";
    // cp runs as a process of its own: its start-up is measured with `true` and taken off.
    const double spawn = BestMs([] { (void)std::system("true"); }, 15);
    const double copy = BestMs([&] { (void)std::system(cp.c_str()); }, 15) - spawn;
    const double stage = BestMs([&] { corvella::StagePuzzle(base, puzzle); }, 15);
    std::printf("staging a %d MB puzzle\t%.2f\tcp, less its process start\t%.2f\tms\n", megabytes,
                stage, copy);
  }
  fs::remove_all(base);
  return 0;
}
