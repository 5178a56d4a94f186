// Test probe built like the launcher: "probe" prints its base directory (UTF-8)
// and puzzle count; "probe copy SRC DST" stages as the launcher does and prints
// the outcome; "probe hold FILE" keeps the file open, as a player showing a
// puzzle may, until its standard input ends.
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <string>

#include "layout.h"
#include "staging.h"

namespace {
std::string Utf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}
std::filesystem::path FromUtf8(const std::string& text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}
}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "copy") {
    try {
      corvella::CopyWholeFile(FromUtf8(argv[2]), FromUtf8(argv[3]));
      std::puts("copied");
    } catch (const std::exception& error) {
      std::puts(error.what());
    }
    return 0;
  }
  if (argc == 3 && std::string(argv[1]) == "hold") {
    std::ifstream held(FromUtf8(argv[2]), std::ios::binary);
    std::puts(held ? "held" : "not held");
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
    return 0;
  }
  const auto base = corvella::BaseDirectory();
  std::printf("%s\n%d\n", Utf8(base).c_str(), corvella::ListPuzzles(base).count);
  return 0;
}
