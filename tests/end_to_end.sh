#!/usr/bin/env bash
# End to end: the launcher installed by `cmake --install` into a fresh prefix,
# started through its command and driven through a real X server with a window
# manager, first with a recording stand-in player, then with the real one.
# Screenshots are kept in the folder given as the second argument.
# Usage: end_to_end.sh BUILD_DIR SCREENSHOT_DIR RECORDING_PLAYER   (exit 77: tools missing)
set -euo pipefail
build=$(readlink -f "$1")
shots=$2
recorder=$(readlink -f "$3")
for tool in Xvfb xdotool import openbox; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
convert=/usr/bin/convert
mkdir -p "$shots"

work=$(mktemp -d /tmp/corvella-e2e-XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  pkill -f "$work/" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; import -window root "$shots/failure.png" 2>/dev/null || true; exit 1; }

# A display of our own, with a window manager so that maximizing means something.
source "$(dirname "$0")/x_session.sh"
x_session_start "$work" --wm || fail "Xvfb or openbox did not start"
pids+=("${X_SESSION_PIDS[@]}")

# The install: a prefix with a blank and an accented letter; the user starts the
# command in its bin folder, a link to the launcher.
prefix="$work/Rebus già installati"
cmake --install "$build" --prefix "$prefix" >"$work/install.log"
install="$prefix/lib/corvella"
cp "$install/morlavin.exe" "$work/real-player"
cp "$recorder" "$install/morlavin.exe"

source "$(dirname "$0")/e2e_records.sh"
click() {  # click WINDOW X Y: a real pointer click at client coordinates
  timeout 5 xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowraise "$1"
  xdotool mousemove --window "$1" "$2" "$3" click 1
}

# The record of solved puzzles goes to this run's own data folder.
export XDG_DATA_HOME="$work/data"

# What the real player shows comes through its test hook, a file it appends to.
state="$work/player-state.txt"
CORVELLA_PLAYER_STATE="$state" "$prefix/bin/corvella" &
launcher_pid=$!
pids+=($launcher_pid)
launcher=$(find_window 20 --name '^Corvella 1.0') || fail "no launcher window"
sleep 0.5
import -window root "$shots/01-launcher.png"
# The packaged 32 x 32 icon reaches the window (it is read without the image plugins).
xprop -id "$launcher" _NET_WM_ICON | grep -q 'Icon (32 x 32)' || fail "the launcher window has no icon"

# The random run: the player gets no arguments and the working file holds one of the puzzles.
click "$launcher" 260 36
record=$(take_record)
staged=""
for puzzle in "$install"/corvella/morlavin_*.lim; do
  cmp -s "$puzzle" "$install/dalvisk.lim" && staged=$puzzle
done
[ -n "$staged" ] || fail "random run: the working file is none of the puzzles"
[ "$record" = "arguments 0
$(cat "$staged")" ] || fail "random run: the player was given arguments or saw another file"
echo "random run staged $(basename "$staged")"

# The run by number, with the selectors as they open: 0001.
click "$launcher" 100 224
record=$(take_record)
cmp -s "$install/corvella/morlavin_0001.lim" "$install/dalvisk.lim" || fail "run by number: not puzzle 0001"
[ "$record" = "arguments 0
$(cat "$install/corvella/morlavin_0001.lim")" ] || fail "run by number: the player saw another file"
import -window root "$shots/02-after-runs.png"

# The real player. What it should show is what it shows when started by hand
# on the same file: that picture is taken first, then compared.
cp "$work/real-player" "$install/morlavin.exe"
mkdir "$work/by-hand"
cp "$work/real-player" "$work/by-hand/morlavin.exe"
player_window() { find_window 20 "$@" --name '^Corvella - rebus'; }  # [--pid PID]
maximized() { eval "$(xdotool getwindowgeometry --shell "$1")"; [ "$WIDTH" -ge 1200 ] && [ "$HEIGHT" -ge 700 ]; }
centre_colour() { $convert "$1" -crop 1x1+300+600 -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}' | head -n 1; }
shows_puzzle() {  # shows_puzzle WINDOW FILE: the window's pixels, taken into FILE, have a puzzle's background
  import -window "$1" "$2" 2>/dev/null && [ "$(centre_colour "$2")" = "#FBF6E9" ]
}
check_player() {  # check_player NAME: the player the launcher started shows the working file
  local name=$1 window reference
  window=$(player_window) || fail "$name: no player window"
  wait_for 10 maximized "$window" || true
  wait_for 10 shows_puzzle "$window" "$work/shown.png" || true
  eval "$(xdotool getwindowgeometry --shell "$window")"
  echo "$name: player window ${WIDTH}x${HEIGHT}; $(xprop -id "$window" _NET_WM_STATE 2>/dev/null || true)"
  [ "$WIDTH" -ge 1200 ] && [ "$HEIGHT" -ge 700 ] || fail "$name: player not maximized: ${WIDTH}x${HEIGHT}"
  import -window root "$shots/$name-screen.png"
  import -window "$window" "$work/shown.png"
  close_player "$window"

  cp "$install/dalvisk.lim" "$work/by-hand/dalvisk.lim"
  "$work/by-hand/morlavin.exe" &
  window=$(player_window --pid $!) || fail "$name: the player started by hand shows no window"
  wait_for 10 shows_puzzle "$window" "$work/by-hand.png" || true
  import -window "$window" "$work/by-hand.png"
  close_player "$window"
  differing=$($convert "$work/shown.png" "$work/by-hand.png" -compose difference -composite \
    -threshold 10% -format '%[fx:mean*w*h]' info:)
  [ "${differing%.*}" -lt 50 ] || fail "$name: the player shows something else ($differing pixels differ)"
  # And that is a puzzle: its cream background shows left of the centre.
  colour=$(centre_colour "$work/shown.png")
  [ "$colour" = "#FBF6E9" ] || fail "$name: the player shows no puzzle (pixel $colour)"
}
click "$launcher" 260 36
check_player 03-random-run
click "$launcher" 100 224
cmp -s "$install/corvella/morlavin_0001.lim" "$install/dalvisk.lim" || fail "run by number: not puzzle 0001"
check_player 04-run-by-number

# Solving the collection's first phrase, its number set on the selectors, by
# keyboard only, as a player at home: Enter, a wrong answer, Enter, then the
# right one with its blanks (the bundled puzzles' descriptions end "= ANSWER").
source "$(dirname "$0")/phrase_puzzle.sh"
phrase=$(first_phrase "$(dirname "$0")/../puzzles/collection.tsv")
[ -n "$phrase" ] || fail "solving: the collection has no phrase"
launcher_click() { click "$launcher" "$@"; }
select_number launcher_click "$phrase"
: >"$state"
click "$launcher" 100 224
window=$(player_window) || fail "solving: no player window"
player_pid=$(xdotool getwindowpid "$window") || fail "solving: the player's window names no process"
cmp -s "$install/corvella/morlavin_$phrase.lim" "$install/dalvisk.lim" || fail "solving: not puzzle $phrase"
wait_for 10 grep -q '^solution-text ' "$state" || fail "solving: the puzzle has no solution: $(paste -sd'|' "$state")"
answer=$(sed -n 's/^solution-text .*= *//p' "$state" | head -n 1)
[[ "$answer" == *" "* ]] || fail "solving: puzzle $phrase's answer \"$answer\" is not a phrase"
timeout 5 xdotool windowactivate --sync "$window" 2>/dev/null || true
wait_for 5 bash -c "[ \"\$(xdotool getactivewindow 2>/dev/null)\" = $window ]" || fail "solving: the player did not get the keyboard"
xdotool key Return
xdotool type --delay 20 "sbagliato"
xdotool key Return
wait_for 5 grep -q '^guess wrong$' "$state" || fail "solving: no wrong guess: $(paste -sd'|' "$state")"
grep -q '^solution shown' "$state" && fail "solving: a wrong answer showed the solution"
sleep 0.3
import -window root "$shots/05-wrong-answer.png"
xdotool key --repeat 9 BackSpace
xdotool type --delay 20 "$(tr '[:upper:]' '[:lower:]' <<<"$answer")"
xdotool key Return
wait_for 5 grep -q '^guess right$' "$state" || fail "solving: \"$answer\" was not right: $(paste -sd'|' "$state")"
wait_for 5 grep -q '^solution shown$' "$state" || fail "solving: the right answer did not show the solution"
sleep 0.3
import -window root "$shots/06-right-answer.png"
xdotool key Escape  # leaves the field
xdotool key h
# The hint comes from the player after the Esc, so it was still open.
wait_for 5 grep -qE '^hint (things|reading|letters) ' "$state" ||
  { process_gone "$player_pid" && fail "solving: Esc in the field closed the player"; fail "solving: H gave no hint"; }
process_gone "$player_pid" && fail "solving: Esc in the field closed the player"
xdotool key Escape
wait_for 5 process_gone "$player_pid" || fail "solving: Esc did not close the player"
echo "solving: puzzle $phrase, a wrong answer, then \"$answer\" right, a hint, Esc, Esc"

click "$launcher" 472 235
wait_for 5 process_gone "$launcher_pid" || fail "ESCI did not close the launcher"
echo "end to end: 1 passed, 0 failed"
