#!/usr/bin/env bash
# End to end, the help in steps and the record of solved puzzles: the real
# player on a real X server with a window manager, at 800 x 600 and at
# 1920 x 1080, driven by keys. A long phrase rebus is helped step by step and
# answered right; opened again it says it was solved; a player killed while it
# writes the record (the record's fault hook) loses nothing recorded before.
# Screenshots of each step are kept in the folder given as the second argument.
# Usage: record_end_to_end.sh BUILD_DIR SCREENSHOT_DIR   (exit 77: tools missing)
set -euo pipefail
build=$(readlink -f "$1")
shots=$2
here=$(dirname "$(readlink -f "$0")")
for tool in Xvfb xdotool import openbox python3; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
mkdir -p "$shots"

work=$(mktemp -d /tmp/corvella-record-e2e-XXXXXX)
source "$here/x_session.sh"
cleanup() {
  x_session_stop
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; import -window root "$shots/record-failure.png" 2>/dev/null || true; exit 1; }
install=$work  # for e2e_records.sh
source "$here/e2e_records.sh"

# The collection's longest phrase rebus, and another to be cut short.
collection="$here/../puzzles/collection.tsv"
longest=$(awk -F'\t' '/^[0-9][0-9][0-9][0-9]\t/ && $3 ~ / / { print length($2 $3) "\t" $2 " = " $3 }' "$collection" |
          sort -n -r | head -n 1 | cut -f2)
other=$(awk -F'\t' '/^[0-9][0-9][0-9][0-9]\t/ && $3 ~ / / { print $2 " = " $3; exit }' "$collection")
[ -n "$longest" ] && [ -n "$other" ] && [ "$longest" != "$other" ] || fail "the collection has too few phrases"
reading=${longest% = *}
answer=${longest##* = }
python3 "$here/phrase_png.py" "$work/long.png" "$longest"
python3 "$here/phrase_png.py" "$work/other.png" "$other"
today=$(date +%F)

state="$work/state.txt"
player_pid=
open_player() {  # open_player PUZZLE [ENV...]: the player on that puzzle, its window and process
  local puzzle=$1
  shift
  cp "$work/$puzzle.png" "$folder/dalvisk.lim"
  : >"$state"
  env CORVELLA_PLAYER_STATE="$state" "$@" "$folder/morlavin.exe" &
  player_pid=$!
  window=$(find_window 20 --pid "$player_pid" --name '^Corvella - rebus') || fail "no player window"
  wait_for 20 grep -q '^picture ' "$state" || fail "no picture: $(paste -sd'|' "$state")"
  timeout 5 xdotool windowactivate --sync "$window" 2>/dev/null || true
  wait_for 5 bash -c "[ \"\$(xdotool getactivewindow 2>/dev/null)\" = $window ]" || fail "the player did not get the keyboard"
}
close_player() {
  xdotool key Escape
  wait_for 10 process_gone "$player_pid" || fail "Esc did not close the player"
}
shot() { sleep 0.3; import -window root "$shots/record-$size-$1.png"; }  # the window settles its controls

for size in 800x600 1920x1080; do
  X_SESSION_SCREEN=$size x_session_start "$work" --wm || fail "Xvfb or openbox did not start"
  export XDG_DATA_HOME="$work/data-$size"
  folder="$work/player-$size"
  mkdir -p "$folder"
  cp "$build/bundle/morlavin.exe" "$folder/"

  # The help, step by step: the things drawn, the first reading, a letter.
  open_player long
  grep -q '^solved-before' "$state" && fail "$size: a puzzle never solved was said to be solved"
  things=$(awk '{ for (i = 1; i <= NF; i++) { w = $i; sub(/,$/, "", w); if (w ~ /^[a-z]/) { printf "%s%s", sep, w; sep = ", " } } }' <<<"$reading")
  xdotool key h
  wait_for 5 grep -qxF "hint things $things" "$state" || fail "$size: no things drawn: $(paste -sd'|' "$state")"
  shot 1-things
  xdotool key h
  wait_for 5 grep -qxF "hint reading $reading" "$state" || fail "$size: no first reading: $(paste -sd'|' "$state")"
  shot 2-reading
  xdotool key h
  wait_for 5 grep -qx 'hint letters 1' "$state" || fail "$size: no letter: $(paste -sd'|' "$state")"
  shot 3-letter
  # A right answer is recorded, with the steps used.
  xdotool key Return
  xdotool type --delay 20 "$(tr '[:upper:]' '[:lower:]' <<<"$answer")"
  xdotool key Return
  wait_for 5 grep -qx 'guess right' "$state" || fail "$size: \"$answer\" was not right: $(paste -sd'|' "$state")"
  shot 4-right
  xdotool key Escape
  close_player
  grep -q " $today 0003 0\$" "$XDG_DATA_HOME/corvella/solved.log" || fail "$size: the solve is not in the record"

  # Opened again, it says so.
  open_player long
  wait_for 5 grep -qx "solved-before $today" "$state" || fail "$size: not said to be solved: $(paste -sd'|' "$state")"
  shot 5-solved-before
  close_player

  # A player killed half way through writing the record: it ends by itself
  # once it has written half a line.
  kept=$(cat "$XDG_DATA_HOME/corvella/solved.log")
  open_player other CORVELLA_PLAYER_TEST_RECORD=interrupt
  xdotool key Return
  xdotool type --delay 20 "$(tr '[:upper:]' '[:lower:]' <<<"${other##* = }")"
  xdotool key Return
  wait_for 10 process_gone "$player_pid" || fail "$size: the fault hook did not end the player"
  [ "$(head -c ${#kept} "$XDG_DATA_HOME/corvella/solved.log")" = "$kept" ] || fail "$size: the cut write changed what was recorded"
  # Nothing recorded is lost, and the puzzle being written is not recorded.
  open_player long
  wait_for 5 grep -qx "solved-before $today" "$state" || fail "$size: the cut write lost a solve: $(paste -sd'|' "$state")"
  grep -q '^record set-aside' "$state" && fail "$size: a cut write set the record aside"
  close_player
  open_player other
  grep -q '^solved-before' "$state" && fail "$size: a cut write recorded a solve"
  # And the next solve is kept after it.
  xdotool key Return
  xdotool type --delay 20 "$(tr '[:upper:]' '[:lower:]' <<<"${other##* = }")"
  xdotool key Return
  wait_for 5 grep -qx 'guess right' "$state" || fail "$size: the other answer was not right"
  xdotool key Escape
  close_player
  open_player other
  wait_for 5 grep -qx "solved-before $today" "$state" || fail "$size: the solve after a cut write was lost"
  close_player
  [ "$(grep -c " $today " "$XDG_DATA_HOME/corvella/solved.log")" -eq 2 ] || fail "$size: the record does not hold the two solves"
  x_session_stop
  echo "$size: the help's steps, a right answer, solved before, a cut write read past"
done
echo "record end to end: 1 passed, 0 failed"
