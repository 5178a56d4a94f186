# Sourced by the Windows tests that show windows: a private Xvfb with openbox
# (x_session.sh) and a Wine session on it, in a prefix of its own booted with
# that display (a prefix first booted without one reports a 1024 x 768 screen
# ever after), kept in the build tree so that later runs only start it.
#   wine_x_session_start WORKDIR PREFIX [DPI]    exports DISPLAY, WINEPREFIX; DPI
#                      sets the prefix's display scale (96 = 100 %, 144 = 150 %)
#                      on a screen that much larger, the same 1280 x 800 desktop
#                      at that scale (at 200 %, 2560 x 1600) with room for the
#                      scaled windows
#   wine_x_session_stop
#   wine ARGS...       runs 64-bit Wine in that session
#   winpath PATH       the Windows path of a Linux path, on Wine's drive Z:
source "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"
wine_x_session_tools=$(readlink -f "$(dirname "${BASH_SOURCE[0]}")/../cmake")

wine() { /usr/lib/wine/wine64 "$@"; }
winpath() {
  local path
  path=$(readlink -m "$1")
  printf 'Z:%s' "${path//\//\\}"
}

wine_x_session_start() {
  local dpi=${3:-96}
  X_SESSION_SCREEN=$((1280 * dpi / 96))x$((800 * dpi / 96)) x_session_start "$1" --wm || return 1
  export WINEPREFIX=$2 WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d"
  "$wine_x_session_tools/wine-session.sh" start "$WINEPREFIX" ${3:+"$3"} >/dev/null
}

wine_x_session_stop() {
  [ -z "${WINEPREFIX:-}" ] || "$wine_x_session_tools/wine-session.sh" stop "$WINEPREFIX" || true
  x_session_stop
}
