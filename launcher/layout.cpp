// The install layout and the puzzle count.
#include "layout.h"

#include <bitset>
#include <cstdio>

#include "platform.h"

namespace corvella {

// Builds puzzle paths from numbers and reads numbers back out of file names, so PuzzleFile and
// PuzzleNumberOf must keep to one pattern: 42 becomes morlavin_0042.lim and reads back as 42.
// ListPuzzles applies that reading to the folder's regular files.
std::filesystem::path PuzzleFolder(const std::filesystem::path& base) { return base / "corvella"; }

std::filesystem::path PuzzleFile(const std::filesystem::path& base, int number) {
  return PuzzleFolder(base) / ("morlavin_" + FourDigits(number) + ".lim");
}

std::string FourDigits(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d", n);
  return text;
}

int PuzzleNumberOf(std::string_view name) {
  static constexpr std::string_view kPrefix = "morlavin_", kSuffix = ".lim";
  constexpr std::size_t kDigitsAt = kPrefix.size(), kSuffixAt = kDigitsAt + 4;
  // The exact length leaves room for four characters between prefix and suffix, so morlavin_42.lim
  // gives 0.
  if (name.size() != kSuffixAt + kSuffix.size() || !name.starts_with(kPrefix) ||
      !name.ends_with(kSuffix))
    return 0;
  int number = 0;
  for (char c : name.substr(kDigitsAt, 4)) {
    if (c < '0' || c > '9') return 0;
    number = number * 10 + (c - '0');
  }
  // morlavin_0000.lim also yields 0, so ListPuzzles skips it like a foreign name.
  return number;
}

PuzzleListing ListPuzzles(const std::filesystem::path& base) {
  // One flag per possible number: the numbers come out ascending with no sort.
  std::bitset<10000> present;
  // If the walk reports failure, the flags set so far are dropped and the count is 0.
  if (!platform::ForEachRegularFile(PuzzleFolder(base), [&](std::string_view name) {
        if (int number = PuzzleNumberOf(name)) present.set(static_cast<std::size_t>(number));
      }))
    return PuzzleListing{};
  PuzzleListing listing;
  listing.numbers.reserve(present.count());
  for (int number = 1; number < 10000; ++number)
    if (present.test(static_cast<std::size_t>(number))) listing.numbers.push_back(number);
  listing.count = static_cast<int>(listing.numbers.size());
  return listing;
}

}  // namespace corvella
