#!/usr/bin/env bash
# Shows puzzles in the real player, maximized on a 1280 x 800 virtual screen
# with a window manager, and keeps a screenshot of each, as a curator looks
# at them: under Xvfb with the Linux player, or under Wine with the Windows one.
#   player_screens.sh linux|windows BUILD_DIR OUT_DIR NNNN...
# BUILD_DIR is a build folder whose bundle/ holds the player and the puzzles
# (a cross-build's for windows). Screenshots go to OUT_DIR/NNNN-SYSTEM.png.
set -euo pipefail
system=$1 build=$(readlink -f "$2") out=$(readlink -m "$3")
shift 3
here=$(cd "$(dirname "$0")" && pwd)
tests=$here/../../tests
work=$(mktemp -d /tmp/corvella-screens-XXXXXX)
mkdir -p "$out" "$work/player"
cp "$build/bundle/morlavin.exe" "$work/player/"
if [ "$system" = windows ]; then
  source "$tests/wine_x_session.sh"
  wine_x_session_start "$work" "$work/prefix"
  trap 'wine_x_session_stop; rm -rf "$work"' EXIT
else
  source "$tests/x_session.sh"
  x_session_start "$work" --wm
  trap 'x_session_stop; rm -rf "$work"' EXIT
fi
for number in "$@"; do
  cp "$build/bundle/corvella/morlavin_$number.lim" "$work/player/dalvisk.lim"
  state=$work/state-$number
  if [ "$system" = windows ]; then
    CORVELLA_PLAYER_STATE=$(winpath "$state") wine "$work/player/morlavin.exe" >/dev/null 2>&1 &
  else
    CORVELLA_PLAYER_STATE=$state "$work/player/morlavin.exe" &
  fi
  # The picture is on screen once the player says so.
  for _ in $(seq 100); do grep -q '^picture' "$state" 2>/dev/null && break; sleep 0.2; done
  sleep 1
  import -window root "$out/$number-$system.png"
  pkill -f "$work/player/morlavin.exe" || true
  for _ in $(seq 50); do xdotool search --name '^Corvella - rebus' >/dev/null || break; sleep 0.2; done
done
