// The record's files on Windows.
#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include "record_files.h"

namespace corvella::player::record_files {
namespace {

namespace fs = std::filesystem;

// Converted in two calls, the first only measuring and the second filling a string of just that
// size. The length is passed explicitly, so no terminator is counted. Empty text returns early
// because the call treats a zero length as an error.
std::wstring Wide(const std::string& text) {
  if (text.empty()) return {};
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
  std::wstring wide(std::size_t(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), size);
  return wide;
}

// The way back from Wide, measured and then filled. The last two arguments must stay null: with
// CP_UTF8 the call refuses a default character.
std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
  std::string narrow(std::size_t(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), narrow.data(), size, nullptr, nullptr);
  return narrow;
}

HANDLE Open(const fs::path& path, DWORD access, DWORD disposition) {
  // Others may read, write and rename it meanwhile: every writer appends
  // under the folder's lock.
  return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                     disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

std::optional<std::string> ProcessEnvironment(const char* name) {
  const std::wstring wide = Wide(name);
  const DWORD size = GetEnvironmentVariableW(wide.c_str(), nullptr, 0);
  // The measured size counts the terminator, so a variable set to nothing measures 1 and only a
  // failed lookup gives 0.
  if (size == 0) return std::nullopt;
  std::wstring value(size, L'\0');
  const DWORD got = GetEnvironmentVariableW(wide.c_str(), value.data(), size);
  // The second call's count leaves the terminator out: for "abc" size is 4 and got is 3, so this
  // trims the trailing null.
  value.resize(got);
  return Utf8(value);
}

fs::path DataFolder(const Environment& environment) {
  if (const auto local = environment("LOCALAPPDATA"); local && !local->empty()) {
    const fs::path folder(Wide(*local));
    // A relative value falls through to the system's folder, as an unset or empty one does.
    if (folder.is_absolute()) return folder / L"Corvella";
  }
  PWSTR known = nullptr;
  fs::path folder;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &known)) && known)
    folder = fs::path(known) / L"Corvella";
  // The system allocated this string and it is to be freed even when the call failed; null is
  // accepted. The folder already holds its own copy.
  CoTaskMemFree(known);
  return folder;
}

FolderLock::FolderLock(const fs::path& folder) : handle_(-1) {
  HANDLE file = Open(folder / L"solved.lock", GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS);
  if (file == INVALID_HANDLE_VALUE) return;
  OVERLAPPED whole{};
  // Without LOCKFILE_FAIL_IMMEDIATELY this waits until another player lets go. The range starts at
  // the zero offset in `whole` and may reach past the end, so an empty file can be locked.
  if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole)) {
    CloseHandle(file);
    return;
  }
  handle_ = std::intptr_t(file);
}

FolderLock::~FolderLock() {
  // Closing the handle lets go of its lock.
  if (handle_ != -1) CloseHandle(HANDLE(handle_));
}

bool FolderLock::Held() const { return handle_ != -1; }

ReadOutcome ReadUpTo(const fs::path& file, std::size_t limit, std::string& bytes) {
  bytes.clear();
  HANDLE handle = Open(file, GENERIC_READ, OPEN_EXISTING);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // Load takes a missing file for an empty record, but renames an unreadable one aside, so only
    // these two errors may count as missing.
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ReadOutcome::kMissing
                                                                         : ReadOutcome::kUnreadable;
  }
  ReadOutcome outcome = ReadOutcome::kRead;
  LARGE_INTEGER size{};
  if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileSizeEx(handle, &size)) {
    outcome = ReadOutcome::kUnreadable;
  } else if (std::uint64_t(size.QuadPart) > limit) {
    outcome = ReadOutcome::kTooLarge;
  } else {
    char buffer[65536];
    for (;;) {
      DWORD got = 0;
      if (!ReadFile(handle, buffer, sizeof buffer, &got, nullptr)) {
        outcome = ReadOutcome::kUnreadable;
        break;
      }
      if (got == 0) break;
      bytes.append(buffer, got);
      // The file may have grown since it was measured, so the limit is checked again after each
      // block.
      if (bytes.size() > limit) {
        outcome = ReadOutcome::kTooLarge;
        break;
      }
    }
  }
  CloseHandle(handle);
  if (outcome != ReadOutcome::kRead) bytes.clear();
  return outcome;
}

bool AppendDurably(const fs::path& file, std::string_view bytes) {
  // Written at the end under the folder's lock; write access, which
  // FlushFileBuffers needs (append-only access is refused it).
  HANDLE handle = Open(file, GENERIC_WRITE, OPEN_ALWAYS);
  if (handle == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER end{};
  bool done = SetFilePointerEx(handle, end, nullptr, FILE_END);
  // A write may take only part of the bytes, so the rest is offered again. One that takes none
  // counts as a failure, which keeps the loop from spinning.
  while (done && !bytes.empty()) {
    DWORD wrote = 0;
    done = WriteFile(handle, bytes.data(), DWORD(bytes.size()), &wrote, nullptr) && wrote > 0;
    bytes.remove_prefix(wrote);
  }
  done = done && FlushFileBuffers(handle);
  // CloseHandle comes first so that the handle is closed even when a write or the flush failed.
  return CloseHandle(handle) && done;
}

// Load relies on false for a taken name to go on to its next numbered one. Write-through holds the
// return until the move is on the disk.
bool RenameWithoutReplacing(const fs::path& from, const fs::path& to) {
  // Without MOVEFILE_REPLACE_EXISTING an existing name is refused.
  return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH);
}

void EndProcessNow() {
  TerminateProcess(GetCurrentProcess(), 137);
  ExitProcess(137);
}

}  // namespace corvella::player::record_files
