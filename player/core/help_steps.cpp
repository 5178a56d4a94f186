// The help's steps.
#include "help_steps.h"

#include "utf8.h"

namespace corvella::player {
namespace {

// Covers ASCII and the accented capitals of Latin-1; 0xD7 is the multiplication sign, which lies
// among them but is no letter.
bool Capital(char32_t c) { return (c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7); }
// 0xF7, the division sign, is left out for the same reason.
bool Small(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= 0xDF && c <= 0xFF && c != 0xF7); }
bool Blank(char32_t c) { return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == 0xA0; }

}  // namespace

// Holds one key back until the next one starts or the text ends. In "lama, D re", the comma and
// then D clear `joinable`, so "re" pushes "lama" and starts afresh; "re" itself is pushed after
// the loop. A reading that is not valid UTF-8 gives no keys.
std::vector<std::string> DrawnThings(std::string_view reading) {
  std::u32string text;
  if (!DecodeUtf8(reading, text)) return {};
  std::vector<std::string> things;
  std::u32string key;      // the key being read
  bool joinable = false;   // a key ended by blanks only, which the next word may continue
  std::size_t at = 0;
  while (at < text.size()) {
    if (Blank(text[at])) {
      ++at;
      continue;
    }
    // A word runs to a blank or a comma.
    std::size_t end = at;
    while (end < text.size() && !Blank(text[end]) && text[end] != U',') ++end;
    const std::u32string word = text.substr(at, end - at);
    bool small = false, capital = false;
    for (char32_t c : word) {
      small = small || Small(c);
      capital = capital || Capital(c);
    }
    // A word with any capital, or with no small letter at all, is not part of a key: "Re" and "+"
    // both part the keys around them.
    if (small && !capital) {
      if (!(joinable && !key.empty())) {
        if (!key.empty()) things.push_back(EncodeUtf8(key));
        key.clear();
      } else {
        key += U' ';
      }
      key += word;
      joinable = true;
    } else if (!word.empty()) {
      joinable = false;  // a grapheme or a sign parts two keys
    }
    at = end;
    // A comma at the start of a turn leaves `word` empty, so stepping over it here is what moves
    // the loop on.
    if (at < text.size() && text[at] == U',') {
      joinable = false;
      ++at;
    }
  }
  if (!key.empty()) things.push_back(EncodeUtf8(key));
  return things;
}

std::vector<HelpStep> HelpSteps(const Riddle& riddle) {
  std::vector<HelpStep> steps;
  const std::vector<std::string> things = DrawnThings(riddle.reading);
  if (!things.empty()) {
    std::string named;
    // The separator goes before each name but the first, so the list has no trailing comma.
    for (std::size_t i = 0; i < things.size(); ++i) named += (i ? ", " : "") + things[i];
    steps.push_back({HelpStep::Kind::kThings, "Le figure: " + named, named, 0});
  }
  if (!riddle.reading.empty())
    steps.push_back({HelpStep::Kind::kReading, "Prima lettura: " + riddle.reading, riddle.reading, 0});
  const std::size_t letters = LetterCount(riddle.solution);
  // Counts from 1 up to and including `letters`, so the last step gives them all; a count of 0
  // adds no step.
  for (std::size_t given = 1; given <= letters; ++given)
    steps.push_back({HelpStep::Kind::kLetters, HintPattern(riddle.solution, given), {}, given});
  return steps;
}

}  // namespace corvella::player
