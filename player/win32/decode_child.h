// Decoding in a child process: the player runs itself again with a switch,
// hands it the file's bytes over a pipe and reads its answer back (the player
// core's format). A decoder that crashes, hangs or takes gigabytes takes
// only the child with it; the window never decodes, inflates or parses the
// file itself.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "decode_protocol.h"
#include "messages.h"
#include "picture.h"

namespace corvella::player {

// The switch that makes the player a decoding child.
inline constexpr wchar_t kDecodeChildSwitch[] = L"--morlavin-decode-child";

// The child's side: reads the request and the file's bytes from stdin,
// decodes, writes the answer to stdout.
int RunDecodeChild();

struct ChildAnswer {
  std::optional<Message> refusal;  // set when there is no picture; the window words it
  Picture picture;
  std::string solution;  // UTF-8, checked again by the core's rule
  std::string confinement;  // the child's own report, under the test hook only
};

// The player's side, on a worker thread: decodes `bytes` (let go of once
// sent) in a child started from `program`, which inherits only its two pipe
// ends, in a job that ends it with the player, bounds its memory where the
// system enforces job limits, lets it start no process and keeps it from the
// desktop's other windows, the clipboard, global atoms and system settings;
// it reads the file under a low-integrity token without privileges, whose
// user and groups are deny-only but Everyone and Users.
// A child that cannot be so confined is never resumed: it gives the message
// of a child that cannot be started. One that outlives its deadline, dies, or
// answers something malformed gives the message saying so.
ChildAnswer DecodeInChild(const std::wstring& program, std::string bytes, const DecodeRequest& request);

}  // namespace corvella::player
