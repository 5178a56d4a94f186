// Test helpers: temporary install directories, files, and a recording stand-in player.
#pragma once

#include <chrono>
#include <filesystem>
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

// The text each bundled test puzzle holds: its own name, so a copy shows its origin.
std::string PuzzleContent(int number);
// Creates base/corvella holding the given puzzle numbers.
void InstallPuzzles(const fs::path& base, const std::vector<int>& numbers);
std::vector<int> Range(int first, int last);

// Writes base/morlavin.exe: a script that records, for each start, the number
// of arguments it got and the working file's content, as base/started.<pid>.
void InstallRecordingPlayer(const fs::path& base);
// The records written so far, or once `count` have appeared (up to the timeout).
std::vector<std::string> WaitForStarts(const fs::path& base, std::size_t count,
                                       std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Runs a command through the shell and returns its standard output.
std::string Capture(const std::string& command, int* status = nullptr);
