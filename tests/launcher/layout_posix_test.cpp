// The recount and base directory where POSIX file systems differ: symbolic
// links, FIFOs, and names that differ only in letter case.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "layout.h"
#include "support.h"

using namespace corvella;

TEST(Recount, FollowsLinksToPuzzlesAndPassesOverEverythingElse) {
  TempDir dir;
  InstallPuzzles(dir.base(), Range(1, 57));
  const fs::path folder = PuzzleFolder(dir.base());
  // Another file, not puzzle 1, on a case-sensitive file system.
  WriteFile(folder / "MORLAVIN_0001.LIM", "x");
  fs::create_symlink(folder / "morlavin_0001.lim", folder / "morlavin_0059.lim");  // counts
  fs::create_symlink(folder / "missing", folder / "morlavin_0060.lim");            // dangling
  ::mkfifo((folder / "morlavin_0061.lim").c_str(), 0644);

  PuzzleListing listing = ListPuzzles(dir.base());
  EXPECT_EQ(listing.count, 58);
  std::vector<int> expected = Range(1, 57);
  expected.push_back(59);
  EXPECT_EQ(listing.numbers, expected);
}

TEST(BaseDirectory, IsFoundThroughASymbolicLink) {
  // Reached through a symbolic link from elsewhere, as an installed command is.
  TempDir top;
  const fs::path install = top.path() / "with spaces in it";
  fs::create_directories(install);
  InstallPuzzles(install, Range(1, 3));
  fs::copy_file(CORVELLA_PROBE, install / "corvella.exe");
  fs::create_symlink(install / "corvella.exe", top.path() / "corvella");
  EXPECT_EQ(RunProgram(top.path() / "corvella"), (install / "").string() + "\n3\n");
}
