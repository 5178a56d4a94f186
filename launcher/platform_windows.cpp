// The platform seam on Windows.
#include "platform.h"

#include <windows.h>
#include <shellapi.h>

#include <random>
#include <vector>

#include "utf16.h"

namespace corvella::platform {

// Lists a folder, replaces a file with a copy and starts a program, all through Win32 calls. The
// three entry points share no state and can be called in any order. Each turns the system's result
// into a plain bool or a CopyOutcome, so callers see no Windows error codes. The replacement goes
// through a temporary file next to the destination, which takes the destination's name only after
// the last byte is written.
bool ForEachRegularFile(const std::filesystem::path& folder,
                        const std::function<void(std::string_view name)>& visit) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileExW((folder / L"*").c_str(), FindExInfoBasic, &found,
                                   FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE) return false;
  std::string name;
  do {
    // In a do-while, continue still evaluates the loop condition, so skipping an entry moves on to
    // the next one.
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    // Letter case does not tell names apart here: MORLAVIN_0001.LIM is the file
    // that opening morlavin_0001.lim reaches, so names are passed in lower case.
    CharLowerW(found.cFileName);
    name = Utf8(found.cFileName);
    if (name.empty()) continue;
    visit(name);
  } while (FindNextFileW(search, &found));
  // FindNextFileW also returns false on a real error; only ERROR_NO_MORE_FILES means the whole
  // folder was seen. The code is read before FindClose, which could change it.
  const bool complete = GetLastError() == ERROR_NO_MORE_FILES;
  FindClose(search);
  return complete;
}

namespace {

// Owns a file handle and closes it on every return path. INVALID_HANDLE_VALUE marks it as empty,
// and copying is deleted because two owners would close the same handle twice.
struct Handle {
  HANDLE h = INVALID_HANDLE_VALUE;
  explicit Handle(HANDLE handle) : h(handle) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
};

bool IsWriteFailure(DWORD error) {
  return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL;
}

}  // namespace

CopyOutcome ReplaceWithCopy(const std::filesystem::path& source,
                            const std::filesystem::path& destination) {
  // Opened without sharing, as an existing file: a source held by another
  // process cannot be opened.
  Handle in(CreateFileW(source.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  LARGE_INTEGER size{};
  if (in.h == INVALID_HANDLE_VALUE || !GetFileSizeEx(in.h, &size))
    return CopyOutcome::SourceNotOpened;

  DWORD attributes = GetFileAttributesW(destination.c_str());
  // INVALID_FILE_ATTRIBUTES has all bits set, so it must be ruled out before the flags are tested;
  // otherwise a destination that does not exist yet would count as a directory.
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)))
    return CopyOutcome::DestinationNotCreated;

  static std::mt19937_64 names{std::random_device{}()};
  std::filesystem::path temporary = destination;
  temporary += L"." + std::to_wstring(names() & 0xffffffffffffULL) + L".tmp";
  // CREATE_NEW fails when the name is taken, so a file that already exists is never overwritten.
  Handle out(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr));
  if (out.h == INVALID_HANDLE_VALUE) return CopyOutcome::DestinationNotCreated;

  CopyOutcome outcome = CopyOutcome::Copied;
  std::vector<char> buffer(1 << 17);
  // A 300000-byte source takes three rounds: 131072, 131072 and 37856 bytes. An empty source skips
  // the loop and yields an empty copy.
  for (LONGLONG remaining = size.QuadPart; remaining > 0 && outcome == CopyOutcome::Copied;) {
    DWORD want = static_cast<DWORD>(std::min<LONGLONG>(remaining, buffer.size()));
    DWORD got = 0;
    if (!ReadFile(in.h, buffer.data(), want, &got, nullptr) || got == 0) {
      outcome = CopyOutcome::ReadFailed;
      break;
    }
    DWORD put = 0;
    if (!WriteFile(out.h, buffer.data(), got, &put, nullptr) || put != got) {
      outcome = CopyOutcome::WriteFailed;
      break;
    }
    remaining -= got;
  }
  // The file was opened without sharing, so it must be closed before MoveFileExW can rename it.
  // Resetting the handle keeps the destructor from closing it again.
  CloseHandle(out.h);
  out.h = INVALID_HANDLE_VALUE;
  if (outcome == CopyOutcome::Copied &&
      MoveFileExW(temporary.c_str(), destination.c_str(), MOVEFILE_REPLACE_EXISTING))
    return CopyOutcome::Copied;
  // Read before DeleteFileW, which may overwrite it. The value counts only when the copy succeeded
  // and the rename failed.
  DWORD error = GetLastError();
  DeleteFileW(temporary.c_str());
  if (outcome == CopyOutcome::Copied)  // the rename failed: a player holds the working file
    outcome = IsWriteFailure(error) ? CopyOutcome::WriteFailed : CopyOutcome::DestinationNotCreated;
  return outcome;
}

bool StartDetached(const std::filesystem::path& program, NativeWindow owner) {
  // The shell would "open" a folder of that name in a file browser: only a file is a program.
  const DWORD attributes = GetFileAttributesW(program.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
  auto result = reinterpret_cast<INT_PTR>(ShellExecuteW(reinterpret_cast<HWND>(owner), L"open",
                                                        program.c_str(), nullptr, nullptr,
                                                        SW_SHOWMAXIMIZED));
  // ShellExecuteW reports success as a value above 32; smaller values are error codes.
  return result > 32;
}

}  // namespace corvella::platform
