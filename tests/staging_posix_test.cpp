// Staging where POSIX provokes what Windows cannot: a full disk by a file size
// limit, files the user may not read or write, descriptors left open.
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
#include "support_posix.h"

using namespace corvella;

TEST(Staging, ADiskThatFillsPartWayKeepsTheEarlierWorkingFile) {
  TempDir dir;
  const fs::path base = dir.base();
  fs::create_directories(PuzzleFolder(base));
  WriteFile(PuzzleFile(base, 1), std::string(4 << 20, 'p'));
  WriteFile(WorkingFile(base), "earlier puzzle");

  // The copy runs in a child whose file size limit stands in for a full disk.
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(pipe_fds[0]);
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
  fs::permissions(dir.path(), fs::perms::all);
  const fs::path probe = dir.path() / "probe";
  fs::copy_file(CORVELLA_PROBE, probe);
  fs::permissions(probe, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  const fs::path secret = dir.path() / "secret.lim", open_puzzle = dir.path() / "open.lim";
  WriteFile(secret, "secret");
  fs::permissions(secret, fs::perms::owner_read | fs::perms::owner_write);
  WriteFile(open_puzzle, "puzzle");
  fs::permissions(open_puzzle, fs::perms::owner_read | fs::perms::others_read);

  // A root-owned folder the user may not write; a shared folder with a working
  // file that belongs to root.
  const fs::path locked = dir.path() / "locked", shared = dir.path() / "shared";
  fs::create_directory(locked);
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
  EXPECT_EQ(as_nobody(open_puzzle, shared / "dalvisk.lim"),
            "Cannot create file " + (shared / "dalvisk.lim").string() + "\n");
  EXPECT_EQ(ReadFile(shared / "dalvisk.lim"), "root's puzzle");
  EXPECT_EQ(as_nobody(open_puzzle, shared / "mine.lim"), "copied\n");
  EXPECT_EQ(Entries(shared), (std::vector<std::string>{"dalvisk.lim", "mine.lim"}));
}

TEST(Staging, LeavesNoDescriptorOpen) {
  TempDir dir;
  InstallPuzzles(dir.base(), {1, 2});
  const auto before = OpenDescriptors();
  for (int i = 0; i < 50; ++i) StagePuzzle(dir.base(), PuzzleFile(dir.base(), 1 + i % 2));
  // The earlier working file is let go of shortly after each staging returns.
  for (int wait = 0; wait < 100 && OpenDescriptors() != before; ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(OpenDescriptors(), before);
  EXPECT_EQ(ReadFile(WorkingFile(dir.base())), PuzzleContent(2));
}
