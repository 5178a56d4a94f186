// Where the record lives on Linux: $XDG_DATA_HOME/corvella, else
// ~/.local/share/corvella.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "record_files.h"

namespace corvella::player {
namespace {

namespace fs = std::filesystem;

TEST(RecordFolder, FollowsTheDataHomeOrDefaultsUnderHome) {
  const struct {
    std::map<std::string, std::string> environment;
    fs::path folder;  // empty: the account's home from the system
  } cases[] = {
      {{{"XDG_DATA_HOME", "/x/data"}, {"HOME", "/home/u"}}, "/x/data/corvella"},
      {{{"HOME", "/home/u"}}, "/home/u/.local/share/corvella"},
      {{{"XDG_DATA_HOME", ""}, {"HOME", "/home/u"}}, "/home/u/.local/share/corvella"},
      // A relative data home is to be ignored.
      {{{"XDG_DATA_HOME", "data"}, {"HOME", "/home/u"}}, "/home/u/.local/share/corvella"},
      {{}, {}},
  };
  for (const auto& c : cases) {
    const fs::path folder = record_files::DataFolder([&](const char* name) -> std::optional<std::string> {
      const auto found = c.environment.find(name);
      if (found == c.environment.end()) return std::nullopt;
      return found->second;
    });
    if (!c.folder.empty()) {
      EXPECT_EQ(folder, c.folder);
    } else {
      EXPECT_TRUE(folder.is_absolute()) << folder;
      EXPECT_EQ(folder.filename(), "corvella");
      EXPECT_EQ(folder.parent_path().filename(), "share");
    }
  }
  // The process's own environment.
  ::setenv("XDG_DATA_HOME", "/tmp/somewhere", 1);
  EXPECT_EQ(record_files::DataFolder(), fs::path("/tmp/somewhere/corvella"));
  ::unsetenv("XDG_DATA_HOME");
  ::setenv("HOME", "/tmp/home", 1);
  EXPECT_EQ(record_files::DataFolder(), fs::path("/tmp/home/.local/share/corvella"));
}

}  // namespace
}  // namespace corvella::player
