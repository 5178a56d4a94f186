// Starting the player on POSIX: nothing left behind, no descriptor, no zombie.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include "layout.h"
#include "platform.h"
#include "staging.h"
#include "support.h"
#include "support_posix.h"

using namespace corvella;

TEST(Launch, StartsLeaveNoDescriptorAndNoChildBehind) {
  TempDir dir;
  InstallRecordingPlayer(dir.base());
  WriteFile(WorkingFile(dir.base()), "staged puzzle\n");
  const std::size_t descriptors = OpenDescriptors();
  for (int i = 0; i < 20; ++i) LaunchPlayer(PlayerExecutable(dir.base()), 0);
  ASSERT_EQ(WaitForStarts(dir.base(), 20).size(), 20u);
  EXPECT_EQ(OpenDescriptors(), descriptors);
  // No child of ours to reap: nothing was left as a zombie.
  errno = 0;
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}
