// The recount and base directory where Windows file systems differ: letter
// case does not tell names apart, the desktop leaves hidden system files in
// folders, and a program may be reached through a link.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <gtest/gtest.h>

#include "errors.h"
#include "launcher.h"
#include "layout.h"
#include "staging.h"
#include "support.h"

using namespace corvella;

// A file named in capitals is the very file the launcher opens under its
// lower-case name, so it counts, and a run stages it.
TEST(Recount, NamesInOtherLetterCaseArePuzzles) {
  TempDir dir;
  const fs::path base = dir.base(), folder = PuzzleFolder(base);
  fs::create_directories(folder);
  WriteFile(folder / "MORLAVIN_0001.LIM", "upper case one");
  WriteFile(folder / "Morlavin_0002.Lim", "mixed case two");
  WriteFile(folder / "morlavin_0003.lim", PuzzleContent(3));
  EXPECT_EQ(ListPuzzles(base).numbers, Range(1, 3));

  StagePuzzle(base, PuzzleFile(base, 1));
  EXPECT_EQ(ReadFile(WorkingFile(base)), "upper case one");
  // One file, whatever the case it is written in: no double count.
  WriteFile(folder / "morlavin_0001.lim", "rewritten");
  EXPECT_EQ(ListPuzzles(base).count, 3);
  EXPECT_EQ(ReadFile(folder / "MORLAVIN_0001.LIM"), "rewritten");
}

TEST(Recount, HiddenSystemFilesOfTheDesktopAreNotPuzzles) {
  TempDir dir;
  InstallPuzzles(dir.base(), Range(1, 14));
  const fs::path folder = PuzzleFolder(dir.base());
  for (const char* stray : {"desktop.ini", "Thumbs.db", "ehthumbs.db"}) {
    const fs::path path = folder / stray;
    WriteFile(path, "[.ShellClassInfo]\r\n");
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  }
  EXPECT_EQ(ListPuzzles(dir.base()).numbers, Range(1, 14));
  // A hidden puzzle is still a puzzle.
  SetFileAttributesW(PuzzleFile(dir.base(), 14).c_str(), FILE_ATTRIBUTE_HIDDEN);
  EXPECT_EQ(ListPuzzles(dir.base()).count, 14);
}

TEST(Messages, PathsWithAccentedLettersAreShownInFull) {
  TempDir dir;
  const fs::path base = dir.path() / FromUtf8("città più") / "";
  fs::create_directories(base);
  EXPECT_EQ(ErrorOf([&] { StagePuzzle(base, PuzzleFile(base, 7)); }),
            "Cannot open file " + Utf8(PuzzleFile(base, 7)));
  EXPECT_NE(Utf8(PuzzleFile(base, 7)).find("città più"), std::string::npos);
  EXPECT_EQ(ApplicationTitle(FromUtf8("C:\\Giochi\\Àvvia.exe")), "Àvvia");
}
