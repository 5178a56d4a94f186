#!/usr/bin/env bash
# End to end on Windows, the help in steps and the record of solved puzzles:
# the real Windows player under Wine on an X server with a window manager, at
# 800 x 600 and at 1920 x 1080 (a prefix each, booted at that size), driven
# by keys. A long phrase rebus is helped step by step and answered right;
# opened again it says it was solved; a player ended half way through writing
# the record (the record's fault hook) loses nothing recorded before.
# Screenshots of each step are kept.
# Usage: record_end_to_end.sh PLAYER_EXE PREFIX_STEM SCREENSHOT_DIR   (exit 77: tools missing)
set -uo pipefail
player_exe=$(readlink -f "$1") prefix_stem=$(readlink -m "$2") shots=$(readlink -m "$3")
here=$(dirname "$(readlink -f "$0")")
for tool in Xvfb openbox xprop xdotool import python3 /usr/lib/wine/wine64; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
source "$here/../wine_x_session.sh"
mkdir -p "$shots"
work=$(mktemp -d /tmp/corvella-wine-record-XXXXXX)
cleanup() {
  wine_x_session_stop
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; import -window root "$shots/windows-record-failure.png" 2>/dev/null || true; exit 1; }
install=$work  # for e2e_records.sh
source "$here/../e2e_records.sh"  # wait_for, process_gone, find_window

collection="$here/../../puzzles/collection.tsv"
longest=$(awk -F'\t' '/^[0-9][0-9][0-9][0-9]\t/ && $3 ~ / / { print length($2 $3) "\t" $2 " = " $3 }' "$collection" |
          sort -n -r | head -n 1 | cut -f2)
other=$(awk -F'\t' '/^[0-9][0-9][0-9][0-9]\t/ && $3 ~ / / { print $2 " = " $3; exit }' "$collection")
[ -n "$longest" ] && [ -n "$other" ] && [ "$longest" != "$other" ] || fail "the collection has too few phrases"
reading=${longest% = *}
answer=${longest##* = }
python3 "$here/../phrase_png.py" "$work/long.png" "$longest"
python3 "$here/../phrase_png.py" "$work/other.png" "$other"
today=$(date +%F)
things=$(awk '{ for (i = 1; i <= NF; i++) { w = $i; sub(/,$/, "", w); if (w ~ /^[a-z]/) { printf "%s%s", sep, w; sep = ", " } } }' <<<"$reading")

state="$work/state.txt"
open_player() {  # open_player PUZZLE [ENV...]: the player on that puzzle, with the keyboard
  local puzzle=$1
  shift
  cp "$work/$puzzle.png" "$folder/dalvisk.lim"
  : >"$state"
  env CORVELLA_PLAYER_STATE="$(winpath "$state")" "$@" /usr/lib/wine/wine64 "$(winpath "$folder/morlavin.exe")" &
  window=$(find_window 60 --name '^Corvella - rebus$') || fail "no player window"
  player_pid=$(xdotool getwindowpid "$window") || fail "the player's window names no process"
  wait_for 30 grep -q '^picture ' "$state" || fail "no picture: $(paste -sd'|' "$state")"
  # Keys reach the player once it has the X focus, not before.
  timeout 5 xdotool windowactivate --sync "$window" 2>/dev/null || true
  wait_for 10 bash -c '[ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]' _ "$window" ||
    fail "the player did not get the focus"
}
# Sent to the window with the focus: keys sent to a named window reach the
# next player Wine starts as well.
key() { xdotool key "$@"; }
type_answer() { xdotool type --delay 30 "$(tr '[:upper:]' '[:lower:]' <<<"$1")"; }
close_player() {
  key Escape
  wait_for 10 process_gone "$player_pid" || fail "Esc did not close the player"
  wait_for 10 no_window --name '^Corvella - rebus$' || fail "Esc did not close the player"
}
shot() { sleep 0.5; import -window root "$shots/windows-record-$size-$1.png"; }  # Wine paints its controls late

for size in 800x600 1920x1080; do
  X_SESSION_SCREEN=$size x_session_start "$work" --wm || fail "no X server"
  export WINEPREFIX=$prefix_stem-$size WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d"
  "$here/../../cmake/wine-session.sh" start "$WINEPREFIX" >/dev/null || fail "no Wine session"
  # The record lives in the profile's local application data: begun afresh.
  data=$(/usr/lib/wine/wine64 cmd /c 'echo %LOCALAPPDATA%' 2>/dev/null | tr -d '\r')
  record=$(/usr/lib/wine/wine64 winepath -u "$data" 2>/dev/null | tr -d '\r')
  [ -n "$data" ] && [ -n "$record" ] || fail "$size: no local application data folder"
  record=${record%/}/Corvella
  rm -rf "$record"
  folder="$work/player-$size"
  mkdir -p "$folder"
  cp "$player_exe" "$folder/morlavin.exe"

  # The help, step by step: the things drawn, the first reading, a letter.
  open_player long
  grep -q '^solved-before' "$state" && fail "$size: a puzzle never solved was said to be solved"
  key h
  wait_for 10 grep -qxF "hint things $things" "$state" || fail "$size: no things drawn: $(paste -sd'|' "$state")"
  shot 1-things
  key h
  wait_for 10 grep -qxF "hint reading $reading" "$state" || fail "$size: no first reading: $(paste -sd'|' "$state")"
  shot 2-reading
  key h
  wait_for 10 grep -qx 'hint letters 1' "$state" || fail "$size: no letter: $(paste -sd'|' "$state")"
  shot 3-letter
  # A right answer is recorded, with the steps used.
  key Return
  type_answer "$answer"
  key Return
  wait_for 10 grep -qx 'guess right' "$state" || fail "$size: \"$answer\" was not right: $(paste -sd'|' "$state")"
  shot 4-right
  key Escape  # leaves the answer field
  close_player
  grep -q " $today 0003 0.\?\$" "$record/solved.log" || fail "$size: the solve is not in the record"

  # Opened again, it says so.
  open_player long
  wait_for 10 grep -qx "solved-before $today" "$state" || fail "$size: not said to be solved: $(paste -sd'|' "$state")"
  shot 5-solved-before
  close_player

  # A player ended half way through writing the record.
  kept=$(cat "$record/solved.log")
  open_player other CORVELLA_PLAYER_TEST_RECORD=interrupt
  key Return
  type_answer "${other##* = }"
  key Return
  wait_for 20 process_gone "$player_pid" || fail "$size: the fault hook did not end the player"
  wait_for 10 no_window --name '^Corvella - rebus$' || fail "$size: the ended player left its window"
  [ "$(head -c ${#kept} "$record/solved.log")" = "$kept" ] || fail "$size: the cut write changed what was recorded"
  open_player long
  wait_for 10 grep -qx "solved-before $today" "$state" || fail "$size: the cut write lost a solve: $(paste -sd'|' "$state")"
  grep -q '^record set-aside' "$state" && fail "$size: a cut write set the record aside"
  close_player
  open_player other
  grep -q '^solved-before' "$state" && fail "$size: a cut write recorded a solve"
  key Return
  type_answer "${other##* = }"
  key Return
  wait_for 10 grep -qx 'guess right' "$state" || fail "$size: the other answer was not right"
  key Escape  # leaves the answer field
  close_player
  open_player other
  wait_for 10 grep -qx "solved-before $today" "$state" || fail "$size: the solve after a cut write was lost"
  close_player
  [ "$(grep -c " $today " "$record/solved.log")" -eq 2 ] || fail "$size: the record does not hold the two solves"
  wine_x_session_stop
  echo "$size: the help's steps, a right answer, solved before, a cut write read past"
done
echo "windows record end to end: 1 passed, 0 failed"
