// The size a picture is fitted to, asked of the display server directly,
// before the toolkit has started, so that the decode child need not wait for
// the toolkit to tell it. One implementation per system, picked by the build;
// empty where it cannot be told early, and the toolkit's size is sent then.
#pragma once

#include <QSize>

#include <optional>

// The work area of the screen the window will fill, in device pixels, on
// `display` (the value of DISPLAY, read before any thread starts).

namespace corvella::player {

std::optional<QSize> EarlyWorkArea(const char* display);

}  // namespace corvella::player
