// The decode child's confinement on Linux, with no toolkit in it: a child
// forked before the toolkit starts, holding only its pipes and the puzzle,
// dying with the player, and the limits it puts on itself. The job it runs
// is handed in (decode_job.h), so this knows nothing of pictures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <sys/types.h>

#include "decode_protocol.h"
#include "messages.h"

// What the child holds: the puzzle, the pipe the screen size comes down, a
// pipe for its one-byte "done", and a memory file for its answer.

namespace corvella::player {

struct ChildEnds {
  int puzzle = -1, request = -1, done = -1, answer = -1;
};
using ChildJob = void (*)(const ChildEnds&);  // never returns

struct DecodeChild {
  pid_t pid = -1;
  int request = -1;  // the player writes its request here
  int done = -1;     // one byte comes here once the answer is whole
  int answer = -1;   // the memory file the child writes its answer into
};

// Forks the child for the open puzzle `puzzleFd` and runs `job` in it, with
// every other descriptor closed. Called before the toolkit starts, so the
// child shares the player's pages and holds no toolkit state. pid -1 when
// no child could be started.
DecodeChild StartDecodeChild(int puzzleFd, ChildJob job);

// In the child. Confine: a working directory that holds nothing, so
// references the file makes to other files resolve to nothing (also used
// alone by the fuzz target: LeaveFileSystem), then the address-space,
// processor-time and core-file limits.
void Confine();
void LeaveFileSystem();
// No new privileges, and a seccomp filter refusing program starts, sockets
// and access to other processes' memory (EPERM).
void DenyProgramsAndSockets();
bool ReadAll(int fd, char* data, std::size_t size);
bool WriteAll(int fd, const char* data, std::size_t size);

// The answer's memory file: a 64-bit offset, then the answer at that offset,
// placed so that the picture's lines after its header and text start on a
// 64-byte boundary of the page-aligned mapping, where the window can draw
// them as they lie.
inline constexpr std::size_t kAnswerAlignment = 64;

// In the child. Writes the answer into the memory file: `lead` (its header
// and text), then `pixels`, at the offset that aligns the pixels. Written,
// not mapped: the kernel fills a memory file's pages far faster than first
// touches of a mapping would.
bool WriteAnswerFile(int answer, std::string_view lead, std::string_view pixels);

// In the player. Sends the request (the size to fit the picture to); the
// child goes on then.
bool SendRequest(const DecodeChild& child, const DecodeRequest& request);
// In the child. The player's request, once it comes; none when the player
// gave up or sent something else.
std::optional<DecodeRequest> ReceiveRequest(const ChildEnds& ends);
// The child's answer, once it said it is done: sealed first, so that nothing
// the child does afterwards can change or shorten it, then mapped read-only.
// `bytes` is the answer (at most `limit` bytes); `mapping` owns the mapping
// and unmaps it when the last holder lets go. Empty when it is longer, cannot
// be sealed (the child still holds it writable) or mapped, or its offset is
// out of place.
struct MappedAnswer {
  std::shared_ptr<const void> mapping;
  std::string_view bytes;
};
MappedAnswer MapAnswer(const DecodeChild& child, std::uint64_t limit);
// Kills the child if it still runs, reaps it and closes its ends.
void EndDecodeChild(DecodeChild& child);
// Reaps the child if it has ended, with why when it did not end well (too
// slow, or interrupted). False while it still runs.
bool ReapDecodeChild(DecodeChild& child, std::optional<Message>* failure);

}  // namespace corvella::player
