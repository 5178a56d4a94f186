// The player's texts, in Italian, the same on every system.
#pragma once

namespace morlavin {

// %1 stands for the working file's path.
inline constexpr wchar_t kMissingFile[] =
    L"Nessun rebus da mostrare: il file %1 non esiste o non si può aprire.";
// `%1` takes the path here as in kMissingFile; the texts below have no place to fill.
inline constexpr wchar_t kFolderInPlace[] =
    L"Il rebus non si può mostrare: al posto del file %1 c'è una cartella.";
inline constexpr wchar_t kEmptyFile[] = L"Il file del rebus è vuoto.";
inline constexpr wchar_t kFileTooLarge[] = L"Il file del rebus è troppo grande per essere mostrato.";
// One text covers two cases, a file that holds no readable picture and a damaged one, so it names
// both.
inline constexpr wchar_t kNotAPicture[] =
    L"Il rebus non si può mostrare: il file non contiene un'immagine leggibile oppure è danneggiato.";
inline constexpr wchar_t kPictureTooLarge[] = L"L'immagine del rebus è troppo grande per essere mostrata.";
inline constexpr wchar_t kPressEscape[] = L"Premere Esc per chiudere.";

// Worded as a pair with kHideSolution: a change to one calls for the same change to the other.
inline constexpr wchar_t kShowSolution[] = L"Mostra la soluzione";
inline constexpr wchar_t kHideSolution[] = L"Nascondi la soluzione";
inline constexpr wchar_t kWindowTitle[] = L"Corvella - rebus";

}  // namespace morlavin
