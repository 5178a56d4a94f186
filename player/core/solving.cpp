// Comparing answers and making hints.
#include "solving.h"

#include "messages.h"
#include "utf8.h"

namespace corvella::player {
namespace {

std::u32string Decode(std::string_view text) {
  // Text here has passed the solution rule, or came from the window's own
  // field; bytes that are not UTF-8 are taken one character each.
  std::u32string out;
  if (DecodeUtf8(text, out)) return out;
  out.clear();
  for (char c : text) out.push_back(std::uint8_t(c));
  return out;
}

bool Ignored(char32_t c) {
  return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == U'\'' || c == U'`' || c == 0xB4 ||
         c == 0x2018 || c == 0x2019 || c == 0xA0 || (c >= 0x300 && c <= 0x36F);  // combining accents
}

// Lower case without its accent, for the Latin letters Italian and its
// neighbours write; anything else lower-cased where ASCII, else as it is.
char32_t Plain(char32_t c) {
  if (c >= U'A' && c <= U'Z') return c + 32;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) c += 32;  // Latin-1 capitals
  static constexpr struct {
    char32_t from, to;
    char32_t base;
  } kAccented[] = {{0xE0, 0xE5, U'a'}, {0xE7, 0xE7, U'c'}, {0xE8, 0xEB, U'e'}, {0xEC, 0xEF, U'i'},
                   {0xF1, 0xF1, U'n'}, {0xF2, 0xF6, U'o'}, {0xF8, 0xF8, U'o'}, {0xF9, 0xFC, U'u'},
                   {0xFD, 0xFD, U'y'}, {0xFF, 0xFF, U'y'}};
  for (const auto& range : kAccented)
    if (c >= range.from && c <= range.to) return range.base;
  return c;
}

std::string Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\n\r");
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(" \t\n\r") - first + 1));
}

}  // namespace

std::optional<Riddle> SplitDescription(std::string_view description) {
  const auto equals = description.rfind('=');
  if (equals == std::string_view::npos) return std::nullopt;
  Riddle riddle{Trimmed(description.substr(0, equals)), Trimmed(description.substr(equals + 1))};
  if (AnswerKey(riddle.solution).empty()) return std::nullopt;
  return riddle;
}

std::string AnswerKey(std::string_view text) {
  std::u32string key;
  for (char32_t c : Decode(text))
    if (!Ignored(c)) key.push_back(Plain(c));
  return EncodeUtf8(key);
}

std::size_t LetterCount(std::string_view solution) {
  std::size_t letters = 0;
  for (char32_t c : Decode(solution))
    if (!Ignored(c)) ++letters;
  return letters;
}

std::vector<std::size_t> WordLengths(std::string_view solution) {
  std::vector<std::size_t> lengths;
  bool inWord = false;
  for (char32_t c : Decode(solution)) {
    const bool blank = c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == 0xA0;
    if (blank) {
      inWord = false;
    } else if (!Ignored(c)) {
      if (!inWord) lengths.push_back(0);
      inWord = true;
      ++lengths.back();
    }
  }
  return lengths;
}

Checked Check(std::string_view answer, std::string_view solution) {
  const std::string given = AnswerKey(answer);
  if (given.empty()) return {};
  if (given == AnswerKey(solution)) return {Verdict::kRight, kRight};
  std::string text = kWrong;
  if (LetterCount(answer) != LetterCount(solution)) text += " " + LetterCountText(WordLengths(solution));
  return {Verdict::kWrong, text};
}

std::string HintPattern(std::string_view solution, std::size_t given) {
  // One token a letter; an apostrophe or an accent joins the letter before
  // it, and a blank between words widens the gap that follows.
  std::u32string pattern;
  std::size_t letter = 0;
  bool gap = false;
  for (char32_t c : Decode(Trimmed(solution))) {
    const bool blank = c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == 0xA0;
    if (blank) {
      gap = true;
    } else if (Ignored(c)) {
      const bool accent = c >= 0x300 && c <= 0x36F;
      if (!accent || (letter > 0 && letter <= given)) pattern.push_back(c);
    } else {
      if (letter > 0) pattern += gap ? U"   " : U" ";
      gap = false;
      pattern.push_back(letter < given ? c : U'_');
      ++letter;
    }
  }
  return EncodeUtf8(pattern);
}

}  // namespace corvella::player
