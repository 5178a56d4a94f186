// The install layout, which entries count as puzzles, and where the launcher finds itself.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "layout.h"
#include "support.h"

using namespace corvella;

TEST(Layout, PathsLieInTheBaseDirectory) {
  const fs::path base = "/opt/rebus/";
  // Numbers are padded with zeros to four digits, so 7 becomes 0007 and 42 becomes 0042, while
  // 1234 fills the field.
  EXPECT_EQ(PuzzleFile(base, 7), fs::path("/opt/rebus/corvella/morlavin_0007.lim"));
  EXPECT_EQ(PuzzleFile(base, 42), fs::path("/opt/rebus/corvella/morlavin_0042.lim"));
  EXPECT_EQ(PuzzleFile(base, 1234), fs::path("/opt/rebus/corvella/morlavin_1234.lim"));
  EXPECT_EQ(WorkingFile(base), fs::path("/opt/rebus/dalvisk.lim"));
  EXPECT_EQ(PlayerExecutable(base), fs::path("/opt/rebus/morlavin.exe"));
}

TEST(Layout, OnlyExactPuzzleNamesAreNumbered) {
  const struct {
    const char* name;
    // 0 stands for "not a puzzle", which is why morlavin_0000.lim cannot be a puzzle itself. The
    // digits must be exactly four: 12 and 00012 both give 0. Capitals give 0 here too, unlike in
    // the Windows recount.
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
                            "morlavin_0000.lim", "morlavin_0001.lim.bak", "MORLAVIN_0001.LIM"})
    WriteFile(folder / stray, "x");
  // Number 58 is left out although its name is right, because the entry's type is checked as well
  // as its name.
  fs::create_directory(folder / "morlavin_0058.lim");  // a folder with a puzzle's name
  fs::create_directory(folder / "sub");
  fs::create_symlink(folder / "morlavin_0001.lim", folder / "morlavin_0059.lim");  // counts
  fs::create_symlink(folder / "missing", folder / "morlavin_0060.lim");            // dangling
  ::mkfifo((folder / "morlavin_0061.lim").c_str(), 0644);

  PuzzleListing listing = ListPuzzles(dir.base());
  // The 57 installed files and the link numbered 59 make 58. The folder 58, the dangling link 60
  // and the pipe 61 have proper names but do not lead to a regular file. The count is therefore
  // not the highest number.
  EXPECT_EQ(listing.count, 58);
  std::vector<int> expected = Range(1, 57);
  expected.push_back(59);
  // The comparison is by position, so the numbers must come back in ascending order whatever order
  // the directory yields them in.
  EXPECT_EQ(listing.numbers, expected);
}

TEST(Recount, EmptyMissingAndNonFolderPuzzleFolders) {
  TempDir empty, missing, file;
  fs::create_directory(PuzzleFolder(empty.base()));
  WriteFile(PuzzleFolder(file.base()), "not a folder");
  // An empty folder is a valid answer of 0; -1 is kept for a folder that cannot be listed, whether
  // it is missing or a file stands in its place.
  EXPECT_EQ(ListPuzzles(empty.base()).count, 0);
  EXPECT_EQ(ListPuzzles(missing.base()).count, -1);
  EXPECT_EQ(ListPuzzles(file.base()).count, -1);
}

TEST(Recount, AFullCollectionWithStrays) {
  TempDir dir;
  // 9999 is the largest number that four digits can hold, so this is the fullest folder the naming
  // allows.
  InstallPuzzles(dir.base(), Range(1, 9999));
  for (int i = 0; i < 100; ++i) WriteFile(PuzzleFolder(dir.base()) / (".stray" + std::to_string(i)), "");
  PuzzleListing listing = ListPuzzles(dir.base());
  EXPECT_EQ(listing.count, 9999);
  // With the count at 9,999, the first and last numbers show that the list is sorted and that the
  // strays did not push anything out.
  EXPECT_EQ(listing.numbers.front(), 1);
  EXPECT_EQ(listing.numbers.back(), 9999);
}

// The probe is built like the launcher; each case copies it to an odd place
// and asks where it thinks it is installed.
TEST(BaseDirectory, IsTheRunningExecutablesOwnDirectory) {
  TempDir top;
  struct Case {
    const char* install;     // install directory, below the temporary one
    const char* executable;  // the launcher's file name there
  } cases[] = {
      {"with spaces in it", "corvella.exe"},
      {"città già più", "corvella.exe"},
      {"corvella.exe/x/corvella", "corvella.exe"},  // the name twice in the path
      {"renamed", "avvia-rebus"},
      {"upper", "CORVELLA.EXE"},
  };
  for (const Case& c : cases) {
    const fs::path install = top.path() / c.install;
    fs::create_directories(install);
    InstallPuzzles(install, Range(1, 3));
    fs::copy_file(CORVELLA_PROBE, install / c.executable);
    // The quotes keep a path with spaces together as one word of the command.
    const std::string out = Capture("'" + (install / c.executable).string() + "'");
    // Joining an empty path adds the trailing separator that the base directory is expected to
    // carry. The 3 is the number of puzzles installed above, so the probe must also have found the
    // folder beside itself.
    EXPECT_EQ(out, (install / "").string() + "\n3\n") << c.install;
  }
  // Reached through a symbolic link from elsewhere, as an installed command is.
  const fs::path install = top.path() / "with spaces in it";
  // The link lies in the top directory, which has no puzzle folder of its own. The answer must be
  // the directory of the link's target, not the one the link was called from.
  fs::create_symlink(install / "corvella.exe", top.path() / "corvella");
  EXPECT_EQ(Capture("'" + (top.path() / "corvella").string() + "'"), (install / "").string() + "\n3\n");
}
