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
case "$action" in
  start)
    mkdir -p "$WINEPREFIX"
    # A server left by test discovery would refuse a persistent one.
    "$wineserver" -k >/dev/null 2>&1 || true
    "$wineserver" -w >/dev/null 2>&1 || true
    "$wineserver" -p >/dev/null 2>&1 </dev/null
    "$wine" wineboot -i >/dev/null 2>&1 </dev/null
    key='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes'
    for face in "Arial Narrow" "MS Sans Serif"; do
      "$wine" reg add "$key" /v "$face" /d "Liberation Sans Narrow" /f >/dev/null 2>&1 </dev/null
    done
    # 144 is 150 %, 192 is 200 %. Wine reads it when its server starts, so a
    # change restarts the session; a prefix of its own keeps each scale's.
    if [ -n "${3:-}" ]; then
      desktop='HKCU\Control Panel\Desktop'
      if ! "$wine" reg query "$desktop" /v LogPixels 2>/dev/null </dev/null | tr -d '\r' |
           grep -qi "REG_DWORD[[:space:]]*$(printf '0x%x' "$3")\$"; then
        "$wine" reg add "$desktop" /v LogPixels /t REG_DWORD /d "$3" /f >/dev/null 2>&1 </dev/null
        "$wineserver" -k >/dev/null 2>&1 || true
        "$wineserver" -w >/dev/null 2>&1 || true
        "$wineserver" -p >/dev/null 2>&1 </dev/null
        "$wine" wineboot >/dev/null 2>&1 </dev/null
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
