// Staging a puzzle over the working file: the copy, its errors, and that a
// failure never leaves a torn or stray file behind.
#include <gtest/gtest.h>

#include "errors.h"
#include "layout.h"
#include "staging.h"
#include "support.h"

using namespace corvella;

TEST(Staging, CopiesTheWholePuzzleOverAnyEarlierWorkingFile) {
  TempDir dir;
  const fs::path base = dir.base();
  fs::create_directories(PuzzleFolder(base));
  // The length is passed because the text starts with a NUL, where a plain C string would already
  // end: 3 + 6 + 2 + 1 = 12 bytes.
  std::string binary("\0\xff\x01puzzle\r\n\0", 12);
  // 7 and 256 share no factor, so the low bytes run through all 256 values before they repeat. The
  // content ends at 20,012 bytes.
  for (int i = 0; i < 20000; ++i) binary += static_cast<char>(i * 7);
  const struct {
    const char* name;
    std::string content;
  } cases[] = {{"binary with NULs", binary}, {"short", "abc"}, {"empty", ""}};
  WriteFile(WorkingFile(base), std::string(100000, 'Z'));  // longer than any case
  int number = 1;
  // The working file is not reset between cases, so each copy must also shorten what was there:
  // 100,000 bytes, then 20,012, then 3, then 0.
  for (const auto& c : cases) {
    WriteFile(PuzzleFile(base, number), c.content);
    StagePuzzle(base, PuzzleFile(base, number));
    EXPECT_EQ(ReadFile(WorkingFile(base)), c.content) << c.name;
    ++number;
  }
  // A temporary file left behind by a copy would show up here as a third entry.
  EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"corvella", "dalvisk.lim"}));
}

TEST(Staging, FailuresNameThePathAndLeaveTheWorkingFileAsItWas) {
  TempDir dir;
  const fs::path base = dir.base();
  InstallPuzzles(base, {1});
  // A folder bears puzzle 2's name, so the path exists but cannot be read as a file. It must give
  // the same error as puzzle 3, which is missing.
  fs::create_directory(PuzzleFolder(base) / "morlavin_0002.lim");
  const std::string earlier = "earlier puzzle";
  WriteFile(WorkingFile(base), earlier);

  EXPECT_EQ(ErrorOf([&] { StagePuzzle(base, PuzzleFile(base, 3)); }),
            "Cannot open file " + PuzzleFile(base, 3).string());
  EXPECT_EQ(ErrorOf([&] { StagePuzzle(base, PuzzleFile(base, 2)); }),
            "Cannot open file " + PuzzleFile(base, 2).string());
  EXPECT_EQ(ReadFile(WorkingFile(base)), earlier);

  TempDir blocked;
  InstallPuzzles(blocked.base(), {1});
  // With a folder in the working file's place the source opens and the destination fails, so the
  // error must name the destination.
  fs::create_directory(WorkingFile(blocked.base()));
  EXPECT_EQ(ErrorOf([&] { StagePuzzle(blocked.base(), PuzzleFile(blocked.base(), 1)); }),
            "Cannot create file " + WorkingFile(blocked.base()).string());
  EXPECT_TRUE(fs::is_directory(WorkingFile(blocked.base())));
  EXPECT_EQ(Entries(blocked.path()), (std::vector<std::string>{"corvella", "dalvisk.lim"}));

  EXPECT_EQ(ErrorOf([&] { CopyWholeFile(PuzzleFile(base, 1), dir.path() / "no such folder" / "x"); }),
            "Cannot create file " + (dir.path() / "no such folder" / "x").string());
}
