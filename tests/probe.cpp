// Test probe built like the launcher: "probe" prints its base directory (UTF-8)
// and puzzle count; "probe copy SRC DST" stages as the launcher does and prints
// the outcome; "probe hold FILE" keeps the file open, as a player showing a
// puzzle may, until its standard input ends; "probe report FILE" writes what
// "probe" prints into FILE, for a start that has no standard output to read.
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
  const std::string report = Utf8(base) + "\n" + std::to_string(corvella::ListPuzzles(base).count) + "\n";
  if (argc == 3 && std::string(argv[1]) == "report") {
    std::ofstream(FromUtf8(argv[2]), std::ios::binary) << report;
    return 0;
  }
  std::fputs(report.c_str(), stdout);
  return 0;
}
