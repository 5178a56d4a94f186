// The work area from the X server: the root window's size, within the
// window manager's _NET_WORKAREA when it sets one (as the toolkit reads it).
// Two round trips on a connection of its own, a few milliseconds. Not asked
// when the toolkit will draw elsewhere (Wayland, offscreen): the size would
// be another screen's.
#include "display_size.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

namespace {

bool ToolkitUsesX11() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform && *platform) return std::string_view(platform).starts_with("xcb");
  const char* session = std::getenv("XDG_SESSION_TYPE");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return !(session && std::string_view(session) == "wayland") && !(wayland && *wayland);
}

}  // namespace

std::optional<PixelSize> EarlyWorkArea() {
  if (!ToolkitUsesX11()) return std::nullopt;
  int number = 0;
  std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> connection(xcb_connect(nullptr, &number),
                                                                            xcb_disconnect);
  if (!connection || xcb_connection_has_error(connection.get())) return std::nullopt;
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection.get()));
  for (; screens.rem && number > 0; --number) xcb_screen_next(&screens);
  if (!screens.rem) return std::nullopt;
  const xcb_screen_t& screen = *screens.data;
  long long left = 0, top = 0, right = screen.width_in_pixels, bottom = screen.height_in_pixels;

  constexpr std::string_view kWorkArea = "_NET_WORKAREA";
  std::unique_ptr<xcb_intern_atom_reply_t, void (*)(void*)> atom(
      xcb_intern_atom_reply(connection.get(),
                            xcb_intern_atom(connection.get(), 1, kWorkArea.size(), kWorkArea.data()), nullptr),
      std::free);
  if (atom && atom->atom != XCB_ATOM_NONE) {
    // The first desktop's area, x, y, width and height.
    std::unique_ptr<xcb_get_property_reply_t, void (*)(void*)> area(
        xcb_get_property_reply(connection.get(),
                               xcb_get_property(connection.get(), 0, screen.root, atom->atom, XCB_ATOM_CARDINAL, 0, 4),
                               nullptr),
        std::free);
    if (area && area->format == 32 && xcb_get_property_value_length(area.get()) == 16) {
      std::uint32_t value[4];
      std::memcpy(value, xcb_get_property_value(area.get()), sizeof value);
      left = std::max<long long>(left, value[0]);
      top = std::max<long long>(top, value[1]);
      right = std::min<long long>(right, static_cast<long long>(value[0]) + value[2]);
      bottom = std::min<long long>(bottom, static_cast<long long>(value[1]) + value[3]);
    }
  }
  if (right <= left || bottom <= top) return std::nullopt;
  return PixelSize{int(right - left), int(bottom - top)};
}
