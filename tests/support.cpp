// Test helpers.
#include "support.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "layout.h"

TempDir::TempDir(const std::string& name) {
  std::string pattern = (fs::temp_directory_path() / (name + "-XXXXXX")).string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

void WriteFile(const fs::path& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string PuzzleContent(int number) { return "puzzle " + corvella::FourDigits(number) + "\n"; }

void InstallPuzzles(const fs::path& base, const std::vector<int>& numbers) {
  fs::create_directories(corvella::PuzzleFolder(base));
  for (int n : numbers) WriteFile(corvella::PuzzleFile(base, n), PuzzleContent(n));
}

std::vector<int> Range(int first, int last) {
  std::vector<int> numbers;
  for (int n = first; n <= last; ++n) numbers.push_back(n);
  return numbers;
}

void InstallRecordingPlayer(const fs::path& base) {
  const fs::path player = corvella::PlayerExecutable(base);
  WriteFile(player,
            "#!/bin/sh\n"
            "dir=$(dirname \"$(readlink -f \"$0\")\")\n"
            "{ echo \"arguments $#\"; cat \"$dir/dalvisk.lim\"; } > \"$dir/.record.$$\"\n"
            "mv \"$dir/.record.$$\" \"$dir/started.$$\"\n");
  fs::permissions(player, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read |
                              fs::perms::group_exec | fs::perms::others_exec);
}

std::vector<std::string> WaitForStarts(const fs::path& base, std::size_t count,
                                       std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    std::vector<std::string> records;
    for (const auto& entry : fs::directory_iterator(base))
      if (entry.path().filename().string().starts_with("started."))
        records.push_back(ReadFile(entry.path()));
    if (records.size() >= count || std::chrono::steady_clock::now() > deadline) return records;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::string Capture(const std::string& command, int* status) {
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return output;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  int rc = ::pclose(pipe);
  if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return output;
}
