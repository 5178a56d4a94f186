#!/usr/bin/env bash
# The player fits the picture to the screen's work area, which it asks of the
# X server itself before its toolkit starts: the real player, a real X server
# with no window manager, and the work area set by hand as a panel would.
# Usage: work_area.sh PLAYER   (exit 77: tools missing)
set -euo pipefail
player=$(readlink -f "$1")
for tool in Xvfb xprop convert; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
work=$(mktemp -d /tmp/corvella-work-area-XXXXXX)
source "$(dirname "$0")/../x_session.sh"
cleanup() {
  x_session_stop
  rm -rf "$work"
}
trap cleanup EXIT
x_session_start "$work" || { echo "FAIL: Xvfb did not start"; exit 1; }

mkdir "$work/player"
cp "$player" "$work/player/morlavin.exe"
convert -size 1600x1200 xc:'#336699' "png:$work/player/dalvisk.lim"

status=0
# expect WORKAREA PICTURE: _NET_WORKAREA as x, y, width, height ("" for none),
# and the picture line the player must report (1600 x 1200 fitted, 1280 x 800 screen).
expect() {
  if [ -n "$1" ]; then xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA "$1"; else xprop -root -remove _NET_WORKAREA 2>/dev/null || true; fi
  local state="$work/state-$RANDOM"
  CORVELLA_PLAYER_STATE="$state" "$work/player/morlavin.exe" &
  local pid=$!
  for _ in $(seq 100); do grep -q '^picture\|^message' "$state" 2>/dev/null && break; sleep 0.1; done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  local got
  got=$(grep -m1 '^picture\|^message' "$state" 2>/dev/null || echo "nothing")
  if [ "$got" = "$2" ]; then
    echo "ok: work area '${1:-none}': $got"
  else
    echo "FAIL: work area '${1:-none}': expected '$2', got '$got'"
    status=1
  fi
}
expect "" "picture 1066x800 no-solution"
expect "0, 40, 1280, 700" "picture 933x700 no-solution"
# A work area reaching past the screen counts only where it is on it.
expect "0, 40, 1280, 900" "picture 1013x760 no-solution"
exit $status
