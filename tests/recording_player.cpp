// A stand-in for the puzzle player in tests: each start writes, beside itself,
// a file started.<unique> holding the number of arguments it got and the
// working file's content as it found it. Built for every system, so a test
// under Wine starts a real Windows program, as the launcher would.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "layout.h"

int main(int argc, char**) {
  const std::filesystem::path base = corvella::BaseDirectory();
  std::ostringstream record;
  record << "arguments " << argc - 1 << "\n";
  if (std::ifstream staged{corvella::WorkingFile(base), std::ios::binary}) record << staged.rdbuf();
  std::random_device entropy;
  const std::string unique = std::to_string(entropy()) + "-" +
      std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
  // Written under another name and renamed, so a reader never sees half a record.
  const std::filesystem::path partial = base / (".record." + unique);
  {
    std::ofstream out(partial, std::ios::binary);
    out << record.str();
  }
  std::error_code ignored;
  std::filesystem::rename(partial, base / ("started." + unique), ignored);
  return 0;
}
