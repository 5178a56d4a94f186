#!/bin/sh
# Runs a Windows program under 64-bit Wine, with Wine's chatter and menu
# writing off. The prefix is WINEPREFIX when set (the toolchain sets the build
# tree's own for the tests), else CORVELLA_WINEPREFIX, else one in the temp folder.
: "${WINEPREFIX:=${CORVELLA_WINEPREFIX:-${TMPDIR:-/tmp}/corvella-wine}}"
export WINEPREFIX
export WINEDEBUG=-all
export WINEDLLOVERRIDES="winemenubuilder.exe=d${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"
exec /usr/lib/wine/wine64 "$@"
