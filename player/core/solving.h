// Solving a puzzle in the player: the user's answer checked against the
// solution, and the solution given one letter at a time. It applies to a
// description of the form "READING = SOLUTION", the form the bundled puzzles
// use; nothing is kept between runs.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvella::player {

struct Riddle {
  std::string reading;   // what comes before the last "=", trimmed
  std::string solution;  // what comes after it, trimmed
};
// The description split at its last "="; none without one, or with nothing
// after it to guess.
std::optional<Riddle> SplitDescription(std::string_view description);

// What an answer is compared by: letters only, lower case, accents taken
// off; spaces, apostrophes and line breaks left out ("Perché" and "PERCHE"
// are the same). UTF-8 in and out.
std::string AnswerKey(std::string_view text);
// The number of letters a player types for `solution`, as AnswerKey counts them.
std::size_t LetterCount(std::string_view solution);
// The letters of each of the solution's words, as a rebus diagram gives
// them: {3, 7} for "FAR COMPERE"; an apostrophe does not break a word.
std::vector<std::size_t> WordLengths(std::string_view solution);

enum class Verdict { kNothing, kRight, kWrong };
struct Checked {
  Verdict verdict = Verdict::kNothing;
  std::string text;  // what the window says; never any of the solution
};
// `answer` against `solution`: an empty answer checks nothing; a wrong one
// says so, and says the solution's number of letters (and its diagram, for a
// phrase) when the answer's differs.
Checked Check(std::string_view answer, std::string_view solution);

// The solution's letters with the first `given` shown and the rest as "_",
// separated by blanks ("N A _ _ _ _ _"); a blank in the solution shows as a
// wider gap, an apostrophe as it stands.
std::string HintPattern(std::string_view solution, std::size_t given);

}  // namespace corvella::player
