// The record of solved puzzles: its lines, read and appended.
#include "record.h"

#include <algorithm>
#include <array>
#include <ctime>
#include <string_view>
#include <system_error>

#include "record_files.h"

namespace corvella::player {
namespace {

namespace fs = std::filesystem;

// One line a solve, all of fixed width, so that the start of a line cut short
// is told from damage: "1 KEY YYYY-MM-DD HHHH S", the format's version, the
// key (64 hexadecimal digits), the day, the help steps and 1 when the
// solution had been shown.
const std::string kShape = "1 " + std::string(64, 'h') + " dddd-dd-dd dddd b";

bool Fits(char shape, char c) {
  switch (shape) {
    case 'h': return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    case 'd': return c >= '0' && c <= '9';
    case 'b': return c == '0' || c == '1';
    default: return c == shape;
  }
}

// The start of a line that a write cut short (and a later one ended).
bool Beginning(std::string_view line) {
  if (line.size() >= kShape.size()) return false;
  for (std::size_t i = 0; i < line.size(); ++i)
    if (!Fits(kShape[i], line[i])) return false;
  return true;
}

int Number(std::string_view digits) {
  int value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  return value;
}

std::optional<std::pair<std::string, Solve>> Parse(std::string_view line) {
  if (line.size() != kShape.size()) return std::nullopt;
  for (std::size_t i = 0; i < line.size(); ++i)
    if (!Fits(kShape[i], line[i])) return std::nullopt;
  const std::string_view date = line.substr(67, 10);
  const int month = Number(date.substr(5, 2)), day = Number(date.substr(8, 2));
  if (month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
  Solve solve{std::string(date), std::size_t(Number(line.substr(78, 4))), line[83] == '1'};
  return std::make_pair(std::string(line.substr(2, 64)), solve);
}

std::string Line(const std::string& key, const Solve& solve) {
  std::string helps = std::to_string(std::min<std::size_t>(solve.helps, 9999));
  helps.insert(0, 4 - helps.size(), '0');
  return "1 " + key + " " + solve.date + " " + helps + " " + (solve.solutionSeen ? "1" : "0") + "\n";
}

bool IsKey(const std::string& key) {
  if (key.size() != 64) return false;
  for (char c : key)
    if (!Fits('h', c)) return false;
  return true;
}

}  // namespace

SolvedRecord::SolvedRecord(fs::path folder, Today today, RecordFault fault)
    : folder_(std::move(folder)), today_(std::move(today)), fault_(fault) {}

std::string SolvedRecord::LocalDate() {
  const std::time_t now = std::time(nullptr);
  std::array<char, 16> text{};
  std::strftime(text.data(), text.size(), "%Y-%m-%d", std::localtime(&now));
  return text.data();
}

std::optional<Solve> SolvedRecord::Find(const std::string& key) const {
  const auto found = solves_.find(key);
  if (found == solves_.end()) return std::nullopt;
  return found->second;
}

RecordNews SolvedRecord::Load() {
  const fs::path file = folder_ / kRecordFile;
  std::string bytes;
  RecordProblem problem = RecordProblem::kNone;
  switch (record_files::ReadUpTo(file, kMaxRecordBytes, bytes)) {
    case record_files::ReadOutcome::kMissing: break;
    case record_files::ReadOutcome::kTooLarge: problem = RecordProblem::kTooLarge; break;
    case record_files::ReadOutcome::kUnreadable: problem = RecordProblem::kUnreadable; break;
    case record_files::ReadOutcome::kRead: {
      std::map<std::string, Solve> solves;
      std::string_view rest = bytes;
      while (!rest.empty() && problem == RecordProblem::kNone) {
        const auto end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        // The start of a line is a write cut short, whether a later line
        // ended it or it is the last; a whole line without its end counts.
        if (const auto solve = Parse(line))
          solves.emplace(solve->first, solve->second);
        else if (!Beginning(line))
          problem = RecordProblem::kDamaged;
      }
      if (problem != RecordProblem::kNone) break;
      solves_ = std::move(solves);
      endsInLine_ = bytes.empty() || bytes.back() == '\n';
      return {};
    }
  }
  solves_.clear();
  endsInLine_ = true;
  if (problem == RecordProblem::kNone) return {};
  // Kept under a name of its own, never deleted: it is the user's.
  const std::string stem = "solved-set-aside-" + today_();
  for (int attempt = 1; attempt <= 1000; ++attempt) {
    const fs::path aside = folder_ / (stem + (attempt == 1 ? "" : "-" + std::to_string(attempt)) + ".log");
    if (record_files::RenameWithoutReplacing(file, aside)) return {problem, aside};
  }
  return {RecordProblem::kUnavailable, {}};
}

RecordNews SolvedRecord::Open() {
  std::error_code error;
  if (folder_.empty()) return {RecordProblem::kUnavailable, {}};
  // Looking a puzzle up makes nothing: the folder comes with the first solve.
  if (!fs::is_directory(folder_, error)) {
    solves_.clear();
    endsInLine_ = true;
    return fs::exists(folder_, error) ? RecordNews{RecordProblem::kUnavailable, {}} : RecordNews{};
  }
  const record_files::FolderLock lock(folder_);
  if (!lock.Held()) return {RecordProblem::kUnavailable, {}};
  return Load();
}

RecordNews SolvedRecord::Add(const std::string& key, std::size_t helps, bool solutionSeen) {
  std::error_code error;
  if (!IsKey(key) || folder_.empty() || (fs::create_directories(folder_, error), error))
    return {RecordProblem::kUnavailable, {}};
  const record_files::FolderLock lock(folder_);
  if (!lock.Held()) return {RecordProblem::kUnavailable, {}};
  const RecordNews news = Load();
  if (news.problem == RecordProblem::kUnavailable) return news;
  const Solve solve{today_(), helps, solutionSeen};
  // After a write cut short, this line starts a line of its own.
  const std::string line = (endsInLine_ ? "" : "\n") + Line(key, solve);
  const fs::path file = folder_ / kRecordFile;
  if (fault_ == RecordFault::kInterrupt) {
    record_files::AppendDurably(file, std::string_view(line).substr(0, line.size() / 2));
    record_files::EndProcessNow();
  }
  if (!record_files::AppendDurably(file, line)) return {RecordProblem::kUnavailable, {}};
  solves_.emplace(key, solve);
  endsInLine_ = true;
  return news;
}

RecordFault RecordFaultFromEnvironment() {
  return record_files::ProcessEnvironment(kRecordFaultVariable).value_or("") == "interrupt" ? RecordFault::kInterrupt
                                                                                             : RecordFault::kNone;
}

}  // namespace corvella::player
