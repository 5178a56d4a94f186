// Decoding in a child process: the player runs itself again with a switch,
// hands it the file's bytes over a pipe and reads the fitted picture back.
// A decoder that crashes or hangs then takes only the child with it.
#pragma once

#include <windows.h>

#include <string>

#include "decoder.h"

namespace morlavin {

// The switch that makes the player a decoding child.
inline constexpr wchar_t kDecodeChildSwitch[] = L"--morlavin-decode-child";

// The child's side: reads stdin to its end, decodes, writes the answer to
// stdout. Arguments after the switch: box width, box height, background.
int RunDecodeChild(int argc, wchar_t** argv);

// The player's side, on a worker thread: decodes `bytes` in a child started
// from `program`. A child still running after `deadline_ms`, one that dies or
// one that answers nonsense gives kNotAPicture. Decodes in this process when
// no child can be started.
Decoded DecodeInChild(const std::wstring& program, const std::string& bytes, std::uint32_t box_width,
                      std::uint32_t box_height, std::uint32_t background, DWORD deadline_ms);

}  // namespace morlavin
