// The player's texts.
#include "messages.h"

namespace corvella::player {

namespace {

constexpr std::string_view kCannotShow = "Il rebus non si può mostrare: ";

}  // namespace

std::string Text(Message message, std::string_view path) {
  std::string text;
  // There is no default case: a number outside the enumeration leaves the text empty. A new
  // Message needs its case here.
  switch (message) {
    case Message::kMissingFile:
      text = "Nessun rebus da mostrare: il file %1 non esiste o non si può aprire.";
      break;
    case Message::kFolderInPlace: text = std::string(kCannotShow) + "al posto del file %1 c'è una cartella."; break;
    case Message::kEmptyFile: text = "Il file del rebus è vuoto."; break;
    case Message::kFileTooLarge: text = "Il file del rebus è troppo grande per essere mostrato."; break;
    case Message::kNotAPicture:
      text = std::string(kCannotShow) + "il file non contiene un'immagine leggibile oppure è danneggiato.";
      break;
    case Message::kPictureTooLarge: text = "L'immagine del rebus è troppo grande per essere mostrata."; break;
    case Message::kTooSlow: text = std::string(kCannotShow) + "la sua lettura richiede troppo tempo."; break;
    case Message::kInterrupted:
      text = std::string(kCannotShow) +
             "la sua lettura si è interrotta (il file è forse danneggiato o troppo pesante).";
      break;
    case Message::kMalformedAnswer:
      text = std::string(kCannotShow) + "la sua lettura ha dato una risposta non valida.";
      break;
    case Message::kCannotStartReading:
      text = std::string(kCannotShow) + "non è stato possibile avviarne la lettura.";
      break;
  }
  // Replaces the first marker only and does not search again, so a path that itself holds "%1"
  // goes in unchanged. Texts without the marker ignore `path`, and an empty path simply removes
  // the marker.
  if (const auto at = text.find("%1"); at != std::string::npos) text.replace(at, 2, path);
  return text;
}

// Sums the lengths and lists them in one pass: {4, 2, 5} gives 11 letters and the diagram "4 2 5",
// hence "La soluzione ha 11 lettere in 3 parole (4 2 5)."
std::string LetterCountText(const std::vector<std::size_t>& wordLengths) {
  std::size_t letters = 0;
  std::string diagram;
  for (std::size_t length : wordLengths) {
    letters += length;
    diagram += (diagram.empty() ? "" : " ") + std::to_string(length);
  }
  std::string text = "La soluzione ha " + std::to_string(letters) + " lettere";
  // With a single word the diagram would only repeat the total, so it is left out; an empty list
  // likewise gives just the count 0.
  if (wordLengths.size() > 1) text += " in " + std::to_string(wordLengths.size()) + " parole (" + diagram + ")";
  return text + ".";
}

}  // namespace corvella::player
