// The record's texts.
#include "record_messages.h"

namespace corvella::player {
namespace {

// Indexed from zero: month 12 is entry 11, "dicembre".
constexpr const char* kMonths[] = {"gennaio", "febbraio", "marzo",     "aprile",  "maggio",   "giugno",
                                   "luglio",  "agosto",   "settembre", "ottobre", "novembre", "dicembre"};

// Copied character by character, so it works whether u8string gives a std::string or, from C++20,
// a std::u8string.
std::string Utf8(const std::filesystem::path& path) {
  const auto text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace

// Reads the date by position, so it must be YYYY-MM-DD: "2026-12-15" gives 2026, 12 and 15, hence
// "Già risolto il 15 dicembre 2026". std::stoi throws when a part holds no number.
std::string SolvedBeforeText(const Solve& solve) {
  // The date as it is spoken: "il 1º", "l'8", "l'11", "il 15".
  const int year = std::stoi(solve.date.substr(0, 4));
  const int month = std::stoi(solve.date.substr(5, 2));
  const int day = std::stoi(solve.date.substr(8, 2));
  std::string text = "Già risolto ";
  if (day == 8 || day == 11)
    text += "l'" + std::to_string(day);
  else
    text += "il " + std::to_string(day) + (day == 1 ? "º" : "");
  text += " " + std::string(kMonths[(month - 1) % 12]) + " " + std::to_string(year);
  // A solution seen outranks the help steps, which then go unmentioned. With neither, the sentence
  // ends at the year.
  if (solve.solutionSeen)
    text += " dopo aver visto la soluzione";
  else if (solve.helps == 1)
    text += " con 1 aiuto";
  else if (solve.helps > 1)
    text += " con " + std::to_string(solve.helps) + " aiuti";
  return text;
}

std::string SolvedCountText(std::size_t count) { return "Rebus risolti finora: " + std::to_string(count) + "."; }

std::string RecordNewsText(const RecordNews& news, const std::filesystem::path& folder) {
  const std::string record = "Il registro dei rebus risolti ";
  // Built before the problem is known, but used only by the three cases that set a file aside.
  // Only the file's name is shown, without its folder.
  const std::string aside =
      ": è stato messo da parte come " + Utf8(news.setAsideAs.filename()) + " e ne comincia uno nuovo.";
  switch (news.problem) {
    case RecordProblem::kNone: return {};
    case RecordProblem::kDamaged: return record + "era danneggiato" + aside;
    case RecordProblem::kUnreadable: return record + "non si poteva leggere" + aside;
    case RecordProblem::kTooLarge: return record + "era troppo grande" + aside;
    // No file was set aside here, so the text names the folder instead.
    case RecordProblem::kUnavailable:
      return record + "non si può scrivere in " + Utf8(folder) + ": questa soluzione non vi è annotata.";
  }
  // Reached only by a value outside the enumeration, since each listed case returns.
  return {};
}

}  // namespace corvella::player
