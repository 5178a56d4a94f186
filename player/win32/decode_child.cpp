// The decoding child and the window's side of its pipe.
#include "decode_child.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <new>
#include <string>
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

std::string TestFault() {
  char fault[16] = {};
  const DWORD length = GetEnvironmentVariableA(kDecoderFaultVariable, fault, sizeof fault);
  return length < sizeof fault ? std::string(fault, length) : std::string();
}

LONG WINAPI EndQuietly(EXCEPTION_POINTERS*) {
  TerminateProcess(GetCurrentProcess(), 3);
  return EXCEPTION_EXECUTE_HANDLER;
}

ChildAnswer Failed(Message message) { return ChildAnswer{message, {}, {}, {}}; }

// The UI restrictions the decode child's job applies: no other process's
// USER handles, no desktop switch, no clipboard, no global atoms, no system
// settings, no logging off.
constexpr DWORD kUiRestrictions = JOB_OBJECT_UILIMIT_HANDLES | JOB_OBJECT_UILIMIT_DESKTOP |
                                  JOB_OBJECT_UILIMIT_READCLIPBOARD | JOB_OBJECT_UILIMIT_WRITECLIPBOARD |
                                  JOB_OBJECT_UILIMIT_GLOBALATOMS | JOB_OBJECT_UILIMIT_SYSTEMPARAMETERS |
                                  JOB_OBJECT_UILIMIT_DISPLAYSETTINGS | JOB_OBJECT_UILIMIT_EXITWINDOWS;

// Confines a suspended child to `job`: false if any step is refused.
bool Confine(HANDLE job, HANDLE process) {
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  // No JOB_OBJECT_LIMIT_BREAKAWAY_OK: nothing the child starts may leave the job.
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_PROCESS_MEMORY |
                                            JOB_OBJECT_LIMIT_ACTIVE_PROCESS |
                                            JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
  limits.BasicLimitInformation.ActiveProcessLimit = 1;
  limits.ProcessMemoryLimit = SIZE_T(kChildMemoryBytes);
  JOBOBJECT_BASIC_UI_RESTRICTIONS ui{kUiRestrictions};
  return SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits) &&
         SetInformationJobObject(job, JobObjectBasicUIRestrictions, &ui, sizeof ui) &&
         AssignProcessToJobObject(job, process);
}

// Test hook: the limits of `job` (nullptr: the caller's own job) as the
// system reads them back.
std::string JobLimits(HANDLE job) {
  std::string report;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  if (QueryInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits, nullptr)) {
    const DWORD flags = limits.BasicLimitInformation.LimitFlags;
    report += "processes " + (flags & JOB_OBJECT_LIMIT_ACTIVE_PROCESS
                                  ? std::to_string(limits.BasicLimitInformation.ActiveProcessLimit)
                                  : std::string("unlimited"));
    report += std::string(" breakaway ") +
              (flags & (JOB_OBJECT_LIMIT_BREAKAWAY_OK | JOB_OBJECT_LIMIT_SILENT_BREAKAWAY_OK) ? "allowed" : "forbidden");
    report += " memory " + (flags & JOB_OBJECT_LIMIT_PROCESS_MEMORY ? std::to_string(limits.ProcessMemoryLimit)
                                                                     : std::string("unlimited"));
    report += std::string(" kill-on-close ") + (flags & JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE ? "yes" : "no");
  } else {
    report += "limits unreadable";
  }
  JOBOBJECT_BASIC_UI_RESTRICTIONS ui{};
  char hex[16];
  if (QueryInformationJobObject(job, JobObjectBasicUIRestrictions, &ui, sizeof ui, nullptr)) {
    std::snprintf(hex, sizeof hex, "0x%lx", static_cast<unsigned long>(ui.UIRestrictionsClass));
    report += std::string(" ui ") + hex;
  } else {
    report += " ui unreadable";
  }
  return report;
}

// Test hook: whether this child is in a job, the limits it finds there from
// inside, and whether starting a program was refused.
std::string ConfinementReport() {
  BOOL in_job = FALSE;
  IsProcessInJob(GetCurrentProcess(), nullptr, &in_job);
  std::string report = std::string(in_job ? "job yes " : "job no ") + JobLimits(nullptr);
  // An attempt the job's process limit should refuse.
  wchar_t system[MAX_PATH] = {};
  GetSystemDirectoryW(system, MAX_PATH);
  std::wstring command = std::wstring(L"\"") + system + L"\\cmd.exe\" /c exit 0";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                     &started)) {
    TerminateProcess(started.hProcess, 0);
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    report += " start-program allowed";
  } else {
    report += " start-program refused";
  }
  return report;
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
  if (!ReadAll(in, &size, sizeof size) || size > kMaxPuzzleBytes) return 2;
  std::string bytes(std::size_t(size), '\0');
  if (!ReadAll(in, bytes.data(), bytes.size())) return 2;
  // Test hook: a decoder that crashes or never returns, which only this child
  // may suffer, or a report of the child's confinement.
  switch (ParseDecoderFault(TestFault())) {
    case DecoderFault::kCrash: RaiseException(EXCEPTION_ACCESS_VIOLATION, EXCEPTION_NONCONTINUABLE, 0, nullptr); break;
    case DecoderFault::kHang: Sleep(INFINITE); break;
    case DecoderFault::kConfinement: {
      const std::string report = ConfinementReport();
      const AnswerHeader header = MessageHeader(report.size());
      return WriteAll(out, &header, sizeof header) && WriteAll(out, report.data(), report.size()) ? 0 : 2;
    }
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
  // The child inherits its two pipe ends and no other handle of the player's.
  HANDLE inherited[] = {to_child_read.h, from_child_write.h};
  SIZE_T list_size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &list_size);
  std::string list_bytes(list_size, '\0');
  auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list_bytes.data());
  if (!InitializeProcThreadAttributeList(list, 1, 0, &list_size)) return Failed(Message::kCannotStartReading);
  struct ListEnd {
    LPPROC_THREAD_ATTRIBUTE_LIST list;
    ~ListEnd() { DeleteProcThreadAttributeList(list); }
  } list_end{list};
  if (!UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited, sizeof inherited, nullptr,
                                 nullptr))
    return Failed(Message::kCannotStartReading);
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = to_child_read.h;
  startup.StartupInfo.hStdOutput = from_child_write.h;
  startup.StartupInfo.hStdError = from_child_write.h;
  startup.lpAttributeList = list;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE,
                      CREATE_SUSPENDED | EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr, &startup.StartupInfo,
                      &process))
    return Failed(Message::kCannotStartReading);
  Handle process_handle{process.hProcess}, thread_handle{process.hThread};

  // Confined before it runs a single instruction of its own, or never run.
  Handle job{CreateJobObjectW(nullptr, nullptr)};
  const bool refused = ParseDecoderFault(TestFault()) == DecoderFault::kUnconfinable;  // test hook
  if (!job.h || refused || !Confine(job.h, process.hProcess)) {
    TerminateProcess(process.hProcess, 1);
    return Failed(Message::kCannotStartReading);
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
          if (ParseDecoderFault(TestFault()) == DecoderFault::kConfinement)
            answer.confinement = "requested " + JobLimits(job.h) + " | child " + read->text;
          for (Message known : {Message::kEmptyFile, Message::kFileTooLarge, Message::kNotAPicture,
                                Message::kPictureTooLarge})
            if (read->text == Text(known)) answer = Failed(known);
        } else {
          answer = ChildAnswer{std::nullopt, Picture{header.width, header.height, {}}, read->text, {}};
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
