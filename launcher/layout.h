// The launcher's side of the install layout: where it finds its puzzles, and
// which folder entries count as puzzles; the rest (the base directory, the
// working file, the player) the players share with it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "install_layout.h"

namespace corvella {

std::filesystem::path PuzzleFolder(const std::filesystem::path& base);        // base/corvella
std::filesystem::path PuzzleFile(const std::filesystem::path& base, int number);

// n in four decimal digits with leading zeros: 7 -> "0007".
std::string FourDigits(int n);

// The puzzle number a folder entry's name stands for, or 0 when the name is not
// exactly morlavin_NNNN.lim with NNNN from 0001 to 9999.
int PuzzleNumberOf(std::string_view name);

struct PuzzleListing {
  int count = -1;            // -1 when the folder cannot be listed
  std::vector<int> numbers;  // the installed puzzle numbers, ascending
};

// Lists the puzzle folder afresh: regular files, or links to them, with puzzle names.
PuzzleListing ListPuzzles(const std::filesystem::path& base);

}  // namespace corvella
