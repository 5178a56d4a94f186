// The decoding child and its pipe protocol: a 16-byte answer header (magic,
// outcome, width, height, little-endian) followed by width x height pixels.
#include "decode_child.h"

#include <cstring>
#include <cwchar>
#include <new>
#include <thread>
#include <vector>

namespace morlavin {
namespace {

constexpr std::uint32_t kMagic = 0x564C524D;  // "MRLV"
// Room for the decoder's own copies beside the 256 MiB of pixels.
constexpr SIZE_T kChildMemoryLimit = SIZE_T(1) << 30;

bool ReadAll(HANDLE from, void* into, std::size_t size) {
  auto* at = static_cast<char*>(into);
  while (size > 0) {
    DWORD got = 0;
    const DWORD ask = DWORD(size < (1u << 20) ? size : (1u << 20));
    if (!ReadFile(from, at, ask, &got, nullptr) || got == 0) return false;
    at += got;
    size -= got;
  }
  return true;
}

bool WriteAll(HANDLE to, const void* from, std::size_t size) {
  auto* at = static_cast<const char*>(from);
  while (size > 0) {
    DWORD put = 0;
    const DWORD ask = DWORD(size < (1u << 20) ? size : (1u << 20));
    if (!WriteFile(to, at, ask, &put, nullptr) || put == 0) return false;
    at += put;
    size -= put;
  }
  return true;
}

struct Handle {
  HANDLE h = nullptr;
  ~Handle() { Close(); }
  void Close() {
    if (h && h != INVALID_HANDLE_VALUE) CloseHandle(h);
    h = nullptr;
  }
};

Decoded DecodeHere(const std::string& bytes, std::uint32_t box_width, std::uint32_t box_height,
                   std::uint32_t background) {
  try {
    return DecodePicture(bytes, box_width, box_height, background);
  } catch (const std::bad_alloc&) {
    return Decoded{Outcome::kTooLarge, {}};
  }
}

LONG WINAPI EndQuietly(EXCEPTION_POINTERS*) {
  TerminateProcess(GetCurrentProcess(), 3);
  return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

int RunDecodeChild(int argc, wchar_t** argv) {
  if (argc < 5) return 2;
  // A crash here ends this child at once and quietly: no error box, and no
  // debugger started (which would hold the answer pipe open).
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  SetUnhandledExceptionFilter(EndQuietly);
  const std::uint32_t box_width = std::wcstoul(argv[2], nullptr, 10);
  const std::uint32_t box_height = std::wcstoul(argv[3], nullptr, 10);
  const std::uint32_t background = std::wcstoul(argv[4], nullptr, 10);
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE), out = GetStdHandle(STD_OUTPUT_HANDLE);
  std::uint64_t size = 0;
  if (!ReadAll(in, &size, sizeof size) || size > (std::uint64_t(1) << 31)) return 2;
  std::string bytes(std::size_t(size), '\0');
  if (!ReadAll(in, bytes.data(), bytes.size())) return 2;
  // Test hook: a decoder that crashes or never returns, which only this child may suffer.
  wchar_t fault[8] = {};
  GetEnvironmentVariableW(L"CORVELLA_PLAYER_TEST_DECODER", fault, 8);
  if (std::wcscmp(fault, L"crash") == 0) RaiseException(EXCEPTION_ACCESS_VIOLATION, EXCEPTION_NONCONTINUABLE, 0, nullptr);
  if (std::wcscmp(fault, L"hang") == 0) Sleep(INFINITE);
  const Decoded decoded = DecodeHere(bytes, box_width, box_height, background);
  const std::uint32_t header[4] = {kMagic, std::uint32_t(decoded.outcome), decoded.picture.width,
                                   decoded.picture.height};
  if (!WriteAll(out, header, sizeof header)) return 2;
  if (!WriteAll(out, decoded.picture.pixels.data(), decoded.picture.pixels.size() * 4)) return 2;
  return 0;
}

Decoded DecodeInChild(const std::wstring& program, const std::string& bytes, std::uint32_t box_width,
                      std::uint32_t box_height, std::uint32_t background, DWORD deadline_ms) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  Handle to_child_read, to_child_write, from_child_read, from_child_write;
  if (!CreatePipe(&to_child_read.h, &to_child_write.h, &inherit, 1 << 16) ||
      !CreatePipe(&from_child_read.h, &from_child_write.h, &inherit, 1 << 16) ||
      !SetHandleInformation(to_child_write.h, HANDLE_FLAG_INHERIT, 0) ||
      !SetHandleInformation(from_child_read.h, HANDLE_FLAG_INHERIT, 0))
    return DecodeHere(bytes, box_width, box_height, background);

  std::wstring command = L"\"" + program + L"\" " + kDecodeChildSwitch + L" " + std::to_wstring(box_width) +
                         L" " + std::to_wstring(box_height) + L" " + std::to_wstring(background);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = to_child_read.h;
  startup.hStdOutput = from_child_write.h;
  startup.hStdError = from_child_write.h;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr,
                      nullptr, &startup, &process))
    return DecodeHere(bytes, box_width, box_height, background);
  Handle process_handle{process.hProcess}, thread_handle{process.hThread};

  // The job ends the child with the player, and bounds its memory where the system enforces it.
  Handle job{CreateJobObjectW(nullptr, nullptr)};
  if (job.h) {
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_PROCESS_MEMORY;
    limits.ProcessMemoryLimit = kChildMemoryLimit;
    SetInformationJobObject(job.h, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    AssignProcessToJobObject(job.h, process.hProcess);
  }
  ResumeThread(process.hThread);
  // A child past its deadline is ended, with anything it started that might
  // hold the pipes, which ends the reads and writes below.
  std::thread watchdog([handle = process.hProcess, job = job.h, deadline_ms] {
    if (WaitForSingleObject(handle, deadline_ms) == WAIT_TIMEOUT) {
      if (job) TerminateJobObject(job, 1);
      TerminateProcess(handle, 1);
    }
  });
  // Only the child may hold these ends, so that its death ends our reads and writes.
  to_child_read.Close();
  from_child_write.Close();

  Decoded decoded{Outcome::kNotAPicture, {}};
  const std::uint64_t size = bytes.size();
  std::uint32_t header[4] = {};
  if (WriteAll(to_child_write.h, &size, sizeof size) && WriteAll(to_child_write.h, bytes.data(), bytes.size())) {
    to_child_write.Close();
    if (ReadAll(from_child_read.h, header, sizeof header) && header[0] == kMagic) {
      const auto outcome = Outcome(header[1]);
      const std::uint32_t width = header[2], height = header[3];
      if (outcome == Outcome::kTooLarge) {
        decoded.outcome = outcome;
      } else if (outcome == Outcome::kPicture && width > 0 && height > 0 && width <= box_width &&
                 height <= box_height) {
        Picture picture;
        picture.width = width;
        picture.height = height;
        picture.pixels.resize(std::size_t(width) * height);
        if (ReadAll(from_child_read.h, picture.pixels.data(), picture.pixels.size() * 4))
          decoded = Decoded{Outcome::kPicture, std::move(picture)};
      }
    }
  }
  // Never leave a child behind, whatever it answered.
  if (job.h) TerminateJobObject(job.h, 1);
  TerminateProcess(process.hProcess, 1);
  watchdog.join();
  return decoded;
}

}  // namespace morlavin
