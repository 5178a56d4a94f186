// Staging a puzzle over the working file: the copy, its errors, and that a
// failure never leaves a torn or stray file behind.
#include <gtest/gtest.h>

#include <csignal>
#include <thread>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "errors.h"
#include "layout.h"
#include "staging.h"
#include "support.h"

using namespace corvella;

namespace {

// Only LauncherError is caught, so any other exception escapes and fails the test. An operation
// that raises nothing gives "", which cannot match an expected message.
std::string ErrorOf(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const LauncherError& error) {
    return error.what();
  }
  return "";
}

// Directory order is unspecified, so the names are sorted before they are compared with a fixed
// list. Hidden names are listed too, so a leftover temporary file shows up as an extra entry.
std::vector<std::string> Entries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The user check comes first, so an ordinary user starts no shell. The trial run of "true" shows
// that switching user really works, not just that runuser is installed.
bool CanRunAsNobody() {
  return ::geteuid() == 0 && std::system("command -v runuser >/dev/null && runuser -u nobody -- true") == 0;
}

}  // namespace

TEST(Staging, CopiesTheWholePuzzleOverAnyEarlierWorkingFile) {
  TempDir dir;
  const fs::path base = dir.base();
  fs::create_directories(PuzzleFolder(base));
  // The explicit length of 12 keeps the NUL bytes; without it the string would end at the first
  // one and be empty.
  std::string binary("\0\xff\x01puzzle\r\n\0", 12);
  // Since 7 and 256 share no factor, the low byte of i * 7 runs through all 256 values before
  // repeating; i = 37 gives 259, stored as byte 3.
  for (int i = 0; i < 20000; ++i) binary += static_cast<char>(i * 7);
  const struct {
    const char* name;
    std::string content;
  } cases[] = {{"binary with NULs", binary}, {"short", "abc"}, {"empty", ""}};
  WriteFile(WorkingFile(base), std::string(100000, 'Z'));  // longer than any case
  int number = 1;
  for (const auto& c : cases) {
    WriteFile(PuzzleFile(base, number), c.content);
    // Each case replaces the result of the one before, going from 20,012 bytes to 3 to none, so a
    // copy that did not shorten the file would leave old bytes behind.
    StagePuzzle(base, PuzzleFile(base, number));
    EXPECT_EQ(ReadFile(WorkingFile(base)), c.content) << c.name;
    ++number;
  }
  EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"corvella", "dalvisk.lim"}));
}

TEST(Staging, FailuresNameThePathAndLeaveTheWorkingFileAsItWas) {
  TempDir dir;
  const fs::path base = dir.base();
  InstallPuzzles(base, {1});
  // Puzzle 2 exists by name but is a folder, while puzzle 3 does not exist at all; both must give
  // the same message.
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
  // A folder in the working file's place makes the destination fail although the puzzle itself is
  // readable.
  fs::create_directory(WorkingFile(blocked.base()));
  EXPECT_EQ(ErrorOf([&] { StagePuzzle(blocked.base(), PuzzleFile(blocked.base(), 1)); }),
            "Cannot create file " + WorkingFile(blocked.base()).string());
  EXPECT_TRUE(fs::is_directory(WorkingFile(blocked.base())));
  EXPECT_EQ(Entries(blocked.path()), (std::vector<std::string>{"corvella", "dalvisk.lim"}));

  // The source is the installed puzzle 1, so the error can only come from the missing destination
  // folder.
  EXPECT_EQ(ErrorOf([&] { CopyWholeFile(PuzzleFile(base, 1), dir.path() / "no such folder" / "x"); }),
            "Cannot create file " + (dir.path() / "no such folder" / "x").string());
}

TEST(Staging, ADiskThatFillsPartWayKeepsTheEarlierWorkingFile) {
  TempDir dir;
  const fs::path base = dir.base();
  fs::create_directories(PuzzleFolder(base));
  // The puzzle has 4,194,304 bytes and the child's limit is 1,048,576, so writing fails about a
  // quarter of the way through.
  WriteFile(PuzzleFile(base, 1), std::string(4 << 20, 'p'));
  WriteFile(WorkingFile(base), "earlier puzzle");

  // The copy runs in a child whose file size limit stands in for a full disk.
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The limit is set in the child because it would otherwise apply to every later test in this
  // process. The child has to leave through _exit: returning would run its copy of the TempDir
  // destructor and delete the folder the parent still checks.
  if (child == 0) {
    ::close(pipe_fds[0]);
    // Exceeding the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets the
    // write fail with an ordinary error that the copy can report.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{1 << 20, 1 << 20};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::string message = "copied";
    try {
      StagePuzzle(base, PuzzleFile(base, 1));
    } catch (const LauncherError& error) {
      message = error.what();
    }
    (void)!::write(pipe_fds[1], message.data(), message.size());
    ::_exit(0);
  }
  ::close(pipe_fds[1]);
  char buffer[256];
  // This blocks until the child writes or exits. The parent has closed its own write end, so a
  // child that dies silently gives end of file and an empty message instead of a hang.
  ssize_t n = ::read(pipe_fds[0], buffer, sizeof buffer);
  ::close(pipe_fds[0]);
  ::waitpid(child, nullptr, 0);
  EXPECT_EQ(std::string(buffer, n > 0 ? n : 0), "Stream write error");
  EXPECT_EQ(ReadFile(WorkingFile(base)), "earlier puzzle");
  EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"corvella", "dalvisk.lim"}));
}

// Permissions do not stop root: these cases run the copy as user nobody.
TEST(Staging, FilesTheUserMayNotReadOrWrite) {
  if (!CanRunAsNobody()) GTEST_SKIP() << "needs root and runuser";
  TempDir dir;
  // mkdtemp creates the directory for its owner alone, so without this nobody could not reach any
  // file inside.
  fs::permissions(dir.path(), fs::perms::all);
  const fs::path probe = dir.path() / "probe";
  fs::copy_file(CORVELLA_PROBE, probe);
  fs::permissions(probe, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  const fs::path secret = dir.path() / "secret.lim", open_puzzle = dir.path() / "open.lim";
  WriteFile(secret, "secret");
  fs::permissions(secret, fs::perms::owner_read | fs::perms::owner_write);
  WriteFile(open_puzzle, "puzzle");
  // Nobody can read this puzzle through the permission bits for others, so failures that use it
  // come from the destination.
  fs::permissions(open_puzzle, fs::perms::owner_read | fs::perms::others_read);

  // A root-owned folder the user may not write; a shared folder with a working
  // file that belongs to root.
  const fs::path locked = dir.path() / "locked", shared = dir.path() / "shared";
  fs::create_directory(locked);
  // Others may enter and list this folder but not create files in it.
  fs::permissions(locked, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  fs::create_directory(shared);
  fs::permissions(shared, fs::perms::all);
  WriteFile(shared / "dalvisk.lim", "root's puzzle");
  fs::permissions(shared / "dalvisk.lim", fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);

  auto as_nobody = [&](const fs::path& from, const fs::path& to) {
    return Capture("runuser -u nobody -- '" + probe.string() + "' copy '" + from.string() + "' '" +
                   to.string() + "'");
  };
  EXPECT_EQ(as_nobody(secret, shared / "x.lim"), "Cannot open file " + secret.string() + "\n");
  EXPECT_EQ(as_nobody(open_puzzle, locked / "dalvisk.lim"),
            "Cannot create file " + (locked / "dalvisk.lim").string() + "\n");
  // The folder is writable by all and has no sticky bit, so its permissions alone would let nobody
  // rename a file over root's. The refusal has to come from the working file's own mode.
  EXPECT_EQ(as_nobody(open_puzzle, shared / "dalvisk.lim"),
            "Cannot create file " + (shared / "dalvisk.lim").string() + "\n");
  EXPECT_EQ(ReadFile(shared / "dalvisk.lim"), "root's puzzle");
  // The control case: the same user, source and folder succeed with a new name, so the refusals
  // above are not caused by the setup.
  EXPECT_EQ(as_nobody(open_puzzle, shared / "mine.lim"), "copied\n");
  EXPECT_EQ(Entries(shared), (std::vector<std::string>{"dalvisk.lim", "mine.lim"}));
}

TEST(Staging, LeavesNoDescriptorOpen) {
  TempDir dir;
  InstallPuzzles(dir.base(), {1, 2});
  // Listing the folder opens a descriptor of its own, which every call counts alike, so it cancels
  // out when counts are compared.
  const auto open_descriptors = [] {
    return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator{});
  };
  const auto before = open_descriptors();
  // The puzzles alternate and the last round, i = 49, stages puzzle 2, which the final check
  // expects.
  for (int i = 0; i < 50; ++i) StagePuzzle(dir.base(), PuzzleFile(dir.base(), 1 + i % 2));
  // The earlier working file is let go of shortly after each staging returns.
  for (int wait = 0; wait < 100 && open_descriptors() != before; ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The wait above ends after 100 pauses of 10 ms, about a second, so a real leak fails here
  // instead of hanging.
  EXPECT_EQ(open_descriptors(), before);
  EXPECT_EQ(ReadFile(WorkingFile(dir.base())), PuzzleContent(2));
}
