// Every text the player shows, in Italian, once for both players. UTF-8;
// "%1" stands for the working file's path where a text names it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvella::player {

// The numbers travel in the decode child's answer: a number once given is
// never given to another message.
enum class Message : std::uint32_t {
  kMissingFile = 1,         // no file, or one that cannot be opened
  kFolderInPlace = 2,       // a folder where the file should be
  kEmptyFile = 3,
  kFileTooLarge = 4,        // above kMaxPuzzleBytes
  kNotAPicture = 5,         // nothing a decoder reads, or a damaged picture
  kPictureTooLarge = 6,     // above kMaxDecodedPixels, declared or decoded
  kTooSlow = 7,             // the decode child missed its deadline
  kInterrupted = 8,         // the decode child died
  kMalformedAnswer = 9,     // the decode child answered something that does not add up
  kCannotStartReading = 10  // no decode child could be started
};

// The message's text, with `path` in place of "%1".
std::string Text(Message message, std::string_view path = {});

// What the window shows besides pictures and messages.
inline constexpr char kWindowTitle[] = "Corvella - rebus";
inline constexpr char kLoading[] = "Caricamento del rebus…";
inline constexpr char kPressEscape[] = "Premere Esc per chiudere.";
inline constexpr char kShowSolution[] = "Mostra la soluzione";
inline constexpr char kHideSolution[] = "Nascondi la soluzione";
// Solving: the answer field, its check and the hint.
inline constexpr char kAnswerField[] = "La tua risposta";
inline constexpr char kCheck[] = "Verifica";
inline constexpr char kHint[] = "Un aiuto";
inline constexpr char kRight[] = "Esatto!";
inline constexpr char kWrong[] = "Non è la risposta giusta: riprova.";
// "La soluzione ha 7 lettere." for one word; for a phrase, its words' lengths
// too, as a rebus diagram writes them: "La soluzione ha 10 lettere in 2 parole (3 7)."
std::string LetterCountText(const std::vector<std::size_t>& wordLengths);

}  // namespace corvella::player
