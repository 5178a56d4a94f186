// What the decode child does, with Qt: reads the puzzle, confines itself,
// starts an offscreen toolkit, decodes, and answers (loader.h).
#pragma once

#include "confinement.h"

namespace corvella::player {

[[noreturn]] void RunDecodeJob(const ChildEnds& ends);

}  // namespace corvella::player
