#!/bin/sh
# Starts or stops a Wine session for the tests of a cross build.
#   wine-session.sh start PREFIX   create the prefix if needed, keep its server
#                                  running, boot it, set the font substitutes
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
