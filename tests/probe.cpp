// Test probe built like the launcher: "probe" prints its base directory and
// puzzle count; "probe copy SRC DST" stages as the launcher does and prints the outcome.
#include <cstdio>
#include <exception>
#include <string>

#include "layout.h"
#include "staging.h"

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "copy") {
    try {
      corvella::CopyWholeFile(argv[2], argv[3]);
      std::puts("copied");
    } catch (const std::exception& error) {
      std::puts(error.what());
    }
    return 0;
  }
  const auto base = corvella::BaseDirectory();
  std::printf("%s\n%d\n", base.string().c_str(), corvella::ListPuzzles(base).count);
  return 0;
}
