// Starting the player as a separate process, and where the program finds itself.
#include <gtest/gtest.h>

#include "errors.h"
#include "layout.h"
#include "platform.h"
#include "staging.h"
#include "support.h"

using namespace corvella;

TEST(Launch, EveryStartIsASeparateProcessWithNoArgumentsThatFindsThePuzzleStaged) {
  TempDir dir;
  InstallRecordingPlayer(dir.base());
  // Staged before the first start, because each player's record ends with the text it read from
  // the working file.
  WriteFile(WorkingFile(dir.base()), "staged puzzle\n");
  for (int i = 0; i < 20; ++i) LaunchPlayer(PlayerExecutable(dir.base()), 0);
  // The launches do not wait for the players to finish, so their records are awaited, here for up
  // to 30 seconds.
  const auto starts = WaitForStarts(dir.base(), 20, std::chrono::seconds(30));
  ASSERT_EQ(starts.size(), 20u);
  for (const auto& record : starts) EXPECT_EQ(record, "arguments 0\nstaged puzzle\n");
}

TEST(Launch, APlayerThatCannotStartIsReported) {
  TempDir dir;
  const fs::path player = PlayerExecutable(dir.base());
  const struct {
    const char* what;
    std::function<void()> make;
  } cases[] = {
      {"missing", [] {}},
      {"not a program", [&] { WriteFile(player, "not a program\n"); }},
      {"a folder", [&] { fs::create_directory(player); }},
  };
  for (const auto& c : cases) {
    // Clears what the previous case left, since a folder cannot be created where the text file
    // still stands; a path that does not exist is no error.
    fs::remove_all(player);
    c.make();
    EXPECT_EQ(ErrorOf([&] { LaunchPlayer(player, 0); }), "Cannot start program " + Utf8(player)) << c.what;
  }
}

TEST(Platform, ExecutablePathIsTheRunningProgram) {
  EXPECT_EQ(ExecutablePath().filename(), fs::path(CORVELLA_TEST_PROGRAM));
  // The right name could still come with a wrong directory, so the path must also lead to an
  // existing file.
  EXPECT_TRUE(fs::is_regular_file(ExecutablePath()));
}
