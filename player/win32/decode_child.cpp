// The decoding child and the window's side of its pipe.
#include "decode_child.h"

#include <atomic>
#include <cstring>
#include <cwchar>
#include <new>
#include <thread>

#include "answer.h"
#include "bounds.h"
#include "decoder.h"
#include "state_report.h"

namespace morlavin {
namespace {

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

LONG WINAPI EndQuietly(EXCEPTION_POINTERS*) {
  TerminateProcess(GetCurrentProcess(), 3);
  return EXCEPTION_EXECUTE_HANDLER;
}

ChildAnswer Failed(Message message) { return ChildAnswer{message, {}, {}}; }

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
  if (!ReadAll(in, &size, sizeof size) || size > kMaxPuzzleBytes) return 2;
  std::string bytes(std::size_t(size), '\0');
  if (!ReadAll(in, bytes.data(), bytes.size())) return 2;
  // Test hook: a decoder that crashes or never returns, which only this child may suffer.
  char fault[16] = {};
  GetEnvironmentVariableA(kDecoderFaultVariable, fault, sizeof fault);
  switch (ParseDecoderFault(fault)) {
    case DecoderFault::kCrash: RaiseException(EXCEPTION_ACCESS_VIOLATION, EXCEPTION_NONCONTINUABLE, 0, nullptr); break;
    case DecoderFault::kHang: Sleep(INFINITE); break;
    default: break;
  }
  Decoded decoded;
  try {
    decoded = DecodePuzzle(bytes, box_width, box_height, background);
  } catch (const std::bad_alloc&) {
    decoded = Decoded{Message::kPictureTooLarge, {}, {}};
  }
  if (decoded.refused) {
    const std::string text = Text(*decoded.refused);
    const AnswerHeader header = MessageHeader(text.size());
    return WriteAll(out, &header, sizeof header) && WriteAll(out, text.data(), text.size()) ? 0 : 2;
  }
  const Picture& picture = decoded.picture;
  const AnswerHeader header = PictureHeader(picture.width, picture.height, PixelFormat::kOpaque, decoded.solution.size());
  const bool sent = WriteAll(out, &header, sizeof header) &&
                    WriteAll(out, decoded.solution.data(), decoded.solution.size()) &&
                    WriteAll(out, picture.pixels.data(), picture.pixels.size() * 4);
  return sent ? 0 : 2;
}

ChildAnswer DecodeInChild(const std::wstring& program, std::string bytes, std::uint32_t box_width,
                          std::uint32_t box_height, std::uint32_t background) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  Handle to_child_read, to_child_write, from_child_read, from_child_write;
  if (!CreatePipe(&to_child_read.h, &to_child_write.h, &inherit, 1 << 16) ||
      !CreatePipe(&from_child_read.h, &from_child_write.h, &inherit, 1 << 16) ||
      !SetHandleInformation(to_child_write.h, HANDLE_FLAG_INHERIT, 0) ||
      !SetHandleInformation(from_child_read.h, HANDLE_FLAG_INHERIT, 0))
    return Failed(Message::kCannotStartReading);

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
    return Failed(Message::kCannotStartReading);
  Handle process_handle{process.hProcess}, thread_handle{process.hThread};

  // The job ends the child with the player, and bounds its memory where the system enforces it.
  Handle job{CreateJobObjectW(nullptr, nullptr)};
  if (job.h) {
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_PROCESS_MEMORY;
    limits.ProcessMemoryLimit = SIZE_T(kChildMemoryBytes);
    SetInformationJobObject(job.h, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    AssignProcessToJobObject(job.h, process.hProcess);
  }
  ResumeThread(process.hThread);
  // A child past its deadline is ended, with anything it started that might
  // hold the pipes, which ends the reads and writes below.
  std::atomic<bool> late{false};
  std::thread watchdog([handle = process.hProcess, job = job.h, &late] {
    if (WaitForSingleObject(handle, DWORD(kDecodeDeadlineMs + kChildProcessStartMs)) == WAIT_TIMEOUT) {
      late = true;
      if (job) TerminateJobObject(job, 1);
      TerminateProcess(handle, 1);
    }
  });
  // Only the child may hold these ends, so that its death ends our reads and writes.
  to_child_read.Close();
  from_child_write.Close();

  ChildAnswer answer = Failed(Message::kInterrupted);
  const std::uint64_t size = bytes.size();
  const bool sent = WriteAll(to_child_write.h, &size, sizeof size) && WriteAll(to_child_write.h, bytes.data(), bytes.size());
  std::string().swap(bytes);  // the child has its own copy now
  to_child_write.Close();
  AnswerHeader header{};
  if (sent && ReadAll(from_child_read.h, &header, sizeof header)) {
    const std::string_view head(reinterpret_cast<const char*>(&header), sizeof header);
    if (!ReadAnswerHeader(head, box_width, box_height)) {
      answer = Failed(Message::kMalformedAnswer);
    } else {
      std::string whole(std::size_t(AnswerBytes(header)), '\0');
      std::memcpy(whole.data(), &header, sizeof header);
      if (ReadAll(from_child_read.h, whole.data() + sizeof header, whole.size() - sizeof header)) {
        const auto read = ReadAnswer(whole, box_width, box_height);
        if (!read) {
          answer = Failed(Message::kMalformedAnswer);
        } else if (!read->picture()) {
          // The child may only say what the core says.
          answer = Failed(Message::kNotAPicture);
          for (Message known : {Message::kEmptyFile, Message::kFileTooLarge, Message::kNotAPicture,
                                Message::kPictureTooLarge})
            if (read->text == Text(known)) answer = Failed(known);
        } else {
          answer = ChildAnswer{std::nullopt, Picture{header.width, header.height, {}}, read->text};
          answer.picture.pixels.resize(std::size_t(header.width) * header.height);
          std::memcpy(answer.picture.pixels.data(), read->pixels.data(), read->pixels.size());
        }
      }
    }
  }
  // Never leave a child behind, whatever it answered.
  if (job.h) TerminateJobObject(job.h, 1);
  TerminateProcess(process.hProcess, 1);
  watchdog.join();
  if (late && answer.message) answer = Failed(Message::kTooSlow);
  return answer;
}

}  // namespace morlavin
