// Where the record lives on Windows: %LOCALAPPDATA%\Corvella, else the
// system's local application data folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <map>

#include "record_files.h"

namespace corvella::player {
namespace {

namespace fs = std::filesystem;

TEST(RecordFolder, FollowsLocalAppDataOrTheSystemsFolder) {
  const struct {
    std::map<std::string, std::string> environment;
    fs::path folder;  // empty: the system's own folder
  } cases[] = {
      {{{"LOCALAPPDATA", "C:\\Users\\u\\AppData\\Local"}}, L"C:\\Users\\u\\AppData\\Local\\Corvella"},
      {{{"LOCALAPPDATA", "D:\\Dati àè"}}, L"D:\\Dati \u00e0\u00e8\\Corvella"},
      {{{"LOCALAPPDATA", "relative"}}, {}},
      {{}, {}},
  };
  for (const auto& c : cases) {
    // Stands in for the environment, so the table's cases leave the process's own untouched. A
    // name missing from the map comes back as nullopt, which is how the last case, {}, plays an
    // unset variable.
    const fs::path folder = record_files::DataFolder([&](const char* name) -> std::optional<std::string> {
      const auto found = c.environment.find(name);
      if (found == c.environment.end()) return std::nullopt;
      return found->second;
    });
    if (!c.folder.empty()) {
      EXPECT_EQ(folder, c.folder);
    } else {
      // The system's folder differs by account, so only its shape is checked. For "relative",
      // being absolute also shows the value was not used: relative\Corvella would fail here.
      EXPECT_TRUE(folder.is_absolute()) << folder;
      EXPECT_EQ(folder.filename(), L"Corvella");
    }
  }
  // The process's own environment.
  SetEnvironmentVariableW(L"LOCALAPPDATA", L"C:\\somewhere");
  // SetEnvironmentVariableW does not update the C runtime's copy of the environment, so a lookup
  // through getenv would miss this value.
  EXPECT_EQ(record_files::DataFolder(), fs::path(L"C:\\somewhere\\Corvella"));
  // A null value removes the variable, leaving the next call to fall back as in the {} case.
  SetEnvironmentVariableW(L"LOCALAPPDATA", nullptr);
  EXPECT_EQ(record_files::DataFolder().filename(), L"Corvella");
}

}  // namespace
}  // namespace corvella::player
