// Help in steps, as a rebus is taught: the things drawn, named; the first
// reading, with its letters; then the answer's letters one at a time, the
// last of which gives the solution.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "solving.h"

namespace corvella::player {

// The keys of a first reading, in reading order: its words in lower case,
// words not parted by a comma or a grapheme kept together ("lama, D re" gives
// "lama" and "re"; "NAVE + TTA" none).
std::vector<std::string> DrawnThings(std::string_view reading);

struct HelpStep {
  enum class Kind { kThings, kReading, kLetters };
  Kind kind = Kind::kLetters;
  std::string text;         // what the window says
  std::string detail;       // with kThings and kReading, the text without its caption
  std::size_t letters = 0;  // with kLetters, how many are given
};

// Every step a riddle's help gives, in order: "Le figure: lama, re" when the
// reading has keys, "Prima lettura: lama, D re" when there is a reading, then
// one step a letter.
std::vector<HelpStep> HelpSteps(const Riddle& riddle);

}  // namespace corvella::player
