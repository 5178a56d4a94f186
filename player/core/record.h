// The record of the puzzles this user has solved: which puzzle (a key made of
// its file's content), the day, how many help steps were used and whether the
// solution had been shown first. Only the window's process keeps it; the
// decode child never sees it.
//
// It is an append-only log, one line a solve, each appended and flushed to the
// disk under the folder's lock: a player killed while it writes leaves at
// most the start of one line, which is no record and is read past, and two
// players never write over each other. A record that cannot be read, that is
// damaged or too large is renamed aside (never deleted) and a fresh one
// begun; a record that cannot be kept at all is said once and the puzzle
// plays on without it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace corvella::player {

struct Solve {
  std::string date;           // the local day, YYYY-MM-DD
  std::size_t helps = 0;      // help steps given before the right answer
  bool solutionSeen = false;  // the solution had been shown first
};

// Why the record was not as it should be; the session words it.
enum class RecordProblem {
  kNone,
  kDamaged,      // lines that are no record, set aside
  kUnreadable,   // could not be read (not a file, no permission), set aside
  kTooLarge,     // above kMaxRecordBytes, set aside
  kUnavailable   // the folder or the file cannot be made, read or written: nothing is kept
};
struct RecordNews {
  RecordProblem problem = RecordProblem::kNone;
  std::filesystem::path setAsideAs;  // where a record set aside now is
};

// Ten thousand solves of eighty-odd bytes each fit many times over.
inline constexpr std::size_t kMaxRecordBytes = 4u << 20;
inline constexpr char kRecordFile[] = "solved.log";

// The test hook: when CORVELLA_PLAYER_TEST_RECORD is "interrupt", a player
// that records a solve writes half of its line, flushed, and ends at once.
inline constexpr char kRecordFaultVariable[] = "CORVELLA_PLAYER_TEST_RECORD";
enum class RecordFault { kNone, kInterrupt };

class SolvedRecord {
 public:
  using Today = std::function<std::string()>;
  // The record in `folder` (made with the first solve), dated by `today`.
  explicit SolvedRecord(std::filesystem::path folder, Today today = LocalDate, RecordFault fault = RecordFault::kNone);

  // Reads the record as it is now, setting a faulty one aside.
  RecordNews Open();
  // The first solve of the puzzle known by `key`, if any.
  std::optional<Solve> Find(const std::string& key) const;
  // How many different puzzles have been solved.
  std::size_t Count() const { return solves_.size(); }
  // Adds a solve of today's date, after reading what other players added.
  RecordNews Add(const std::string& key, std::size_t helps, bool solutionSeen);

  const std::filesystem::path& Folder() const { return folder_; }
  // Today's date on this computer's clock, YYYY-MM-DD.
  static std::string LocalDate();

 private:
  RecordNews Load();
  std::filesystem::path folder_;
  Today today_;
  RecordFault fault_;
  std::map<std::string, Solve> solves_;  // the first solve of each key
  bool endsInLine_ = true;               // false after a write cut short
};

// The folder's name as a record of this user keeps it, and the fault from
// the environment: what a window gives SolvedRecord.
RecordFault RecordFaultFromEnvironment();

}  // namespace corvella::player
