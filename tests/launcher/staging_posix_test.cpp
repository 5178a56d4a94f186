// Staging where POSIX provokes what Windows cannot: a full disk by a file size
// limit, files the user may not read or write, descriptors left open, FIFOs
// under a puzzle's name, a launcher killed mid-copy, paths that are not UTF-8.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <future>
#include <thread>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "errors.h"
#include "file_size_limit.h"
#include "layout.h"
#include "staging.h"
#include "support.h"
#include "support_posix.h"

using namespace corvella;

namespace {

const std::vector<std::string> kInstallOnly = {"corvella", "dalvisk.lim"};

// A copy of the probe in a folder open to everyone, for user nobody to run.
fs::path ProbeForNobody(const TempDir& dir) {
  fs::permissions(dir.path(), fs::perms::all);
  const fs::path probe = dir.path() / "probe";
  fs::copy_file(CORVELLA_PROBE, probe);
  fs::permissions(probe, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  return probe;
}

}  // namespace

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
  EXPECT_EQ(Entries(dir.path()), kInstallOnly);
}

// Permissions do not stop root: these cases run the copy as user nobody.
TEST(Staging, FilesTheUserMayNotReadOrWrite) {
  if (!CanRunAsNobody()) GTEST_SKIP() << "needs root and runuser";
  TempDir dir;
  const fs::path probe = ProbeForNobody(dir);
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

TEST(StagingUnderLimits, AFileSizeLimitIsAWriteErrorNotTheEndOfTheLauncher) {
  TempDir dir;
  const fs::path base = dir.base();
  fs::create_directories(PuzzleFolder(base));
  WriteFile(PuzzleFile(base, 1), std::string(3 << 20, 'p'));
  WriteFile(WorkingFile(base), "earlier puzzle");

  // The program the user runs, in a shell with `ulimit -f 1024`.
  int status = -1;
  const std::string said = Capture("ulimit -f 1024; exec '" CORVELLA_PROBE "' copy '" +
                                       PuzzleFile(base, 1).string() + "' '" +
                                       WorkingFile(base).string() + "'",
                                   &status);
  EXPECT_EQ(said, "Stream write error\n");
  EXPECT_EQ(status, 0) << "killed by the file-size signal";
  EXPECT_EQ(ReadFile(WorkingFile(base)), "earlier puzzle");
  EXPECT_EQ(Entries(dir.path()), kInstallOnly);

  // And in this process, with the signal's default action in place.
  {
    FileSizeLimit limit(1 << 20);
    EXPECT_EQ(ErrorOf([&] { StagePuzzle(base, PuzzleFile(base, 1)); }), "Stream write error");
  }
  EXPECT_EQ(ReadFile(WorkingFile(base)), "earlier puzzle");
  EXPECT_EQ(Entries(dir.path()), kInstallOnly);
}

TEST(StagingUnderLimits, APuzzleThatIsNoRegularFileIsRefusedAtOnce) {
  TempDir dir;
  const fs::path base = dir.base();
  InstallPuzzles(base, {});
  ASSERT_EQ(::mkfifo(PuzzleFile(base, 1).c_str(), 0666), 0);
  fs::create_symlink("/dev/null", PuzzleFile(base, 2));
  WriteFile(WorkingFile(base), "earlier puzzle");
  for (int number : {1, 2}) {
    auto staging = std::async(std::launch::async, [&] {
      return ErrorOf([&] { StagePuzzle(base, PuzzleFile(base, number)); });
    });
    if (staging.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      // Let the stuck open go before failing, or the test would hang here.
      ::close(::open(PuzzleFile(base, number).c_str(), O_WRONLY | O_NONBLOCK));
      ADD_FAILURE() << "staging waits on puzzle " << number;
    }
    EXPECT_EQ(staging.get(), "Cannot open file " + PuzzleFile(base, number).string());
  }
  EXPECT_EQ(ReadFile(WorkingFile(base)), "earlier puzzle");
}

TEST(StagingUnderLimits, ALauncherKilledMidCopyLeavesNothingBehind) {
  TempDir dir;
  const fs::path base = dir.base();
  fs::create_directories(PuzzleFolder(base));
  {
    // Large enough that the copy is still running when it is killed.
    std::ofstream big(PuzzleFile(base, 1), std::ios::binary);
    big.seekp((1LL << 30) - 1);
    big.put('\n');
  }
  WriteFile(WorkingFile(base), "earlier puzzle");

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::execl(CORVELLA_PROBE, CORVELLA_PROBE, "copy", PuzzleFile(base, 1).c_str(),
            WorkingFile(base).c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // Killed once it holds a file in the install folder open for writing.
  const fs::path descriptors = "/proc/" + std::to_string(child) + "/fd";
  bool writing = false;
  for (int wait = 0; wait < 5000 && !writing; ++wait) {
    std::error_code ec;
    for (const auto& fd : fs::directory_iterator(descriptors, ec)) {
      const std::string target = fs::read_symlink(fd.path(), ec).string();
      if (!ec && target.starts_with(dir.path().string()) && !target.starts_with(PuzzleFolder(base).string()))
        writing = true;
    }
    if (!writing) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(writing) << "the copy ended before it could be interrupted";
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(ReadFile(WorkingFile(base)), "earlier puzzle");
  EXPECT_EQ(Entries(dir.path()), kInstallOnly);
}

TEST(StagingUnderLimits, AWritableWorkingFileInAFolderTheUserMayNotWrite) {
  if (!CanRunAsNobody()) GTEST_SKIP() << "needs root and runuser";
  TempDir dir;
  const fs::path probe = ProbeForNobody(dir);
  const fs::path puzzle = dir.path() / "puzzle.lim", elsewhere = dir.path() / "elsewhere.lim";
  WriteFile(puzzle, "the new puzzle");
  fs::permissions(puzzle, fs::perms::owner_read | fs::perms::others_read);
  WriteFile(elsewhere, "not the launcher's");
  fs::permissions(elsewhere, fs::perms::all);

  // Root's install folder, closed to others, with a working file made writable
  // for them; and one whose working file is a link to another writable file.
  const fs::path install = dir.path() / "install", linked = dir.path() / "linked";
  for (const fs::path& folder : {install, linked}) {
    fs::create_directory(folder);
    fs::permissions(folder, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  }
  WriteFile(install / "dalvisk.lim", std::string(1000, 'e'));
  fs::permissions(install / "dalvisk.lim", fs::perms::all);
  fs::create_symlink(elsewhere, linked / "dalvisk.lim");

  auto as_nobody = [&](const fs::path& to) {
    return Capture("runuser -u nobody -- '" + probe.string() + "' copy '" + puzzle.string() + "' '" +
                   to.string() + "'");
  };
  EXPECT_EQ(as_nobody(install / "dalvisk.lim"), "copied\n");
  EXPECT_EQ(ReadFile(install / "dalvisk.lim"), "the new puzzle");
  EXPECT_EQ(Entries(install), std::vector<std::string>{"dalvisk.lim"});
  // A link is never written through.
  EXPECT_EQ(as_nobody(linked / "dalvisk.lim"), "Cannot create file " + (linked / "dalvisk.lim").string() + "\n");
  EXPECT_EQ(ReadFile(elsewhere), "not the launcher's");
}

TEST(PlayerStart, APathThatIsNotUtf8StartsThePlayer) {
  TempDir dir;
  const fs::path base = dir.path() / "gi\xe0" / "";
  fs::create_directories(base);
  InstallPuzzles(base, {1});
  InstallRecordingPlayer(base);
  StagePuzzle(base, PuzzleFile(base, 1));
  LaunchPlayer(PlayerExecutable(base), 0);
  const auto starts = WaitForStarts(base, 1);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0], "arguments 0\n" + PuzzleContent(1));
}
