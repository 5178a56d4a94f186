// The decode child's confinement on Linux: fork before the toolkit, limits,
// a seccomp filter, an empty working directory, and the answer through a
// memory file.
#include "confinement.h"

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <memory>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bounds.h"

namespace corvella::player {

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool ReadAll(int fd, char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::read(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

namespace {

// Every descriptor but the ones named is closed: the child keeps no window
// system connection, no log, nothing of the player's.
void CloseOtherDescriptors(int keepA, int keepB, int keepC, int keepD) {
  int keep[] = {0, 1, 2, keepA, keepB, keepC, keepD};
  std::sort(std::begin(keep), std::end(keep));
  unsigned int from = 0;
  for (int fd : keep) {
    if (unsigned(fd) > from && ::syscall(SYS_close_range, from, unsigned(fd) - 1, 0) != 0)
      for (unsigned int f = from; f < unsigned(fd); ++f) ::close(int(f));
    from = unsigned(fd) + 1;
  }
  if (::syscall(SYS_close_range, from, ~0U, 0) != 0)
    for (int f = int(from); f < 65536; ++f) ::close(f);
}

void SetLimit(int resource, rlim_t soft, rlim_t hard) {
  const rlimit limit{soft, hard};
  ::setrlimit(resource, &limit);
}

}  // namespace

// A short deny list, not an allow list: the image plugins and fonts the
// toolkit loads on demand keep working, while starting programs, opening
// sockets and reaching into other processes are refused.
void DenyProgramsAndSockets() {
  ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
#if defined(__x86_64__)
  const std::uint32_t arch = AUDIT_ARCH_X86_64;
  const std::uint32_t denied[] = {SYS_execve, SYS_execveat, SYS_socket, SYS_socketpair, SYS_ptrace,
                                  SYS_process_vm_readv, SYS_process_vm_writev, SYS_fork, SYS_vfork};
#elif defined(__aarch64__)
  const std::uint32_t arch = AUDIT_ARCH_AARCH64;
  const std::uint32_t denied[] = {SYS_execve, SYS_execveat, SYS_socket, SYS_socketpair, SYS_ptrace,
                                  SYS_process_vm_readv, SYS_process_vm_writev};
#endif
#if defined(__x86_64__) || defined(__aarch64__)
  constexpr std::size_t kDenied = sizeof denied / sizeof denied[0];
  sock_filter program[6 + 2 * kDenied];
  std::size_t n = 0;
  const std::uint32_t deny = SECCOMP_RET_ERRNO | EPERM;
  program[n++] = BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch));
  program[n++] = BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, arch, 1, 0);
  program[n++] = BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS);
  program[n++] = BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr));
  // x32 numbers on x86_64 would name the same calls by other numbers.
  program[n++] = BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, 0x40000000U, 0, 1);
  program[n++] = BPF_STMT(BPF_RET | BPF_K, deny);
  for (std::uint32_t nr : denied) {
    program[n++] = BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, nr, 0, 1);
    program[n++] = BPF_STMT(BPF_RET | BPF_K, deny);
  }
  sock_filter all[sizeof program / sizeof program[0] + 1];
  std::copy(program, program + n, all);
  all[n++] = BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW);
  sock_fprog fprog{static_cast<unsigned short>(n), all};
  ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &fprog);  // without it the other limits still hold
#endif  // elsewhere no filter: the system-call numbers are not known here
}

void Confine() {
  LeaveFileSystem();
  SetLimit(RLIMIT_AS, kChildMemoryBytes, kChildMemoryBytes);
  SetLimit(RLIMIT_CPU, kChildCpuSeconds, kChildCpuSeconds + 1);
  SetLimit(RLIMIT_CORE, 0, 0);
}

void LeaveFileSystem() {
  // A working directory that has been removed resolves no relative name.
  char path[] = "/tmp/morlavin-decode-XXXXXX";
  if (::mkdtemp(path) && ::chdir(path) == 0) {
    ::rmdir(path);
  } else {
    if (path[0]) ::rmdir(path);
    if (::chdir("/") != 0) ::_exit(4);
  }
}

DecodeChild StartDecodeChild(int puzzleFd, ChildJob job) {
  DecodeChild child;
  int request[2], answer[2];
  if (::pipe2(request, O_CLOEXEC) != 0) return child;
  if (::pipe2(answer, O_CLOEXEC) != 0) {
    ::close(request[0]);
    ::close(request[1]);
    return child;
  }
  const pid_t parent = ::getpid();
  const int memory = ::memfd_create("morlavin-answer", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  const pid_t pid = memory < 0 ? -1 : ::fork();
  if (pid == 0) {
    // The child dies with the player, whatever ends the player.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(0);
    ::signal(SIGPIPE, SIG_IGN);
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
      ::dup2(null, 0);
      ::dup2(null, 1);
      if (null > 2) ::close(null);
    }
    CloseOtherDescriptors(puzzleFd, request[0], answer[1], memory);
    job(ChildEnds{puzzleFd, request[0], answer[1], memory});
    ::_exit(5);
  }
  ::close(request[0]);
  ::close(answer[1]);
  if (pid < 0) {
    ::close(request[1]);
    ::close(answer[0]);
    if (memory >= 0) ::close(memory);
    return child;
  }
  ::fcntl(answer[0], F_SETFL, ::fcntl(answer[0], F_GETFL) | O_NONBLOCK);
  child.pid = pid;
  child.request = request[1];
  child.done = answer[0];
  child.answer = memory;
  return child;
}

bool SendRequest(const DecodeChild& child, const DecodeRequest& request) {
  const std::string bytes = WriteRequest(request);
  // A request always fits in an empty pipe; a dead child gives EPIPE.
  const auto previous = ::signal(SIGPIPE, SIG_IGN);
  const bool sent = WriteAll(child.request, bytes.data(), bytes.size());
  ::signal(SIGPIPE, previous);
  return sent;
}

std::optional<DecodeRequest> ReceiveRequest(const ChildEnds& ends) {
  std::string bytes(kRequestBytes, '\0');
  if (!ReadAll(ends.request, bytes.data(), bytes.size())) return std::nullopt;
  return ReadRequest(bytes);
}

bool WriteAnswerFile(int answer, std::string_view lead, std::string_view pixels) {
  // The smallest offset past the offset's own 8 bytes that aligns the lines.
  const std::size_t offset = 8 + (kAnswerAlignment - (8 + lead.size()) % kAnswerAlignment) % kAnswerAlignment;
  char start[8 + kAnswerAlignment] = {};
  const std::uint64_t at = offset;
  std::memcpy(start, &at, sizeof at);
  return WriteAll(answer, start, offset) && WriteAll(answer, lead.data(), lead.size()) &&
         WriteAll(answer, pixels.data(), pixels.size());
}

MappedAnswer MapAnswer(const DecodeChild& child, std::uint64_t limit) {
  // Sealed before it is read: the child can no longer write, shorten (which
  // would fault the window on a page past the end) or grow it. Sealing fails
  // while the child still holds a writable mapping.
  if (::fcntl(child.answer, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0)
    return {};
  struct stat info {};
  const std::uint64_t most = limit + 8 + kAnswerAlignment;
  if (::fstat(child.answer, &info) != 0 || info.st_size <= 8 || std::uint64_t(info.st_size) > most) return {};
  const std::size_t size = std::size_t(info.st_size);
  void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, child.answer, 0);
  if (mapped == MAP_FAILED) return {};
  std::shared_ptr<const void> mapping(mapped, [size](const void* at) { ::munmap(const_cast<void*>(at), size); });
  std::uint64_t offset = 0;
  std::memcpy(&offset, mapped, sizeof offset);
  if (offset < 8 || offset >= 8 + kAnswerAlignment || offset >= size || size - offset > limit) return {};
  return {mapping, std::string_view(static_cast<const char*>(mapped) + offset, size - std::size_t(offset))};
}

void EndDecodeChild(DecodeChild& child) {
  if (child.pid > 0) {
    ::kill(child.pid, SIGKILL);
    while (::waitpid(child.pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    child.pid = -1;
  }
  for (int* fd : {&child.request, &child.done, &child.answer}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}

bool ReapDecodeChild(DecodeChild& child, std::optional<Message>* failure) {
  if (child.pid <= 0) return true;
  int status = 0;
  const pid_t done = ::waitpid(child.pid, &status, WNOHANG);
  if (done == 0) return false;
  child.pid = -1;
  if (done < 0 || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) return true;
  if (WIFSIGNALED(status) && (WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGKILL))
    *failure = Message::kTooSlow;
  else
    *failure = Message::kInterrupted;
  return true;
}

}  // namespace corvella::player
