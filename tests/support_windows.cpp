// Test helpers for Windows (run under Wine here): wide paths, CreateProcessW
// with pipes, a probe holding a file open.
#include <windows.h>

#include <random>
#include <stdexcept>

#include "support.h"
#include "support_windows.h"

namespace {

std::wstring Quoted(const std::wstring& argument) {
  // Enough for the paths and words the tests pass: no embedded quotes.
  return L"\"" + argument + L"\"";
}

// The program path goes first, since a Windows command line carries argv[0] itself. Each word gets
// its own quotes, so one holding a space stays a single argument: "hold" and "a b.png" follow the
// program as two words.
std::wstring CommandLine(const fs::path& program, const std::vector<std::string>& arguments) {
  std::wstring line = Quoted(program.wstring());
  for (const auto& argument : arguments) line += L" " + Quoted(FromUtf8(argument).wstring());
  return line;
}

// Both ends start out inheritable, so callers clear the flag on the end they keep. Ends are closed
// by explicit calls to Close.
struct Pipe {
  HANDLE read = nullptr, write = nullptr;
  Pipe() {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    if (!CreatePipe(&read, &write, &inherit, 0)) throw std::runtime_error("CreatePipe failed");
  }
  // Takes the handle by reference to null it, which makes a second call on the same end do
  // nothing.
  static void Close(HANDLE& h) {
    if (h) CloseHandle(h);
    h = nullptr;
  }
};

// Starts the program with the given standard input and output handles.
PROCESS_INFORMATION Start(const fs::path& program, const std::vector<std::string>& arguments,
                          HANDLE input, HANDLE output) {
  // CreateProcessW may write into its command line, so it needs a buffer of its own that can be
  // modified.
  std::wstring line = CommandLine(program, arguments);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = output;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  // The TRUE lets the child inherit handles, without which the standard handles set above would
  // mean nothing to it.
  if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &process))
    throw std::runtime_error("cannot start " + Utf8(program));
  // The caller now owns both the process and the thread handle.
  return process;
}

// Ends when ReadFile fails, as it does once the last write handle of a pipe is closed, or when it
// reads nothing. The caller must therefore close its own write end first, or the loop would wait
// forever.
std::string ReadAll(HANDLE from) {
  std::string text;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(from, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
  return text;
}

// Drops every carriage return, so "a\r\nb" compares equal to "a\nb".
std::string WithNewlines(std::string text) {
  std::string plain;
  for (char c : text)
    if (c != '\r') plain += c;
  return plain;
}

}  // namespace

TempDir::TempDir(const std::string& name) {
  // Static, so folders made in one process draw successive numbers from a single seed.
  static std::mt19937_64 names{std::random_device{}()};
  for (int attempt = 0; attempt < 16; ++attempt) {
    fs::path candidate = fs::temp_directory_path() /
                         (name + "-" + std::to_string(names() & 0xffffffffULL));
    // Creation fails if the name exists, so success means the folder is new and belongs to this
    // object; a clash draws another number.
    if (CreateDirectoryW(candidate.c_str(), nullptr)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
  // The error_code overloads keep filesystem errors from being thrown out of the destructor.
  std::error_code ec;
  // Read-only files would stop the removal.
  for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::end(it); it.increment(ec))
    SetFileAttributesW(it->path().c_str(), FILE_ATTRIBUTE_NORMAL);
  fs::remove_all(path_, ec);
}

int LargestQuickFolder() { return 2500; }

std::string RunProgram(const fs::path& program, const std::vector<std::string>& arguments) {
  Pipe out;
  SetHandleInformation(out.read, HANDLE_FLAG_INHERIT, 0);
  PROCESS_INFORMATION process = Start(program, arguments, GetStdHandle(STD_INPUT_HANDLE), out.write);
  Pipe::Close(out.write);
  // Reading comes before waiting: a child that filled the pipe would block on its write and never
  // exit.
  std::string text = ReadAll(out.read);
  WaitForSingleObject(process.hProcess, INFINITE);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  Pipe::Close(out.read);
  return WithNewlines(text);
}

struct HeldFile::Process {
  PROCESS_INFORMATION process{};
  Pipe input;
};

HeldFile::HeldFile(const fs::path& path) : process_(new Process) {
  Pipe out;
  SetHandleInformation(out.read, HANDLE_FLAG_INHERIT, 0);
  // If the probe inherited this end, closing ours in the destructor would not end its input.
  SetHandleInformation(process_->input.write, HANDLE_FLAG_INHERIT, 0);
  process_->process = Start(CORVELLA_PROBE, {"hold", Utf8(path)}, process_->input.read, out.write);
  Pipe::Close(out.write);
  Pipe::Close(process_->input.read);
  // The probe says "held" once the file is open.
  char buffer[16];
  DWORD got = 0;
  // Blocks until the probe writes or its output closes.
  ReadFile(out.read, buffer, sizeof buffer, &got, nullptr);
  Pipe::Close(out.read);
  // Searching backwards from position 0 makes this a prefix test: "held" plus a line end passes,
  // while no output at all throws.
  if (std::string(buffer, got).rfind("held", 0) != 0) throw std::runtime_error("the probe holds nothing");
}

HeldFile::~HeldFile() {
  Pipe::Close(process_->input.write);  // the probe's input ends: it lets go and exits
  // Waiting for the exit means the file has normally been let go before the test goes on; the
  // limit of ten seconds stops a stuck probe from hanging the run.
  WaitForSingleObject(process_->process.hProcess, 10000);
  CloseHandle(process_->process.hProcess);
  CloseHandle(process_->process.hThread);
  delete process_;
}
