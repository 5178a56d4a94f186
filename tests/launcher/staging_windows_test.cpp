// Staging where Windows differs: another process holding the working file or
// a puzzle open (a player still showing an earlier puzzle), and read-only files.
#include <windows.h>

#include <gtest/gtest.h>

#include "errors.h"
#include "layout.h"
#include "staging.h"
#include "support.h"
#include "support_windows.h"

using namespace corvella;

TEST(Staging, AWorkingFileHeldOpenByAnotherProgramIsLeftAsItWas) {
  TempDir dir;
  const fs::path base = dir.base();
  InstallPuzzles(base, {1, 2});
  StagePuzzle(base, PuzzleFile(base, 1));
  {
    // The inner block bounds the hold: the file is let go at the closing brace, before the second
    // attempt below.
    HeldFile player(WorkingFile(base));
    // Puzzle 2 is readable, so the failure is the destination's and the message must name the
    // working file, not the puzzle.
    EXPECT_EQ(ErrorOf([&] { StagePuzzle(base, PuzzleFile(base, 2)); }),
              "Cannot create file " + Utf8(WorkingFile(base)));
    EXPECT_EQ(ReadFile(WorkingFile(base)), PuzzleContent(1));
    EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"corvella", "dalvisk.lim"}));
  }
  // Once the other program lets go, staging works again.
  StagePuzzle(base, PuzzleFile(base, 2));
  EXPECT_EQ(ReadFile(WorkingFile(base)), PuzzleContent(2));
}

TEST(Staging, APuzzleHeldOpenByAnotherProgramCannotBeOpened) {
  TempDir dir;
  const fs::path base = dir.base();
  InstallPuzzles(base, {1});
  WriteFile(WorkingFile(base), "earlier puzzle");
  // The same kind of hold that let ReadFile read the working file in the test above is enough to
  // stop StagePuzzle from opening a puzzle.
  HeldFile other(PuzzleFile(base, 1));
  EXPECT_EQ(ErrorOf([&] { StagePuzzle(base, PuzzleFile(base, 1)); }),
            "Cannot open file " + Utf8(PuzzleFile(base, 1)));
  // The source has to be opened before the working file is touched, or this earlier content would
  // be lost.
  EXPECT_EQ(ReadFile(WorkingFile(base)), "earlier puzzle");
}

TEST(Staging, AReadOnlyWorkingFileIsNotReplaced) {
  TempDir dir;
  const fs::path base = dir.base();
  InstallPuzzles(base, {1});
  WriteFile(WorkingFile(base), "earlier puzzle");
  // Windows refuses to open a file with this attribute for writing. Staging has to report that as
  // a failed create, not clear the attribute or swap the file.
  SetFileAttributesW(WorkingFile(base).c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(ErrorOf([&] { StagePuzzle(base, PuzzleFile(base, 1)); }),
            "Cannot create file " + Utf8(WorkingFile(base)));
  EXPECT_EQ(ReadFile(WorkingFile(base)), "earlier puzzle");
  EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"corvella", "dalvisk.lim"}));
}
