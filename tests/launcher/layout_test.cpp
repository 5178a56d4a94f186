// The install layout, which entries count as puzzles, and where the launcher finds itself.
#include <gtest/gtest.h>

#include "layout.h"
#include "support.h"

using namespace corvella;

TEST(Layout, PathsLieInTheBaseDirectory) {
  const fs::path base = "/opt/rebus/";
  EXPECT_EQ(PuzzleFile(base, 7), fs::path("/opt/rebus/corvella/morlavin_0007.lim"));
  EXPECT_EQ(PuzzleFile(base, 42), fs::path("/opt/rebus/corvella/morlavin_0042.lim"));
  EXPECT_EQ(PuzzleFile(base, 1234), fs::path("/opt/rebus/corvella/morlavin_1234.lim"));
  EXPECT_EQ(WorkingFile(base), fs::path("/opt/rebus/dalvisk.lim"));
  EXPECT_EQ(PlayerExecutable(base), fs::path("/opt/rebus/morlavin.exe"));
}

TEST(Layout, OnlyExactPuzzleNamesAreNumbered) {
  const struct {
    const char* name;
    int number;
  } cases[] = {
      {"morlavin_0001.lim", 1},     {"morlavin_0042.lim", 42},     {"morlavin_9999.lim", 9999},
      {"morlavin_0000.lim", 0},     {"morlavin_12.lim", 0},        {"morlavin_00012.lim", 0},
      {"MORLAVIN_0001.LIM", 0},     {"morlavin_0001.lim.bak", 0},  {".morlavin_0001.lim", 0},
      {"morlavin_00a1.lim", 0},     {"morlavin_-001.lim", 0},      {"desktop.ini", 0},
      {"morlavin_0001.LIM", 0},     {"xorlavin_0001.lim", 0},      {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(PuzzleNumberOf(c.name), c.number) << c.name;
}

TEST(Recount, CountsPuzzleFilesAndNothingElse) {
  TempDir dir;
  InstallPuzzles(dir.base(), Range(1, 57));
  const fs::path folder = PuzzleFolder(dir.base());
  for (const char* stray : {".hidden", ".DS_Store", "desktop.ini", "Thumbs.db", "morlavin_12.lim",
                            "morlavin_0000.lim", "morlavin_0001.lim.bak", "morlavin_0001.lim "})
    WriteFile(folder / stray, "x");
  fs::create_directory(folder / "morlavin_0058.lim");  // a folder with a puzzle's name
  fs::create_directory(folder / "sub");

  PuzzleListing listing = ListPuzzles(dir.base());
  EXPECT_EQ(listing.count, 57);
  EXPECT_EQ(listing.numbers, Range(1, 57));
}

TEST(Recount, EmptyMissingAndNonFolderPuzzleFolders) {
  TempDir empty, missing, file;
  fs::create_directory(PuzzleFolder(empty.base()));
  WriteFile(PuzzleFolder(file.base()), "not a folder");
  EXPECT_EQ(ListPuzzles(empty.base()).count, 0);
  EXPECT_EQ(ListPuzzles(missing.base()).count, -1);
  EXPECT_EQ(ListPuzzles(file.base()).count, -1);
}

TEST(Recount, AFullCollectionWithStrays) {
  TempDir dir;
  // The highest number is always there; the rest as many as this system fills quickly.
  const int filled = LargestQuickFolder();
  std::vector<int> numbers = Range(1, filled - 1);
  numbers.push_back(9999);
  InstallPuzzles(dir.base(), numbers);
  for (int i = 0; i < 100; ++i) WriteFile(PuzzleFolder(dir.base()) / (".stray" + std::to_string(i)), "");
  PuzzleListing listing = ListPuzzles(dir.base());
  EXPECT_EQ(listing.count, filled);
  EXPECT_EQ(listing.numbers, numbers);
}

// The probe is built like the launcher; each case copies it to an odd place
// and asks where it thinks it is installed.
TEST(BaseDirectory, IsTheRunningExecutablesOwnDirectory) {
  TempDir top;
  struct Case {
    const char* install;     // install directory, below the temporary one (UTF-8)
    const char* executable;  // the launcher's file name there
  } cases[] = {
      {"with spaces in it", "corvella.exe"},
      {"città già più", "corvella.exe"},
      {"Ünïcödé ñame/più giù", "corvella.exe"},
      {"corvella.exe/x/corvella", "corvella.exe"},  // the name twice in the path
      {"renamed", "avvia-rebus"},
      {"upper", "CORVELLA.EXE"},
  };
  for (const Case& c : cases) {
    const fs::path install = (top.path() / FromUtf8(c.install)).make_preferred();
    fs::create_directories(install);
    InstallPuzzles(install, Range(1, 3));
    fs::copy_file(CORVELLA_PROBE, install / c.executable);
    EXPECT_EQ(RunProgram(install / c.executable), Utf8(install / "") + "\n3\n") << c.install;
  }
}
