// write_hostile_pngs GOOD_PNG DIR: writes the PNGs of hostile_png.h into DIR,
// and DIR/expected.tsv with their outcomes, for a test runner in the shell.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "hostile_png.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: write_hostile_pngs GOOD_PNG DIR\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::stringstream good;
  good << in.rdbuf();
  std::ofstream table(std::string(argv[2]) + "/expected.tsv", std::ios::binary);
  for (const hostile_png::File& file : hostile_png::Files(good.str())) {
    std::ofstream(std::string(argv[2]) + "/" + file.name, std::ios::binary) << file.bytes;
    table << file.name << '\t' << file.outcome << "\t-\n";
  }
  return table ? 0 : 1;
}
