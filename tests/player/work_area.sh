#!/usr/bin/env bash
# The player fits the picture to the screen's work area, which it asks of the
# X server itself before its toolkit starts: the real player, a real X server
# with no window manager, the work area set by hand as a panel would, and the
# screen split into monitors. Its timeline marks tell whether it asked early
# or waited for the toolkit's size.
# Usage: work_area.sh PLAYER   (exit 77: tools missing)
set -euo pipefail
player=$(readlink -f "$1")
for tool in Xvfb xprop xrandr convert; do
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
# expect WORKAREA EARLY PICTURE: _NET_WORKAREA as x, y, width, height ("" for
# none); "early" when the size must come from the X server before the
# toolkit, "late" when only the toolkit can tell; the picture line the player
# must report (1600 x 1200 fitted).
expect() {
  if [ -n "$1" ]; then xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA "$1"
  else xprop -root -remove _NET_WORKAREA 2>/dev/null || true; fi
  local state="$work/state-$RANDOM" marks="$work/marks-$RANDOM"
  CORVELLA_PLAYER_STATE="$state" CORVELLA_BENCH_MARKS=1 "$work/player/morlavin.exe" 2>"$marks" &
  local pid=$!
  for _ in $(seq 100); do grep -q '^picture\|^message' "$state" 2>/dev/null && break; sleep 0.1; done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  local got asked=late
  got=$(grep -m1 '^picture\|^message' "$state" 2>/dev/null || echo "nothing")
  grep -q '^mark [0-9]* early-size ' "$marks" && asked=early
  if [ "$got" = "$3" ] && [ "$asked" = "$2" ]; then
    echo "ok: work area '${1:-none}', $(xrandr --listmonitors | head -1): $asked, $got"
  else
    echo "FAIL: work area '${1:-none}', $(xrandr --listmonitors | head -1): expected $2, '$3'; got $asked, '$got'"
    status=1
  fi
}
# One monitor, 1280 x 800.
expect "" early "picture 1066x800 no-solution"
expect "0, 40, 1280, 700" early "picture 933x700 no-solution"
# A work area reaching past the screen counts only where it is on it.
expect "0, 40, 1280, 900" early "picture 1013x760 no-solution"
# Split into two monitors of 640 x 800 beside the whole screen's own: the
# window fills the primary one, not the whole screen.
xrandr --setmonitor '*left' 640/170x800/212+0+0 none
xrandr --setmonitor right 640/170x800/212+640+0 none
expect "" early "picture 640x480 no-solution"
# With none of them primary, only the toolkit can tell which one it takes.
xrandr --delmonitor left
xrandr --setmonitor left 640/170x800/212+0+0 none
expect "" late "picture 640x480 no-solution"
exit $status
