#!/bin/sh
# Runs a Windows program under 64-bit Wine, in the build's own Wine prefix
# unless WINEPREFIX names another, with Wine's chatter and menu writing off.
: "${WINEPREFIX:=${CORVELLA_WINEPREFIX:-${TMPDIR:-/tmp}/corvella-wine}}"
export WINEPREFIX
export WINEDEBUG=-all
export WINEDLLOVERRIDES="winemenubuilder.exe=d${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"
exec /usr/lib/wine/wine64 "$@"
