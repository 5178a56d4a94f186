// The player's decode child: the puzzle file is opened by the player, and its
// bytes are decoded in a child process with limits, which answers over a pipe
// (answer.h). POSIX only, like this player; sandbox_posix.cpp implements it.
#pragma once

#include <QString>

#include <functional>
#include <string>
#include <sys/types.h>

// The working file, opened for the child, or the message to show instead.
struct PuzzleFile {
  int fd = -1;
  QString message;  // empty when fd is open
};
// Opens without blocking (a FIFO never hangs) and checks it is a regular,
// non-empty file of at most kMaxPuzzleBytes.
PuzzleFile OpenPuzzle(const std::string& path);
bool ReadWholeFile(int fd, QByteArray* bytes);
void CloseFile(int fd);

// Limits the child runs under.
constexpr long kChildAddressSpace = 1024L * 1024 * 1024;
constexpr int kChildCpuSeconds = 3;
// The player's own deadline, from the child's start to its whole answer.
constexpr int kChildDeadlineMs = 4000;

struct DecodeChild {
  pid_t pid = -1;
  int request = -1;  // the player writes the screen size here
  int done = -1;     // one byte comes here once the answer is whole
  int answer = -1;   // a memory file the child writes its answer into
};

// Forks the decode child for the open puzzle `fd`. Called before the toolkit
// starts, so the child shares the player's pages and holds no toolkit state;
// it builds its own offscreen one. In the child this never returns.
DecodeChild StartDecodeChild(int puzzleFd);

// Sends the size to fit the picture to; the child starts decoding then.
bool SendScreenSize(const DecodeChild& child, int width, int height);
// The child's answer, once it said it is done: at most `limit` bytes, mapped
// read-only for `use`. False when it is longer or cannot be mapped.
bool UseAnswer(const DecodeChild& child, qint64 limit, const std::function<void(const char*, qint64)>& use);
// Kills the child if it still runs, reaps it and closes its pipes.
void EndDecodeChild(DecodeChild& child);
// Reaps the child if it has ended; its exit status text when it did not end well.
// Returns false while it still runs.
bool ReapDecodeChild(DecodeChild& child, QString* failure);

// What the child does to itself before it decodes: limits, no new privileges,
// no descriptors but its pipes, a working directory that holds nothing, so
// references the file makes to other files resolve to nothing. The fuzz
// target calls LeaveFileSystem too.
void LeaveFileSystem();
// No new privileges, and a seccomp filter refusing program starts, sockets and
// access to other processes' memory (EPERM).
void DenyProgramsAndSockets();
