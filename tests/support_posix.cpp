// Test helpers for Linux and other POSIX systems.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "support.h"
#include "support_posix.h"

// mkdtemp fills in the six X characters in place, so it needs a writable buffer, and path_ is
// taken from that buffer afterwards.
TempDir::TempDir(const std::string& name) {
  std::string pattern = (fs::temp_directory_path() / (name + "-XXXXXX")).string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

// A test may have removed the owner's rights, which would block the removal, so they are added
// back first. Errors go to ec because a destructor must not throw.
TempDir::~TempDir() {
  std::error_code ec;
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

int LargestQuickFolder() { return 9999; }

// Captures standard output only. If the pipe cannot be opened, the result is empty and *status
// stays untouched.
std::string Capture(const std::string& command, int* status) {
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return output;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  int rc = ::pclose(pipe);
  // A command ended by a signal has no exit code and is reported as -1.
  if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return output;
}

// A quote inside the text closes the quoting, adds an escaped quote and reopens it: it's becomes
// 'it'\''s'. Empty text becomes '', so it still counts as an argument.
std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string RunProgram(const fs::path& program, const std::vector<std::string>& arguments) {
  std::string command = ShellQuoted(program.string());
  for (const auto& argument : arguments) command += " " + ShellQuoted(argument);
  return Capture(command);
}

std::size_t OpenDescriptors() {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator("/proc/self/fd"), {}));
}

bool CanRunAsNobody() {
  return ::geteuid() == 0 &&
         std::system("command -v runuser >/dev/null && runuser -u nobody -- true") == 0;
}
