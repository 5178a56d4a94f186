// The record of solved puzzles on the real file system: what it keeps, what a
// player killed while it writes leaves, two players writing at once, and
// records that are damaged, unreadable or too large. The writers are this
// program run again ("--write"), so each is a process of its own; the same
// cases run natively and under Wine.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "record.h"
#include "record_files.h"
#include "record_messages.h"
#include "sha256.h"
#include "support.h"

namespace corvella::player {
namespace {

fs::path self;  // this program, for the writers

std::string Today() { return "2026-12-15"; }

std::string Key(const std::string& name) { return PuzzleKey(name); }

// Runs a writer process: `count` solves of the keys NAME-0, NAME-1, ... into
// `folder`; with `interrupt`, the last is cut short by the fault hook.
void Write(const fs::path& folder, const std::string& name, int count, bool interrupt = false,
           const std::string& partner = {}) {
  RunProgram(self, {"--write", Utf8(folder), name, std::to_string(count), interrupt ? "interrupt" : "-", partner});
}

int Writer(const std::vector<std::string>& arguments) {
  const fs::path folder = FromUtf8(arguments[0]);
  const std::string name = arguments[1];
  const int count = std::stoi(arguments[2]);
  const bool interrupt = arguments[3] == "interrupt";
  // Two writers start their solves together: each says it is ready and waits
  // for the other.
  if (arguments.size() > 4 && !arguments[4].empty()) {
    WriteFile(folder / ("ready-" + name), "");
    while (!fs::exists(folder / ("ready-" + arguments[4]))) std::this_thread::yield();
  }
  SolvedRecord record(folder, Today);
  for (int i = 0; i < count; ++i) {
    if (interrupt && i == count - 1) record = SolvedRecord(folder, Today, RecordFault::kInterrupt);
    if (record.Add(Key(name + "-" + std::to_string(i)), std::size_t(i % 3), i % 2 == 1).problem != RecordProblem::kNone)
      return 1;
  }
  return 0;
}

TEST(SolvedRecord, KeepsEachSolveWithItsHelpAndDate) {
  TempDir dir;
  const fs::path folder = dir.path() / "data" / "corvella";  // made when missing
  SolvedRecord record(folder, Today);
  EXPECT_EQ(record.Open().problem, RecordProblem::kNone);
  EXPECT_EQ(record.Count(), 0u);
  EXPECT_FALSE(fs::exists(folder)) << "looking up made the folder";
  EXPECT_EQ(record.Add(Key("a"), 2, false).problem, RecordProblem::kNone);
  EXPECT_EQ(record.Add(Key("b"), 5, true).problem, RecordProblem::kNone);
  EXPECT_EQ(record.Add(Key("a"), 0, false).problem, RecordProblem::kNone);  // solved again: the first stays
  SolvedRecord again(folder, [] { return std::string("2027-01-08"); });
  ASSERT_EQ(again.Open().problem, RecordProblem::kNone);
  EXPECT_EQ(again.Count(), 2u);
  ASSERT_TRUE(again.Find(Key("a")));
  EXPECT_EQ(again.Find(Key("a"))->date, "2026-12-15");
  EXPECT_EQ(again.Find(Key("a"))->helps, 2u);
  EXPECT_FALSE(again.Find(Key("a"))->solutionSeen);
  EXPECT_TRUE(again.Find(Key("b"))->solutionSeen);
  EXPECT_FALSE(again.Find(Key("c")));
  // Another player's solves are counted once read.
  SolvedRecord other(folder, Today);
  other.Add(Key("c"), 0, false);
  EXPECT_EQ(again.Count(), 2u);
  again.Add(Key("d"), 0, false);
  EXPECT_EQ(again.Count(), 4u);
  EXPECT_EQ(again.Find(Key("d"))->date, "2027-01-08");
}

TEST(SolvedRecord, AWriteCutShortLosesNothingRecordedBefore) {
  TempDir dir;
  const fs::path folder = dir.path() / "corvella";
  Write(folder, "before", 3);
  const std::string kept = ReadFile(folder / kRecordFile);
  // A player ends half way through its fourth line, twice in a row.
  Write(folder, "cut", 1, true);
  Write(folder, "cut-again", 1, true);
  const std::string after = ReadFile(folder / kRecordFile);
  ASSERT_EQ(after.substr(0, kept.size()), kept);
  ASSERT_GT(after.size(), kept.size()) << "the fault hook wrote nothing";
  ASSERT_NE(after.back(), '\n');

  SolvedRecord record(folder, Today);
  EXPECT_EQ(record.Open().problem, RecordProblem::kNone);
  EXPECT_EQ(record.Count(), 3u);
  EXPECT_FALSE(record.Find(Key("cut-0")));
  // The next solve starts a line of its own, and every reader after reads it.
  EXPECT_EQ(record.Add(Key("next"), 1, false).problem, RecordProblem::kNone);
  SolvedRecord later(folder, Today);
  EXPECT_EQ(later.Open().problem, RecordProblem::kNone);
  EXPECT_EQ(later.Count(), 4u);
  EXPECT_TRUE(later.Find(Key("next")));
  EXPECT_TRUE(later.Find(Key("before-2")));
  EXPECT_EQ(Entries(folder), (std::vector<std::string>{"solved.lock", kRecordFile}));
}

TEST(SolvedRecord, TwoPlayersAtOnceKeepEachOthersSolves) {
  TempDir dir;
  const fs::path folder = dir.path() / "corvella";
  fs::create_directories(folder);
  const int each = 60;
  std::thread first([&] { Write(folder, "one", each, false, "two"); });
  std::thread second([&] { Write(folder, "two", each, false, "one"); });
  first.join();
  second.join();
  SolvedRecord record(folder, Today);
  ASSERT_EQ(record.Open().problem, RecordProblem::kNone);
  EXPECT_EQ(record.Count(), std::size_t(2 * each));
  for (const char* name : {"one", "two"})
    for (int i = 0; i < each; ++i) EXPECT_TRUE(record.Find(Key(name + std::string("-") + std::to_string(i)))) << name << i;
}

TEST(SolvedRecord, AFaultyRecordIsSetAsideAndAFreshOneBegun) {
  const std::string good = "1 " + Key("a") + " 2026-12-01 0002 0\n";
  const struct {
    const char* what;
    std::string content;  // of the record; "folder" makes one in its place
    RecordProblem problem;
  } cases[] = {
      {"a line that is no record", good + "hello\n" + good, RecordProblem::kDamaged},
      {"zeros where lines were", good + std::string(40, '\0') + "\n", RecordProblem::kDamaged},
      {"a month that is none", "1 " + Key("a") + " 2026-13-01 0002 0\n", RecordProblem::kDamaged},
      {"too large", "", RecordProblem::kTooLarge},  // good lines past the limit
      {"a folder in its place", "folder", RecordProblem::kUnreadable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const fs::path folder = dir.path();
    std::string content = c.content;
    if (c.problem == RecordProblem::kTooLarge) {
      content.clear();
      while (content.size() <= kMaxRecordBytes) content += good;
    }
    if (content == "folder")
      fs::create_directory(folder / kRecordFile);
    else
      WriteFile(folder / kRecordFile, content);

    SolvedRecord record(folder, Today);
    const RecordNews news = record.Open();
    EXPECT_EQ(news.problem, c.problem);
    EXPECT_EQ(news.setAsideAs, folder / "solved-set-aside-2026-12-15.log");
    EXPECT_EQ(record.Count(), 0u);
    // Set aside as it was, never deleted.
    if (content == "folder")
      EXPECT_TRUE(fs::is_directory(news.setAsideAs));
    else
      EXPECT_EQ(ReadFile(news.setAsideAs), content);
    EXPECT_FALSE(fs::exists(folder / kRecordFile));
    // The fresh record takes solves.
    EXPECT_EQ(record.Add(Key("b"), 0, false).problem, RecordProblem::kNone);
    EXPECT_EQ(ReadFile(folder / kRecordFile), "1 " + Key("b") + " 2026-12-15 0000 0\n");
    // A second one set aside the same day keeps the first.
    WriteFile(folder / kRecordFile, "damaged\n");
    EXPECT_EQ(SolvedRecord(folder, Today).Open().setAsideAs, folder / "solved-set-aside-2026-12-15-2.log");
    EXPECT_TRUE(fs::exists(news.setAsideAs));
    EXPECT_EQ(RecordNewsText(news, folder).find("Il registro dei rebus risolti "), 0u);
  }
}

TEST(SolvedRecord, AWholeLastLineWithoutItsEndCounts) {
  TempDir dir;
  WriteFile(dir.path() / kRecordFile, "1 " + Key("a") + " 2026-12-01 0002 0");
  SolvedRecord record(dir.path(), Today);
  EXPECT_EQ(record.Open().problem, RecordProblem::kNone);
  EXPECT_TRUE(record.Find(Key("a")));
  record.Add(Key("b"), 0, false);
  SolvedRecord later(dir.path(), Today);
  EXPECT_EQ(later.Open().problem, RecordProblem::kNone);
  EXPECT_EQ(later.Count(), 2u);
}

TEST(SolvedRecord, ARecordThatCannotBeKeptIsNoFailure) {
  TempDir dir;
  WriteFile(dir.path() / "file", "not a folder");
  // A folder that cannot be made: nothing to look up, nothing kept.
  SolvedRecord record(dir.path() / "file" / "corvella", Today);
  EXPECT_EQ(record.Open().problem, RecordProblem::kNone);
  EXPECT_EQ(record.Add(Key("a"), 0, false).problem, RecordProblem::kUnavailable);
  EXPECT_EQ(record.Count(), 0u);
  // A file where the folder should be.
  SolvedRecord inFile(dir.path() / "file", Today);
  EXPECT_EQ(inFile.Open().problem, RecordProblem::kUnavailable);
  EXPECT_EQ(inFile.Add(Key("a"), 0, false).problem, RecordProblem::kUnavailable);
  EXPECT_EQ(ReadFile(dir.path() / "file"), "not a folder");
  SolvedRecord nowhere({}, Today);
  EXPECT_EQ(nowhere.Open().problem, RecordProblem::kUnavailable);
}

TEST(SolvedRecord, SaysWhenAndHowAPuzzleWasSolved) {
  const struct {
    Solve solve;
    const char* said;
  } cases[] = {
      {{"2026-12-15", 0, false}, "Già risolto il 15 dicembre 2026"},
      {{"2026-12-15", 2, false}, "Già risolto il 15 dicembre 2026 con 2 aiuti"},
      {{"2027-01-01", 1, false}, "Già risolto il 1º gennaio 2027 con 1 aiuto"},
      {{"2027-03-08", 4, true}, "Già risolto l'8 marzo 2027 dopo aver visto la soluzione"},
      {{"2027-11-11", 0, true}, "Già risolto l'11 novembre 2027 dopo aver visto la soluzione"},
  };
  for (const auto& c : cases) EXPECT_EQ(SolvedBeforeText(c.solve), c.said);
  EXPECT_EQ(SolvedCountText(12), "Rebus risolti finora: 12.");
}

TEST(PuzzleKey, IsTheSha256OfTheFile) {
  EXPECT_EQ(PuzzleKey(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(PuzzleKey("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // Across the padding's edge and in pieces.
  Sha256 pieces;
  const std::string text = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
  pieces.Add(text.substr(0, 5));
  pieces.Add(text.substr(5));
  EXPECT_EQ(pieces.HexDigest(), "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  EXPECT_EQ(PuzzleKey(std::string(1000000, 'a')), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

}  // namespace
}  // namespace corvella::player

int main(int argc, char** argv) {
  corvella::player::self = fs::absolute(argv[0]);
  if (argc >= 6 && std::string(argv[1]) == "--write")
    return corvella::player::Writer(std::vector<std::string>(argv + 2, argv + argc));
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
