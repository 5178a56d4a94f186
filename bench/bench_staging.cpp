// Times staging a 1 MB and a 50 MB puzzle against cp of the same file. The two
// alternate round by round, so both meet the same disk state; medians are kept.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "layout.h"
#include "staging.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

template <typename F>
static double Ms(F f) {
  auto start = Clock::now();
  f();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

static double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

int main() {
  fs::path base = fs::temp_directory_path() / "corvella-bench-staging";
  fs::create_directories(corvella::PuzzleFolder(base));
  std::ofstream(base / "empty.lim").flush();
  const auto quoted = [](const fs::path& p) { return "'" + p.string() + "'"; };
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
    // cp runs as a process of its own: the same cp copying an empty file
    // measures its start-up, which is taken off.
    const std::string cp = "cp " + quoted(puzzle) + " " + quoted(base / "cp-copy.lim");
    const std::string cpEmpty = "cp " + quoted(base / "empty.lim") + " " + quoted(base / "cp-empty.lim");
    std::vector<double> stage, copy, start;
    corvella::StagePuzzle(base, puzzle);
    (void)std::system(cp.c_str());
    // A pause after each step lets the disk finish what the step left behind
    // (staging frees the earlier working file after it returns).
    const auto settle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(100)); };
    for (int round = 0; round < 21; ++round) {
      stage.push_back(Ms([&] { corvella::StagePuzzle(base, puzzle); }));
      settle();
      copy.push_back(Ms([&] { (void)std::system(cp.c_str()); }));
      settle();
      start.push_back(Ms([&] { (void)std::system(cpEmpty.c_str()); }));
    }
    std::printf("staging a %d MB puzzle\t%.2f\tcp, less its process start (%.2f ms)\t%.2f\tms\n", megabytes,
                Median(stage), Median(start), Median(copy) - Median(start));
  }
  fs::remove_all(base);
  return 0;
}
