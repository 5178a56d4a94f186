#!/bin/sh
# Starts or stops a Wine session for the tests of a cross build.
#   wine-session.sh start PREFIX [DPI]
#                                  create the prefix if needed, keep its server
#                                  running, boot it, set the font substitutes and,
#                                  given a DPI, the display scale (LogPixels)
#   wine-session.sh stop PREFIX    end the session's server and programs
# Without a running session every Wine program waits about 3 s for Wine's
# services. Font substitutes give the narrow face that Windows with Office has
# ("Arial Narrow") and the window font ("MS Sans Serif"): Liberation Sans Narrow.
set -eu
action=$1
WINEPREFIX=$(readlink -m "$2")
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d"
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver

# Runs a step quietly; when it fails, says which and in which prefix.
step() {
  what=$1
  shift
  "$@" >/dev/null 2>&1 </dev/null || { echo "wine-session.sh: $what failed in $WINEPREFIX" >&2; exit 1; }
}

# Ends the prefix's server, if any, and starts a persistent one. A server that
# is going away can hold the prefix's lock a moment after -k and -w return;
# -p then exits 2, so it is asked again for a few seconds.
restart_server() {
  tries=0
  while :; do
    "$wineserver" -k >/dev/null 2>&1 || true
    "$wineserver" -w >/dev/null 2>&1 || true
    "$wineserver" -p >/dev/null 2>&1 </dev/null && return 0
    tries=$((tries + 1))
    [ "$tries" -lt 40 ] || { echo "wine-session.sh: no server would start in $WINEPREFIX" >&2; exit 1; }
    sleep 0.25
  done
}

case "$action" in
  start)
    mkdir -p "$WINEPREFIX"
    # A server left by test discovery would refuse a persistent one.
    restart_server
    step "wineboot -i" "$wine" wineboot -i
    key='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes'
    for face in "Arial Narrow" "MS Sans Serif"; do
      step "the font substitute for $face" "$wine" reg add "$key" /v "$face" /d "Liberation Sans Narrow" /f
    done
    # 144 is 150 %, 192 is 200 %. Wine reads it when its server starts, so a
    # change restarts the session; a prefix of its own keeps each scale's.
    if [ -n "${3:-}" ]; then
      desktop='HKCU\Control Panel\Desktop'
      if ! "$wine" reg query "$desktop" /v LogPixels 2>/dev/null </dev/null | tr -d '\r' |
           grep -qi "REG_DWORD[[:space:]]*$(printf '0x%x' "$3")\$"; then
        step "setting LogPixels to $3" "$wine" reg add "$desktop" /v LogPixels /t REG_DWORD /d "$3" /f
        restart_server
        step wineboot "$wine" wineboot
      fi
    fi
    echo "Wine session in $WINEPREFIX"
    ;;
  stop)
    "$wineserver" -k >/dev/null 2>&1 || true
    ;;
  *)
    echo "usage: $0 start|stop PREFIX" >&2
    exit 2
    ;;
esac
