#!/usr/bin/env bash
# The Windows installer end to end under Wine, on an X server of its own with
# a window manager: a silent install into a temporary profile (the prefix's
# per-user folders pointed into this test's folder), the Start-menu shortcut
# and the "Apps & features" entry, a random run from the installed launcher
# started through its shortcut, shown by the installed player maximized
# (screenshots before and after S), then a silent uninstall that must leave
# only the puzzle the user added.
#   installer.sh SETUP_EXE USER_PUZZLE WORK_DIR WINE_PREFIX SCREENSHOT_DIR
set -uo pipefail
setup=$(readlink -f "$1") user_puzzle=$(readlink -f "$2") work=$(readlink -m "$3")
prefix=$(readlink -m "$4") shots=$(readlink -m "$5")
here=$(dirname "$(readlink -f "$0")")
for tool in Xvfb openbox xprop xdotool import /usr/lib/wine/wine64; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
source "$here/../wine_x_session.sh"
shot() { import -window root "$shots/$1" 2>/dev/null || true; }
fail() { echo "FAIL: $*"; shot windows-installer-failure.png; exit 1; }
source "$here/../e2e_records.sh"  # wait_for, process_gone, find_window, no_window
focus_on() {  # focus_on WINDOW WHAT: activates the window and waits until it has the X focus
  timeout 5 xdotool windowactivate --sync "$1" 2>/dev/null || true
  wait_for 10 bash -c '[ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]' _ "$1" ||
    fail "$2 did not get the focus (focus on $(xdotool getwindowfocus getwindowname 2>&1))"
}

rm -rf "$work"
mkdir -p "$work" "$shots"
rm -f "$shots"/windows-installer-*.png

folders='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders'
cached='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders'
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Corvella'
cleanup() {
  # The prefix is shared with the other window tests: give it its own folders back.
  if [ -f "$work/folders.reg" ]; then
    wine reg delete "$uninstall_key" /f >/dev/null 2>&1
    wine reg import "$(winpath "$work/folders.reg")" >/dev/null 2>&1
    wine reg import "$(winpath "$work/cached.reg")" >/dev/null 2>&1
  fi
  wine_x_session_stop
}
trap cleanup EXIT
wine_x_session_start "$work" "$prefix" || fail "no X server or Wine session"

# A temporary profile: local application data and the Start menu in this folder.
profile=$work/profile
local_appdata=$profile/AppData/Local
programs=$profile/Start/Programs
mkdir -p "$local_appdata" "$programs"
wine reg export "$folders" "$(winpath "$work/folders.reg")" /y >/dev/null 2>&1 &&
  wine reg export "$cached" "$(winpath "$work/cached.reg")" /y >/dev/null 2>&1 || fail "cannot save the profile's folders"
# A reg command can fail while the session's other programs still start up
# under load; each is asked again a few times before the test gives up.
reg_add() {  # reg_add KEY NAME VALUE
  local attempt
  for attempt in 1 2 3 4 5; do
    wine reg add "$1" /v "$2" /t REG_SZ /d "$3" /f >/dev/null 2>&1 && return 0
    sleep 1
  done
  return 1
}
for key in "$folders" "$cached"; do
  reg_add "$key" "Local AppData" "$(winpath "$local_appdata")" && reg_add "$key" Programs "$(winpath "$programs")" ||
    fail "cannot point the profile's folders into $profile"
done

# Silent install.
timeout 120 /usr/lib/wine/wine64 "$setup" /S || fail "the silent install failed ($?)"
install=$local_appdata/Programs/Corvella
for file in corvella.exe morlavin.exe uninstall.exe corvella/morlavin_0001.lim corvella/CREDITS.md \
            corvella/LICENSE-CC-BY-SA-4.0.txt; do
  [ -f "$install/$file" ] || fail "not installed: $file"
done
installed_puzzles=$(find "$install/corvella" -type f -name 'morlavin_*.lim' | wc -l)
[ "$installed_puzzles" -ge 1 ] || fail "no puzzle installed"
[ -f "$programs/Corvella.lnk" ] || fail "no Start-menu shortcut in $programs"
entry=$(wine reg query "$uninstall_key" 2>/dev/null | tr -d '\r')
for value in DisplayName DisplayIcon DisplayVersion Publisher UninstallString EstimatedSize; do
  grep -q "^ *$value " <<<"$entry" || fail "the uninstall entry has no $value: $entry"
done
grep -q "UninstallString.*$(winpath "$install" | sed 's/\\/\\\\/g')\\\\uninstall.exe" <<<"$entry" ||
  fail "the uninstall entry names another uninstaller: $entry"
echo "installed: $installed_puzzles puzzles, shortcut, uninstall entry"

# The user adds a puzzle of their own.
cp "$user_puzzle" "$install/corvella/morlavin_0900.lim"

# The launcher through its shortcut, the random-run button pressed as a user would.
state=$work/player-state.txt
CORVELLA_PLAYER_STATE=$(winpath "$state") wine start "$(winpath "$programs/Corvella.lnk")" ||
  fail "the shortcut did not start"
launcher=$(find_window 60 --name '^Corvella 1\.0') || fail "no launcher window"
launcher_pid=$(xdotool getwindowpid "$launcher") || fail "the launcher's window names no process"
sleep 0.5
shot windows-installer-launcher.png
xdotool windowraise "$launcher"
xdotool mousemove --window "$launcher" 260 36 click 1
wait_for 60 test -s "$state" || fail "the player reported nothing"
wait_for 10 grep -q maximized "$state" || fail "the player is not maximized: $(paste -sd' ' "$state")"
grep -q '^picture ' "$state" || fail "the player shows no picture: $(paste -sd' ' "$state")"
staged=""
for puzzle in "$install"/corvella/morlavin_*.lim; do
  cmp -s "$puzzle" "$install/dalvisk.lim" && staged=$(basename "$puzzle")
done
[ -n "$staged" ] || fail "the working file is none of the puzzles"
player=$(find_window 10 --name '^Corvella - rebus$') || fail "no player window"
player_pid=$(xdotool getwindowpid "$player") || fail "the player's window names no process"
sleep 1
shot windows-installer-player.png
echo "random run: $staged shown as $(paste -sd' ' "$state")"

# Solving by keyboard only: Enter, a wrong answer, Enter, then the right one
# (a bundled puzzle's description ends "= SOLUTION"); Esc leaves the field.
grep -q '^picture .* solution$' "$state" || fail "the puzzle has no solution: $(paste -sd'|' "$state")"
answer=$(sed -n 's/^solution-text .*= *//p' "$state" | head -n 1)
# Keys go to the player only once it has the focus: before, xdotool sends
# them as synthetic events, which the player does not act on.
focus_on "$player" "the player"
xdotool key --window "$player" Return
sleep 0.3
xdotool type --window "$player" --delay 30 "sbagliato"
xdotool key --window "$player" Return
wait_for 10 grep -q '^guess wrong$' "$state" || fail "no wrong guess: $(paste -sd'|' "$state")"
grep -q '^solution shown' "$state" && fail "a wrong answer showed the solution"
sleep 0.5
shot windows-installer-wrong-answer.png
xdotool key --window "$player" --repeat 9 BackSpace
xdotool type --window "$player" --delay 30 "$(tr '[:upper:]' '[:lower:]' <<<"$answer")"
xdotool key --window "$player" Return
wait_for 10 grep -q '^guess right$' "$state" || fail "\"$answer\" was not right: $(paste -sd'|' "$state")"
wait_for 10 grep -q '^solution shown$' "$state" || fail "the right answer did not show the solution"
sleep 0.5
shot windows-installer-solution.png
xdotool key --window "$player" Escape  # leaves the field
xdotool key --window "$player" h
# The hint comes from the player after the Esc, so it was still open.
wait_for 10 grep -qE '^hint (things|reading|letters) ' "$state" ||
  { process_gone "$player_pid" && fail "Esc in the field closed the player"; fail "H gave no hint"; }
process_gone "$player_pid" && fail "Esc in the field closed the player"
echo "solving: a wrong answer, then \"$answer\" right, a hint"
xdotool key --window "$player" Escape
# Closed is the player's process gone, and with it its window, so that the
# next player's window is not taken for this one's.
wait_for 10 process_gone "$player_pid" || fail "Esc did not close the player"
wait_for 10 no_window --name '^Corvella - rebus$' || fail "Esc did not close the player"

# The collection's first phrase, its number typed into the selectors, is
# answered wrong, then, over Ctrl+A, with its blanks and found right; Alt+F4
# closes the player.
source "$here/../phrase_puzzle.sh"
phrase=$(first_phrase "$here/../../puzzles/collection.tsv")
[ -n "$phrase" ] || fail "the collection has no phrase"
launcher_click() { xdotool mousemove --window "$launcher" "$1" "$2" click 1; }
focus_on "$launcher" "the launcher"
select_number launcher_click "$phrase"
: >"$state"
launcher_click 100 224  # ESEGUI IL REBUS N.
wait_for 60 grep -q '^picture .* solution$' "$state" || fail "puzzle $phrase has no solution: $(paste -sd'|' "$state")"
cmp -s "$install/corvella/morlavin_$phrase.lim" "$install/dalvisk.lim" || fail "run by number: not puzzle $phrase"
player=$(find_window 10 --name '^Corvella - rebus$') || fail "no player window for puzzle $phrase"
player_pid=$(xdotool getwindowpid "$player") || fail "the player's window names no process"
phrase_answer=$(sed -n 's/^solution-text .*= *//p' "$state" | head -n 1)
[[ "$phrase_answer" == *" "* ]] || fail "puzzle $phrase's answer \"$phrase_answer\" is not a phrase"
focus_on "$player" "the player of puzzle $phrase"
xdotool key --window "$player" Return
sleep 0.3
# A wrong answer first, then Ctrl+A and the right one typed over it.
xdotool type --window "$player" --delay 30 "moka"
xdotool key --window "$player" Return
wait_for 10 grep -q '^guess wrong$' "$state" || fail "no wrong guess on puzzle $phrase: $(paste -sd'|' "$state")"
xdotool key --window "$player" ctrl+a
xdotool type --window "$player" --delay 30 "$(tr '[:upper:]' '[:lower:]' <<<"$phrase_answer")"
xdotool key --window "$player" Return
wait_for 10 grep -q '^guess right$' "$state" ||
  fail "\"$phrase_answer\" typed over Ctrl+A was not right: $(paste -sd'|' "$state")"
sleep 0.5
shot windows-installer-phrase.png
xdotool key --window "$player" alt+F4
wait_for 10 process_gone "$player_pid" || fail "Alt+F4 did not close the player"
echo "phrase: puzzle $phrase answered \"$phrase_answer\" and found right"

xdotool windowraise "$launcher"
xdotool mousemove --window "$launcher" 472 235 click 1  # ESCI
wait_for 10 process_gone "$launcher_pid" || fail "the launcher did not close"

# Silent uninstall: it returns at once and removes the files afterwards.
timeout 60 /usr/lib/wine/wine64 "$install/uninstall.exe" /S || fail "the silent uninstall failed ($?)"
wait_for 60 test ! -e "$install/uninstall.exe" || fail "the uninstaller left itself behind"
wait_for 10 test ! -e "$programs/Corvella.lnk" || fail "the shortcut is still there"
left=$(cd "$install" && find . -mindepth 1 | sort | paste -sd' ')
[ "$left" = "./corvella ./corvella/morlavin_0900.lim" ] || fail "after uninstalling, left: $left"
cmp -s "$user_puzzle" "$install/corvella/morlavin_0900.lim" || fail "the user's puzzle was changed"
wine reg query "$uninstall_key" >/dev/null 2>&1 && fail "the uninstall entry is still there"
echo "windows installer: all checks passed; screenshots in $shots"
