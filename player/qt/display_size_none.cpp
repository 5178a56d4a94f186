// Where the display server cannot be asked directly: the toolkit's size is used.
#include "display_size.h"

namespace corvella::player {

std::optional<QSize> EarlyWorkArea(const char*) { return std::nullopt; }

}  // namespace corvella::player
