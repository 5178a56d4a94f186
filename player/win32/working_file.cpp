// Reading the working file, never parsing it.
#include "working_file.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>

#include "bounds.h"

namespace corvella::player {

std::optional<Message> ReadWorkingFile(const std::wstring& path, std::string& bytes) {
  // A folder must be caught here: CreateFileW without backup semantics fails on one, which would
  // read as a missing file.
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
    return Message::kFolderInPlace;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) return Message::kMissingFile;
  std::optional<Message> message;
  LARGE_INTEGER size{};
  bool read = GetFileSizeEx(file, &size) != 0;
  // The size settles empty and oversized files before bytes is touched.
  if (read && size.QuadPart == 0) {
    message = Message::kEmptyFile;
  } else if (read && std::uint64_t(size.QuadPart) > kMaxPuzzleBytes) {
    message = Message::kFileTooLarge;
  } else if (read) {
    bytes.resize(std::size_t(size.QuadPart));
    std::size_t done = 0;
    while (read && done < bytes.size()) {
      DWORD got = 0;
      // At most 16 MiB a call, so 40 MiB takes at least three; getting nothing before the expected
      // size, as when the file shrinks, counts as failure.
      read = ReadFile(file, bytes.data() + done, DWORD(std::min<std::size_t>(bytes.size() - done, 1 << 24)), &got,
                      nullptr) && got > 0;
      done += got;
    }
  }
  // After a failed read, bytes keeps its full size, perhaps partly filled.
  if (!read) message = Message::kMissingFile;
  CloseHandle(file);
  return message;
}

}  // namespace corvella::player
