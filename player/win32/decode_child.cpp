// The decoding child and the window's side of its pipe.
#include "decode_child.h"

#include <objbase.h>
#include <tlhelp32.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "decode_protocol.h"
#include "bounds.h"
#include "decoder.h"
#include "state_report.h"

namespace corvella::player {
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

// A 1 x 1 PNG the child decodes before it drops its starting token, so that
// WIC has loaded what it needs while it may still read it.
constexpr unsigned char kWarmUpPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00, 0x00, 0x90, 0x77, 0x53, 0xde, 0x00, 0x00, 0x00,
    0x0c, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0xf8, 0xff, 0xff, 0x3f, 0x00, 0x05, 0xfe, 0x02, 0xfe, 0x33,
    0x12, 0x95, 0x14, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// What a token holds, read into memory aligned for the structures in it.
std::vector<DWORD_PTR> TokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS what) {
  DWORD size = 0;
  GetTokenInformation(token, what, nullptr, 0, &size);
  std::vector<DWORD_PTR> into((size + sizeof(DWORD_PTR) - 1) / sizeof(DWORD_PTR));
  if (size == 0 || !GetTokenInformation(token, what, into.data(), size, &size)) into.clear();
  return into;
}

bool SetLowIntegrity(HANDLE token) {
  DWORD_PTR low[(SECURITY_MAX_SID_SIZE + sizeof(DWORD_PTR) - 1) / sizeof(DWORD_PTR)] = {};
  DWORD size = sizeof low;
  if (!CreateWellKnownSid(WinLowLabelSid, nullptr, low, &size)) return false;
  TOKEN_MANDATORY_LABEL label{{low, SE_GROUP_INTEGRITY}};
  return SetTokenInformation(token, TokenIntegrityLevel, &label, DWORD(sizeof label + GetLengthSid(low)));
}

// The decode child's two tokens, made from the player's own.
//  - `decoding`, its primary token, the one it reads the file under: no
//    privileges, low integrity, and the user and every group deny-only but
//    Everyone and Users, through which every account reads the system's
//    libraries and WIC's codec registrations. Low integrity keeps it from
//    writing anything the user owns; the user's deny-only SID from reading
//    the user's files, and it can open no process the user runs.
//  - `starting`, an impersonation token held by its first thread only while
//    it loads its libraries, connects to the desktop and warms WIC up on a
//    picture of its own, before any byte of the file exists in it: low
//    integrity, no privileges but walking a path, the user's groups.
struct ChildTokens {
  Handle decoding, starting;
};

bool MakeTokens(ChildTokens& tokens) {
  Handle own, starting_primary;
  if (!OpenProcessToken(GetCurrentProcess(),
                        TOKEN_DUPLICATE | TOKEN_QUERY | TOKEN_ASSIGN_PRIMARY | TOKEN_ADJUST_DEFAULT, &own.h))
    return false;
  const auto user = TokenInformation(own.h, TokenUser);
  const auto groups = TokenInformation(own.h, TokenGroups);
  const auto privileges = TokenInformation(own.h, TokenPrivileges);
  if (user.empty() || groups.empty() || privileges.empty()) return false;
  std::vector<SID_AND_ATTRIBUTES> deny{{reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid, 0}};
  const auto* group_list = reinterpret_cast<const TOKEN_GROUPS*>(groups.data());
  for (DWORD i = 0; i < group_list->GroupCount; ++i) {
    const SID_AND_ATTRIBUTES& group = group_list->Groups[i];
    if (group.Attributes & SE_GROUP_INTEGRITY) continue;
    if (IsWellKnownSid(group.Sid, WinWorldSid) || IsWellKnownSid(group.Sid, WinBuiltinUsersSid)) continue;
    deny.push_back({group.Sid, 0});
  }
  const auto* privilege_list = reinterpret_cast<const TOKEN_PRIVILEGES*>(privileges.data());
  std::vector<LUID_AND_ATTRIBUTES> every_privilege(privilege_list->Privileges,
                                                   privilege_list->Privileges + privilege_list->PrivilegeCount);
  return CreateRestrictedToken(own.h, 0, DWORD(deny.size()), deny.data(), DWORD(every_privilege.size()),
                               every_privilege.empty() ? nullptr : every_privilege.data(), 0, nullptr,
                               &tokens.decoding.h) &&
         SetLowIntegrity(tokens.decoding.h) &&
         CreateRestrictedToken(own.h, DISABLE_MAX_PRIVILEGE, 0, nullptr, 0, nullptr, 0, nullptr, &starting_primary.h) &&
         SetLowIntegrity(starting_primary.h) &&
         DuplicateTokenEx(starting_primary.h, TOKEN_IMPERSONATE | TOKEN_QUERY, nullptr, SecurityImpersonation,
                          TokenImpersonation, &tokens.starting.h);
}

std::string TokenReport(HANDLE token);

// The child's side: WIC warmed up under the starting token, then that token
// dropped for good, before the file is read. False if it is still held.
// `token_report` (test hook) receives the decoding token as read from inside:
// only the starting token may open it.
bool DropStartingToken(std::string* token_report) {
  if (token_report) {
    Handle own;
    *token_report = OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &own.h)
                        ? TokenReport(own.h)
                        : "token unreadable " + std::to_string(GetLastError());
  }
  CoInitializeEx(nullptr,
                 COINIT_MULTITHREADED);  // kept for the child's life: WIC stays loaded
  DecodePuzzle(std::string_view(reinterpret_cast<const char*>(kWarmUpPng), sizeof kWarmUpPng), 1, 1, 0);
  if (!RevertToSelf()) return false;
  HANDLE still = nullptr;
  if (OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &still)) {
    CloseHandle(still);
    return false;
  }
  return GetLastError() == ERROR_NO_TOKEN;
}

// Test hook: a token as the system reads it back: its integrity level's
// number, how many privileges it holds, and how many of its user and groups
// are deny-only.
std::string TokenReport(HANDLE token) {
  char text[128];
  unsigned long integrity = 0, privilege_count = 0, deny_only = 0, sids = 0;
  const auto label = TokenInformation(token, TokenIntegrityLevel);
  if (!label.empty()) {
    PSID sid = reinterpret_cast<const TOKEN_MANDATORY_LABEL*>(label.data())->Label.Sid;
    integrity = *GetSidSubAuthority(sid, *GetSidSubAuthorityCount(sid) - 1);
  }
  const auto privileges = TokenInformation(token, TokenPrivileges);
  if (!privileges.empty())
    privilege_count = reinterpret_cast<const TOKEN_PRIVILEGES*>(privileges.data())->PrivilegeCount;
  const auto user = TokenInformation(token, TokenUser);
  if (!user.empty()) {
    ++sids;
    if (reinterpret_cast<const TOKEN_USER*>(user.data())->User.Attributes & SE_GROUP_USE_FOR_DENY_ONLY) ++deny_only;
  }
  const auto groups = TokenInformation(token, TokenGroups);
  if (!groups.empty()) {
    const auto* list = reinterpret_cast<const TOKEN_GROUPS*>(groups.data());
    for (DWORD i = 0; i < list->GroupCount; ++i) {
      if (list->Groups[i].Attributes & SE_GROUP_INTEGRITY) continue;
      ++sids;
      if (list->Groups[i].Attributes & SE_GROUP_USE_FOR_DENY_ONLY) ++deny_only;
    }
  }
  std::snprintf(text, sizeof text, "token integrity 0x%lx privileges %lu deny-only %lu of %lu", integrity,
                privilege_count, deny_only, sids);
  return text;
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

DWORD ParentProcessId() {
  DWORD parent = 0;
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
    if (entry.th32ProcessID == GetCurrentProcessId()) parent = entry.th32ParentProcessID;
  CloseHandle(snapshot);
  return parent;
}

// Test hook: whether this child is in a job, the limits it finds there from
// inside, its token, whether it still impersonates, and which of the things a
// subverted decoder would try were refused.
std::string ConfinementReport(const std::string& token_report) {
  BOOL in_job = FALSE;
  IsProcessInJob(GetCurrentProcess(), nullptr, &in_job);
  std::string report = std::string(in_job ? "job yes " : "job no ") + JobLimits(nullptr) + " " + token_report;
  Handle thread_token;
  report += OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &thread_token.h) ? " impersonating yes"
                                                                                    : " impersonating no";
  // Writing into the user's profile, which low integrity should refuse.
  wchar_t profile[MAX_PATH] = {};
  const DWORD length = GetEnvironmentVariableW(L"USERPROFILE", profile, MAX_PATH);
  const std::wstring probe = std::wstring(profile, length < MAX_PATH ? length : 0) + L"\\corvella-decoder-probe.tmp";
  const HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  report += file != INVALID_HANDLE_VALUE ? " profile-file allowed" : " profile-file refused";
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  // Opening the player to read its memory, which the deny-only user and low
  // integrity should refuse.
  const HANDLE player = OpenProcess(PROCESS_VM_READ | PROCESS_QUERY_INFORMATION, FALSE, ParentProcessId());
  report += player ? " open-player allowed" : " open-player refused";
  if (player) CloseHandle(player);
  // A socket; loaded here only, so the player itself never loads the library.
  report += " socket ";
  if (HMODULE sockets = LoadLibraryW(L"ws2_32.dll")) {
    using Startup = int(WINAPI*)(WORD, void*);
    using Open = UINT_PTR(WINAPI*)(int, int, int);
    using Close = int(WINAPI*)(UINT_PTR);
    auto startup = reinterpret_cast<Startup>(reinterpret_cast<void*>(GetProcAddress(sockets, "WSAStartup")));
    auto open = reinterpret_cast<Open>(reinterpret_cast<void*>(GetProcAddress(sockets, "socket")));
    auto close = reinterpret_cast<Close>(reinterpret_cast<void*>(GetProcAddress(sockets, "closesocket")));
    alignas(16) char data[1024] = {};  // WSADATA, whatever its layout
    const UINT_PTR socket = startup && open && close && startup(0x0202, data) == 0
                                ? open(2 /* AF_INET */, 1 /* SOCK_STREAM */, 6 /* TCP */)
                                : ~UINT_PTR(0);
    report += socket != ~UINT_PTR(0) ? "allowed" : "refused";
    if (socket != ~UINT_PTR(0)) close(socket);
  } else {
    report += "refused";
  }
  // Starting a program, which the job's process limit should refuse.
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

// The child's side, in the order it goes: its starting token dropped before
// one byte of the file is in it, the request and the bytes read, the test
// hook's faults, the decode, the answer written.
int RunDecodeChild() {
  // A crash here ends this child at once and quietly: no error box, and no
  // debugger started (which would hold the answer pipe open).
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  SetUnhandledExceptionFilter(EndQuietly);
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE), out = GetStdHandle(STD_OUTPUT_HANDLE);
  const auto answer = [out](const std::string& bytes) { return WriteAll(out, bytes.data(), bytes.size()) ? 0 : 2; };
  const DecoderFault fault = ParseDecoderFault(TestFault());
  std::string token_report;
  if (!DropStartingToken(fault == DecoderFault::kConfinement ? &token_report : nullptr))
    return answer(WriteRefusal(Message::kCannotStartReading));

  std::string request_bytes(kRequestBytes, '\0');
  if (!ReadAll(in, request_bytes.data(), request_bytes.size())) return 2;
  const std::optional<DecodeRequest> request = ReadRequest(request_bytes);
  std::uint64_t size = 0;
  if (!request || !ReadAll(in, &size, sizeof size) || size > kMaxPuzzleBytes) return 2;
  std::string bytes(std::size_t(size), '\0');
  if (!ReadAll(in, bytes.data(), bytes.size())) return 2;

  // Test hook: a decoder that crashes or never returns, which only this child
  // may suffer, or a report of the child's confinement.
  switch (fault) {
    case DecoderFault::kCrash: RaiseException(EXCEPTION_ACCESS_VIOLATION, EXCEPTION_NONCONTINUABLE, 0, nullptr); break;
    case DecoderFault::kHang: Sleep(INFINITE); break;
    case DecoderFault::kConfinement: return answer(WriteRefusal(Message::kNotAPicture, ConfinementReport(token_report)));
    default: break;
  }

  Decoded decoded;
  try {
    decoded = DecodePuzzle(bytes, request->box_width, request->box_height, request->background);
  } catch (const std::bad_alloc&) {
    decoded = Decoded{Message::kPictureTooLarge, {}, {}};
  }
  if (decoded.refused) return answer(WriteRefusal(*decoded.refused));
  const Picture& picture = decoded.picture;
  const std::string lead = WritePictureLead(picture.width, picture.height, PixelFormat::kOpaque, decoded.solution);
  return WriteAll(out, lead.data(), lead.size()) && WriteAll(out, picture.pixels.data(), picture.pixels.size() * 4)
             ? 0
             : 2;
}

namespace {

// A decode child running, confined, with the player's ends of its pipes.
struct RunningChild {
  Handle process, thread, job;
  Handle to_child, from_child;
  ChildTokens tokens;
};

// Starts the child suspended under its tokens, with only its two pipe ends,
// confines it to a job and lets it run; none when any step is refused, and
// the child is then ended unrun.
std::optional<Message> StartChild(const std::wstring& program, RunningChild& child) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  Handle to_child_read, from_child_write;
  if (!CreatePipe(&to_child_read.h, &child.to_child.h, &inherit, 1 << 16) ||
      !CreatePipe(&child.from_child.h, &from_child_write.h, &inherit, 1 << 16) ||
      !SetHandleInformation(child.to_child.h, HANDLE_FLAG_INHERIT, 0) ||
      !SetHandleInformation(child.from_child.h, HANDLE_FLAG_INHERIT, 0))
    return Message::kCannotStartReading;

  std::wstring command = L"\"" + program + L"\" " + kDecodeChildSwitch;
  // The child inherits its two pipe ends and no other handle of the player's.
  HANDLE inherited[] = {to_child_read.h, from_child_write.h};
  SIZE_T list_size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &list_size);
  std::string list_bytes(list_size, '\0');
  auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list_bytes.data());
  if (!InitializeProcThreadAttributeList(list, 1, 0, &list_size)) return Message::kCannotStartReading;
  struct ListEnd {
    LPPROC_THREAD_ATTRIBUTE_LIST list;
    ~ListEnd() { DeleteProcThreadAttributeList(list); }
  } list_end{list};
  if (!UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited, sizeof inherited, nullptr,
                                 nullptr))
    return Message::kCannotStartReading;
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = to_child_read.h;
  startup.StartupInfo.hStdOutput = from_child_write.h;
  startup.StartupInfo.hStdError = from_child_write.h;
  startup.lpAttributeList = list;
  if (!MakeTokens(child.tokens)) return Message::kCannotStartReading;
  PROCESS_INFORMATION process{};
  if (!CreateProcessAsUserW(child.tokens.decoding.h, program.c_str(), command.data(), nullptr, nullptr, TRUE,
                            CREATE_SUSPENDED | EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr, &startup.StartupInfo,
                            &process))
    return Message::kCannotStartReading;
  child.process.h = process.hProcess;
  child.thread.h = process.hThread;

  // Confined before it runs a single instruction of its own, or never run.
  child.job.h = CreateJobObjectW(nullptr, nullptr);
  const bool refused = ParseDecoderFault(TestFault()) == DecoderFault::kUnconfinable;  // test hook
  HANDLE first_thread = process.hThread;
  if (!child.job.h || refused || !SetThreadToken(&first_thread, child.tokens.starting.h) ||
      !Confine(child.job.h, process.hProcess)) {
    TerminateProcess(process.hProcess, 1);
    return Message::kCannotStartReading;
  }
  ResumeThread(process.hThread);
  // Its ends close with this scope: only the child holds them from here, so
  // that its death ends the player's reads and writes.
  return std::nullopt;
}

// The request, then the file's bytes with their length; let go of once sent.
bool SendPuzzle(RunningChild& child, const DecodeRequest& request, std::string bytes) {
  const std::string head = WriteRequest(request);
  const std::uint64_t size = bytes.size();
  const bool sent = WriteAll(child.to_child.h, head.data(), head.size()) &&
                    WriteAll(child.to_child.h, &size, sizeof size) &&
                    WriteAll(child.to_child.h, bytes.data(), bytes.size());
  std::string().swap(bytes);  // the child has its own copy now
  child.to_child.Close();
  return sent;
}

// The child's answer, read as far as its header says and checked whole.
ChildAnswer ReceiveAnswer(RunningChild& child, const DecodeRequest& request) {
  AnswerHeader header{};
  if (!ReadAll(child.from_child.h, &header, sizeof header)) return Failed(Message::kInterrupted);
  const std::string_view head(reinterpret_cast<const char*>(&header), sizeof header);
  if (!ReadAnswerHeader(head, request)) return Failed(Message::kMalformedAnswer);
  std::string whole(std::size_t(AnswerBytes(header)), '\0');
  std::memcpy(whole.data(), &header, sizeof header);
  if (!ReadAll(child.from_child.h, whole.data() + sizeof header, whole.size() - sizeof header))
    return Failed(Message::kInterrupted);
  const auto read = ReadAnswer(whole, request);
  if (!read) return Failed(Message::kMalformedAnswer);
  if (read->refusal) {
    ChildAnswer answer = Failed(*read->refusal);
    // The report is only ever the test hook's, never shown.
    if (ParseDecoderFault(TestFault()) == DecoderFault::kConfinement)
      answer.confinement = "requested " + JobLimits(child.job.h) + " " + TokenReport(child.tokens.decoding.h) +
                           " | child " + read->report;
    return answer;
  }
  ChildAnswer answer{std::nullopt, Picture{header.width, header.height, {}}, read->solution, {}};
  answer.picture.pixels.resize(std::size_t(header.width) * header.height);
  std::memcpy(answer.picture.pixels.data(), read->pixels.data(), read->pixels.size());
  return answer;
}

}  // namespace

ChildAnswer DecodeInChild(const std::wstring& program, std::string bytes, const DecodeRequest& request) {
  RunningChild child;
  if (const std::optional<Message> refused = StartChild(program, child)) return Failed(*refused);
  // A child past its deadline is ended, with anything it started that might
  // hold the pipes, which ends the reads and writes below.
  std::atomic<bool> late{false};
  std::thread watchdog([process = child.process.h, job = child.job.h, &late] {
    if (WaitForSingleObject(process, DWORD(kDecodeDeadlineMs + kChildProcessStartMs)) == WAIT_TIMEOUT) {
      late = true;
      if (job) TerminateJobObject(job, 1);
      TerminateProcess(process, 1);
    }
  });
  ChildAnswer answer = SendPuzzle(child, request, std::move(bytes)) ? ReceiveAnswer(child, request)
                                                                     : Failed(Message::kInterrupted);
  // Never leave a child behind, whatever it answered.
  if (child.job.h) TerminateJobObject(child.job.h, 1);
  TerminateProcess(child.process.h, 1);
  watchdog.join();
  if (late && answer.refusal) answer = Failed(Message::kTooSlow);
  return answer;
}

}  // namespace corvella::player
