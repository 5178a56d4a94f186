# Sourced by the Windows tests that open windows under Wine.
#   wine_gui_start PREFIX   with DISPLAY already set: create the prefix if it is
#                           missing, keep its server running, boot it
#   wine_gui_stop           end the server and every program of the prefix
#   wine_run PROGRAM ARGS   run a Windows program in the prefix
#   winpath PATH            the Windows path of a Linux path (Wine's drive Z:)
# A prefix booted without a display cannot create windows later, and one first
# booted without it reports a wrong screen size: these tests keep their own,
# always started on the test's X server.
wine_gui_start() {
  export WINEPREFIX=$1 WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d"
  mkdir -p "$WINEPREFIX"
  /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
  /usr/lib/wine/wineserver -w >/dev/null 2>&1 || true
  /usr/lib/wine/wineserver -p >/dev/null 2>&1 </dev/null
  /usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1 </dev/null
}

wine_gui_stop() {
  /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
}

wine_run() {
  /usr/lib/wine/wine64 "$@"
}

winpath() {
  local path
  path=$(readlink -m "$1")
  printf 'Z:%s' "${path//\//\\}"
}
