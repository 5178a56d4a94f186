#!/usr/bin/env bash
# End to end on Windows: the Win32 launcher in a temporary install (an accented
# folder name with blanks, 14 test puzzles, a recording stand-in player) run
# under Wine on an X server of its own with a window manager, and pressed
# through that X server as a user would. Texts are read from the window by
# win_window_texts.exe in the same Wine session; screenshots are kept.
# Given a DPI other than 96, the same runs at that display scale, in a prefix
# of its own, with the layout, the clicks and the screenshots' names scaled.
# Usage: windows_end_to_end.sh BUILD_DIR SCREENSHOT_DIR RECORDING_PLAYER WIN_INSPECT [DPI]
# (exit 77: tools missing)
set -euo pipefail
build=$(readlink -f "$1")
shots=$2
recorder=$3
inspect=$4
dpi=${5:-96}
prefix=$build/wine-prefix-gui suffix=
[ "$dpi" -eq 96 ] || { prefix=$build/wine-prefix-gui-$dpi; suffix=-$dpi; }
here=$(dirname "$(readlink -f "$0")")
for tool in Xvfb xdotool import openbox xprop /usr/lib/wine/wine64; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
mkdir -p "$shots"
rm -f "$shots/windows-failure$suffix.png"

work=$(mktemp -d /tmp/corvella-wine-e2e-XXXXXX)
launcher_pid=
source "$here/wine_x_session.sh"
cleanup() {
  [ -z "$launcher_pid" ] || kill "$launcher_pid" 2>/dev/null || true
  wine_x_session_stop
  rm -rf "$work"
}
trap cleanup EXIT
shot() { import -window root "$shots/$1" 2>/dev/null || true; }
fail() { echo "FAIL: $*"; shot "windows-failure$suffix.png"; exit 1; }
s() { echo $((($1 * dpi + 48) / 96)); }  # a length of the layout at this DPI, rounded as the window does

# The Wine prefix is one for windows, booted with this display.
wine_x_session_start "$work" "$prefix" ${suffix:+"$dpi"} || fail "no X server or Wine session"

install="$work/Rebus già installati"
mkdir -p "$install/corvella"
for n in $(seq 1 14); do printf 'puzzle %04d\n' "$n" >"$install/corvella/$(printf 'morlavin_%04d.lim' "$n")"; done
cp "$build/bundle/corvella.exe" "$install/corvella.exe"
cp "$recorder" "$install/morlavin.exe"
windows_install=$(winpath "$install")

source "$(dirname "$0")/e2e_records.sh"
texts() { wine "$inspect" "$1" "${2:-10}" | tr -d "\r"; }
control() {  # control CLASS X,Y: the text of the control at that place of the layout
  local at
  at=$(s "${2%,*}"),$(s "${2#*,}")
  texts "$caption" | awk -F'\t' -v kind="$1" -v at="$at" '$1 == kind && index($2, at ",") == 1 { print $3 }'
}
click() {  # click X Y: a real pointer click at that place of the layout
  xdotool windowraise "$window"
  xdotool mousemove --window "$window" "$(s "$1")" "$(s "$2")" click 1
}

wine "$install/corvella.exe" >"$work/launcher.log" 2>&1 &
launcher_pid=$!
window=$(find_window 60 --name '^Corvella 1\.0') || fail "no launcher window"
caption=$(xdotool getwindowname "$window")
wait_for 10 texts "$caption" 0 >/dev/null || fail "the window has no texts"

# The window as laid out, with the count of the install shown.
expected=$(cat <<'TEXTS'
Button	8,8,505,57	ESEGUI UN REBUS A CASO (CHIUDERE LA FINESTRA UNA VOLTA FINITO)
Button	408,136,97,25	14
Button	432,215,81,41	ESCI
Edit	192,207,17,30	0
msctls_updown32	209,207,16,30	
Edit	232,207,17,30	0
msctls_updown32	249,207,16,30	
Edit	272,207,17,30	0
msctls_updown32	289,207,16,30	
Edit	312,207,17,30	1
msctls_updown32	329,207,16,30	
Button	16,200,169,48	ESEGUI IL REBUS N.
Static	8,128,193,41	14 REBUS PRESENTI
Static	10,80,496,17	PER CHIUDERE LA FINESTRA DI GIOCO DEI REBUS USARE LA COMBINAZIONE ALT-F4 OPPURE
Static	10,96,347,17	PORTARE IL CURSORE DEL MOUSE IN ALTO E CLICCARE SULLA X
Static	209,138,188,20	ULTIMO REBUS ESEGUITO N.
TEXTS
)
# At another scale each position and size is scaled on its own; a selector's
# edit and arrows (16 wide) together fill its scaled width.
expected=$(awk -F'\t' -v dpi="$dpi" '
  function s(v) { return int((v * dpi + 48) / 96) }
  {
    split($2, g, ",")
    if ($1 == "Edit") { left = s(g[1]); width = s(g[3] + 16) - s(16); right = left + width }
    else if ($1 == "msctls_updown32") { left = right; width = s(g[3]) }
    else { left = s(g[1]); width = s(g[3]) }
    printf "%s\t%d,%d,%d,%d\t%s\n", $1, left, s(g[2]), width, s(g[4]), $3
  }' <<<"$expected")
actual=$(texts "$caption")
[ "$actual" = "$expected" ] || fail "window texts and layout at $dpi DPI:
$actual"
read -r -a geometry < <(xdotool getwindowgeometry "$window" | awk '/Geometry/ { sub("x", " ", $2); print $2 }')
[ "${geometry[*]}" = "$(s 528) $(s 269)" ] || fail "client area ${geometry[*]}, not $(s 528) x $(s 269)"
sleep 0.5
shot "windows-launcher$suffix.png"

# A random run: the number shown is the puzzle staged and handed to the player.
click 260 36
record=$(take_record)
number=$(control Button 408,136)
[[ "$number" =~ ^[0-9]+$ ]] && [ "$number" -ge 1 ] && [ "$number" -le 14 ] || fail "random run shows '$number'"
puzzle="$install/corvella/$(printf 'morlavin_%04d.lim' "$number")"
[ "$record" = "arguments 0
$(cat "$puzzle")" ] || fail "random run record: $record"
cmp -s "$install/dalvisk.lim" "$puzzle" || fail "the working file is not puzzle $number"

# Run by number 12, typed into the tens and units selectors.
click 200 222; xdotool key Up  # the thousands cannot pass the count of 14
click 280 222; xdotool type 1
click 320 222; xdotool type 2
[ "$(control Edit 192,207)$(control Edit 272,207)$(control Edit 312,207)" = 012 ] || fail "selectors: $(texts "$caption" | grep Edit)"
click 100 224
[ "$(take_record)" = "arguments 0
puzzle 0012" ] || fail "run by number did not start puzzle 0012"
[ "$(control Button 408,136)" = 0012 ] || fail "run by number shows $(control Button 408,136)"
cmp -s "$install/dalvisk.lim" "$install/corvella/morlavin_0012.lim" || fail "the working file is not puzzle 12"

# A missing puzzle: the error box titled after the program, and no start.
rm "$install/corvella/morlavin_0012.lim"
click 100 224
box=$(texts corvella 10) || fail "no error box titled corvella"
sleep 0.5
shot "windows-error$suffix.png"
message="Cannot open file $windows_install\\corvella\\morlavin_0012.lim."
awk -F'\t' '$1 == "Static" { print $3 }' <<<"$box" | grep -qxF "$message" || fail "error box says: $box"
one_record && fail "a player was started after the error"
xdotool key Return  # the box's OK
wait_for 5 bash -c "! /usr/lib/wine/wine64 '$inspect' corvella 0 >/dev/null" || fail "the error box stayed"
[ "$(control Button 408,136)" = 13 ] || fail "after the error the display shows $(control Button 408,136)"

# The keyboard: focus is back on the run-by-number button; Enter and Space press it.
printf 'puzzle 0012\n' >"$install/corvella/morlavin_0012.lim"
xdotool key Return
[ "$(take_record)" = "arguments 0
puzzle 0012" ] || fail "Enter did not press the focused button"
xdotool key space
[ "$(take_record)" = "arguments 0
puzzle 0012" ] || fail "Space did not press the focused button"

# The exit button ends the program.
click 472 235
wait_for 10 bash -c "! kill -0 $launcher_pid 2>/dev/null" || fail "the exit button did not end the program"
launcher_pid=
echo "windows end to end at $dpi DPI: all checks passed; screenshots in $shots"
