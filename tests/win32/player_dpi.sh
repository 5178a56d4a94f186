#!/usr/bin/env bash
# The real Windows player at a display scale other than 100 %, under Wine on
# an X server of its own (a screen that much larger, as wine_x_session.sh
# makes it): started maximized as the launcher starts it, it must show a
# bundled puzzle fitted to the work area in physical pixels, and show and
# hide the solution on S. What it shows comes from its test hook
# CORVELLA_PLAYER_STATE; screenshots are kept.
#   player_dpi.sh PLAYER PUZZLE WORK_DIR WINE_PREFIX DPI SCREENSHOT_DIR   (exit 77: tools missing)
set -uo pipefail
player=$(readlink -f "$1") puzzle=$(readlink -f "$2") work=$(readlink -m "$3") prefix=$(readlink -m "$4")
dpi=$5 shots=$(readlink -m "$6")
here=$(dirname "$(readlink -f "$0")")
source "$here/../wine_x_session.sh"
for tool in Xvfb openbox xprop xdotool import identify /usr/lib/wine/wine64; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
rm -rf "$work"
mkdir -p "$work/install" "$shots"
shot() { import -window root "$shots/$1" 2>/dev/null || true; }
fail() { echo "FAIL: $*"; shot "player-failure-$dpi.png"; exit 1; }
trap wine_x_session_stop EXIT
wine_x_session_start "$work" "$prefix" "$dpi" || fail "no X server or Wine session"

cp "$player" "$work/install/morlavin.exe"
cp "$puzzle" "$work/install/dalvisk.lim"
state=$work/state.txt
# Maximized, as the launcher's shell request starts it.
CORVELLA_PLAYER_STATE=$(winpath "$state") wine start /max "$(winpath "$work/install/morlavin.exe")"
wait_for() {  # wait_for SECONDS PATTERN: until the state file has a line matching it
  local until=$((SECONDS + $1))
  until grep -q "$2" "$state" 2>/dev/null; do [ $SECONDS -lt $until ] || return 1; sleep 0.1; done
}
wait_for 60 '^picture ' || fail "no picture shown: $(cat "$state" 2>/dev/null)"
wait_for 10 ' maximized$' || fail "the window is not maximized: $(cat "$state")"

# The picture as decoded, fitted with its aspect kept into the work area,
# which openbox gives in physical pixels: the whole screen at this scale.
read -r area_width area_height < <(xprop -root _NET_WORKAREA | tr -d ',' | awk '{ print $5, $6 }')
read -r width height < <(identify -format '%w %h\n' "$puzzle")
read -r fit_width fit_height < <(awk -v w="$width" -v h="$height" -v W="$area_width" -v H="$area_height" \
  'BEGIN { if (w * H > h * W) printf "%d %d\n", W, h * W / w + 0.5; else printf "%d %d\n", w * H / h + 0.5, H }')
read -r shown_width shown_height < <(sed -n 's/^picture \([0-9]*\)x\([0-9]*\).*/\1 \2/p' "$state")
read -r window_width window_height < <(sed -n 's/^window \([0-9]*\)x\([0-9]*\).*/\1 \2/p' "$state")
echo "at $dpi DPI: work area ${area_width}x${area_height}, puzzle ${width}x${height}," \
     "picture ${shown_width}x${shown_height}, window ${window_width}x${window_height}"
near() { [ $(($1 - $2)) -le 1 ] && [ $(($2 - $1)) -le 1 ]; }  # within the fitting's rounding
near "$shown_width" "$fit_width" && near "$shown_height" "$fit_height" ||
  fail "picture ${shown_width}x${shown_height}, not the work area's ${fit_width}x${fit_height}"
[ "$window_width" -eq "$area_width" ] || fail "window ${window_width} wide, not the work area's ${area_width}"
sleep 1
shot "player-$dpi.png"

# S, pressed on the focused player, shows the solution on its band and hides it again.
xdotool key s
wait_for 10 '^solution shown$' || fail "S did not show the solution: $(cat "$state")"
sleep 0.5
shot "player-solution-$dpi.png"
xdotool key s
wait_for 10 '^solution hidden$' || fail "S did not hide the solution: $(cat "$state")"
echo "player at $dpi DPI: all checks passed; screenshots in $shots"
