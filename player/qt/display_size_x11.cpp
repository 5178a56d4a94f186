// The work area from the X server, as the toolkit reads it: the primary
// monitor (RandR 1.5; a lone monitor is primary) within the window manager's
// _NET_WORKAREA when it sets one. Three round trips on a connection of its
// own, a few milliseconds. Not told early when the toolkit will draw
// elsewhere (Wayland, offscreen), when RandR cannot say which monitor is the
// primary one, or on any error: the toolkit's size is used then.
#include "display_size.h"

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

namespace corvella::player {

namespace {

bool ToolkitUsesX11() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform && *platform) return std::string_view(platform).starts_with("xcb");
  const char* session = std::getenv("XDG_SESSION_TYPE");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return !(session && std::string_view(session) == "wayland") && !(wayland && *wayland);
}

template <typename Reply>
using Owned = std::unique_ptr<Reply, void (*)(void*)>;

template <typename Reply>
Owned<Reply> Own(Reply* reply) {
  return Owned<Reply>(reply, std::free);
}

}  // namespace

std::optional<QSize> EarlyWorkArea(const char* display) {
  if (!display || !*display || !ToolkitUsesX11()) return std::nullopt;
  int number = 0;
  std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> owned(xcb_connect(display, &number), xcb_disconnect);
  xcb_connection_t* connection = owned.get();
  if (!connection || xcb_connection_has_error(connection)) return std::nullopt;
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
  for (; screens.rem && number > 0; --number) xcb_screen_next(&screens);
  if (!screens.rem) return std::nullopt;
  const xcb_window_t root = screens.data->root;
  const xcb_query_extension_reply_t* randr = xcb_get_extension_data(connection, &xcb_randr_id);
  if (!randr || !randr->present) return std::nullopt;

  constexpr std::string_view kWorkArea = "_NET_WORKAREA";
  const auto atomAsked = xcb_intern_atom(connection, 1, kWorkArea.size(), kWorkArea.data());
  const auto versionAsked = xcb_randr_query_version(connection, 1, 5);
  const auto atom = Own(xcb_intern_atom_reply(connection, atomAsked, nullptr));
  const auto version = Own(xcb_randr_query_version_reply(connection, versionAsked, nullptr));
  if (!version || version->major_version < 1 || (version->major_version == 1 && version->minor_version < 5))
    return std::nullopt;
  const bool haveWorkArea = atom && atom->atom != XCB_ATOM_NONE;
  xcb_get_property_cookie_t areaAsked{};
  if (haveWorkArea) areaAsked = xcb_get_property(connection, 0, root, atom->atom, XCB_ATOM_CARDINAL, 0, 4);
  const auto monitors = Own(xcb_randr_get_monitors_reply(connection, xcb_randr_get_monitors(connection, root, 1), nullptr));
  const auto area = Own(haveWorkArea ? xcb_get_property_reply(connection, areaAsked, nullptr) : nullptr);
  if (!monitors) return std::nullopt;

  const xcb_randr_monitor_info_t* chosen = nullptr;
  int count = 0;
  for (auto it = xcb_randr_get_monitors_monitors_iterator(monitors.get()); it.rem; xcb_randr_monitor_info_next(&it)) {
    ++count;
    if (!chosen || it.data->primary) chosen = it.data;
    if (it.data->primary) break;
  }
  if (!chosen || (!chosen->primary && count > 1)) return std::nullopt;
  long long left = chosen->x, top = chosen->y, right = left + chosen->width, bottom = top + chosen->height;
  if (area && area->format == 32 && xcb_get_property_value_length(area.get()) == 16) {
    // The first desktop's area: x, y, width and height.
    std::uint32_t value[4];
    std::memcpy(value, xcb_get_property_value(area.get()), sizeof value);
    left = std::max<long long>(left, value[0]);
    top = std::max<long long>(top, value[1]);
    right = std::min<long long>(right, static_cast<long long>(value[0]) + value[2]);
    bottom = std::min<long long>(bottom, static_cast<long long>(value[1]) + value[3]);
  }
  if (right <= left || bottom <= top) return std::nullopt;
  return QSize(int(right - left), int(bottom - top));
}

}  // namespace corvella::player
