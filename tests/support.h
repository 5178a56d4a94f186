// Test helpers shared by every suite: temporary install directories, files,
// a recording stand-in player, running a program, error capture. What differs
// between systems lives in support_posix.cpp or support_windows.cpp, picked by
// the build, so no test carries an #ifdef.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// A fresh directory, removed with everything in it when the object goes.
class TempDir {
 public:
  explicit TempDir(const std::string& name = "corvella-test");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }
  // The directory with a trailing separator, as the launcher's base directory.
  fs::path base() const { return path_ / ""; }

 private:
  fs::path path_;
};

void WriteFile(const fs::path& path, const std::string& content);
std::string ReadFile(const fs::path& path);
// The names in a folder, sorted.
std::vector<std::string> Entries(const fs::path& dir);
// A path as UTF-8 text, the way the launcher's messages carry it.
std::string Utf8(const fs::path& path);
// A path from UTF-8 text.
fs::path FromUtf8(const std::string& text);

// The text each bundled test puzzle holds: its own name, so a copy shows its origin.
std::string PuzzleContent(int number);
// Creates base/corvella holding the given puzzle numbers.
void InstallPuzzles(const fs::path& base, const std::vector<int>& numbers);
std::vector<int> Range(int first, int last);
// The largest puzzle folder a test should fill: creating files in a large
// folder is slow under Wine, so the full 9,999 are tried natively only.
int LargestQuickFolder();

// Copies the recording stand-in player to base/morlavin.exe: each start writes
// the number of arguments it got and the working file's content as a file
// base/started.<unique>.
void InstallRecordingPlayer(const fs::path& base);
// The records written so far, or once `count` have appeared (up to the timeout).
std::vector<std::string> WaitForStarts(const fs::path& base, std::size_t count,
                                       std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Runs a program with the given arguments (UTF-8), waits for it and returns
// its standard output with line ends as "\n".
std::string RunProgram(const fs::path& program, const std::vector<std::string>& arguments = {});

// The message of the LauncherError an operation raises, or "" when it raises none.
std::string ErrorOf(const std::function<void()>& operation);
