// Starting the player as a separate process.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include "errors.h"
#include "layout.h"
#include "platform.h"
#include "staging.h"
#include "support.h"

using namespace corvella;

namespace {
std::size_t OpenDescriptors() {
  // The iterator holds a descriptor of its own while it counts. It adds the same one to each call,
  // so two counts can still be compared.
  return static_cast<std::size_t>(std::distance(fs::directory_iterator("/proc/self/fd"), {}));
}
}  // namespace

TEST(Launch, EveryStartIsASeparateProcessWithNoArgumentsAndNothingLeftBehind) {
  TempDir dir;
  InstallRecordingPlayer(dir.base());
  WriteFile(WorkingFile(dir.base()), "staged puzzle\n");
  const std::size_t descriptors = OpenDescriptors();
  for (int i = 0; i < 20; ++i) LaunchPlayer(PlayerExecutable(dir.base()), 0);
  // LaunchPlayer does not wait for the player, so the records have to be waited for before they
  // are compared.
  const auto starts = WaitForStarts(dir.base(), 20);
  ASSERT_EQ(starts.size(), 20u);
  for (const auto& record : starts) EXPECT_EQ(record, "arguments 0\nstaged puzzle\n");
  EXPECT_EQ(OpenDescriptors(), descriptors);
  // No child of ours to reap: nothing was left as a zombie.
  errno = 0;
  // With WNOHANG a running child would give 0 and a zombie its process id; -1 with ECHILD means
  // this process has no children at all. errno is cleared first so that an older value cannot pass
  // for this one.
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

TEST(Launch, APlayerThatCannotStartIsReported) {
  TempDir dir;
  const fs::path player = PlayerExecutable(dir.base());
  const struct {
    const char* what;
    std::function<void()> make;
  } cases[] = {
      {"missing", [] {}},
      {"not executable", [&] { WriteFile(player, "#!/bin/sh\n"); }},
      {"a folder", [&] { fs::create_directory(player); }},
  };
  for (const auto& c : cases) {
    // Each case starts from nothing: remove_all takes away the file or folder the previous case
    // made, and does not mind when there is none.
    fs::remove_all(player);
    c.make();
    try {
      LaunchPlayer(player, 0);
      // Reaching this line means no exception came. ADD_FAILURE records that and lets the
      // remaining cases run.
      ADD_FAILURE() << c.what << " was started";
    } catch (const LauncherError& error) {
      EXPECT_EQ(std::string(error.what()), "Cannot start program " + player.string()) << c.what;
    }
  }
}

TEST(Platform, ExecutablePathIsTheRunningProgram) {
  EXPECT_EQ(platform::ExecutablePath(), fs::read_symlink("/proc/self/exe"));
  // The base directory keeps a trailing separator, which is what joining the empty path gives.
  EXPECT_EQ(BaseDirectory(), platform::ExecutablePath().parent_path() / "");
}
