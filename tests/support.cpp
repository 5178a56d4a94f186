// Test helpers that read the same on every system.
#include "support.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <thread>

#include "errors.h"
#include "layout.h"

// The parent folder must already exist. A stream that failed to open stays failed, so the single
// check after the write catches that as well.
void WriteFile(const fs::path& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  if (!out) throw std::runtime_error("cannot write " + Utf8(path));
}

// The marker text keeps a missing file distinct from an empty one and shows up readably in a
// failed comparison.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> Entries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(Utf8(entry.path().filename()));
  std::sort(names.begin(), names.end());
  return names;
}

// u8string gives UTF-8 on every system, whereas string() depends on the narrow encoding in use on
// Windows.
std::string Utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

fs::path FromUtf8(const std::string& text) { return fs::path(std::u8string(text.begin(), text.end())); }

std::string PuzzleContent(int number) { return "puzzle " + corvella::FourDigits(number) + "\n"; }

// An empty list still creates the puzzle folder, and a folder that already exists is no error.
void InstallPuzzles(const fs::path& base, const std::vector<int>& numbers) {
  fs::create_directories(corvella::PuzzleFolder(base));
  for (int n : numbers) WriteFile(corvella::PuzzleFile(base, n), PuzzleContent(n));
}

// Both ends are included: Range(3, 5) gives 3, 4, 5, and a last below first gives an empty list.
std::vector<int> Range(int first, int last) {
  std::vector<int> numbers;
  for (int n = first; n <= last; ++n) numbers.push_back(n);
  return numbers;
}

void InstallRecordingPlayer(const fs::path& base) {
  const fs::path player = corvella::PlayerExecutable(base);
  fs::copy_file(CORVELLA_RECORDING_PLAYER, player, fs::copy_options::overwrite_existing);
  fs::permissions(player, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read |
                              fs::perms::group_exec | fs::perms::others_exec);
}

// Polls every 20 ms and rebuilds the list each round, so no record is counted twice. After the
// timeout it returns whatever is there, so callers must check the size. Records come in directory
// order, not start order. The prefix test skips the player's ".record." files, which may be half
// written.
std::vector<std::string> WaitForStarts(const fs::path& base, std::size_t count,
                                       std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    std::vector<std::string> records;
    for (const auto& entry : fs::directory_iterator(base))
      if (Utf8(entry.path().filename()).starts_with("started."))
        records.push_back(ReadFile(entry.path()));
    if (records.size() >= count || std::chrono::steady_clock::now() > deadline) return records;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::string ErrorOf(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const corvella::LauncherError& error) {
    return error.what();
  }
  return "";
}
