#!/usr/bin/env bash
# The downloadable Linux archive, used as a player would on a machine without
# Qt: in a mount namespace where Qt's plugin folder is empty and every one of
# the system's Qt libraries is an empty file, it is unpacked into a folder with
# a blank and an accented letter, the launcher is started there under Xvfb with openbox and compared with the
# system-Qt build's window, a random run shows a puzzle in the player, then
# install.sh installs it, `corvella` is started from ~/.local/bin with the
# system's Liberation fonts hidden too, and the uninstaller removes all but a
# puzzle the user added. Screenshots are kept in the second argument's folder.
# Usage: linux_archive.sh BUILD_DIR SCREENSHOT_DIR   (exit 77: tools missing)
set -euo pipefail
here=$(dirname "$(readlink -f "$0")")
convert=/usr/bin/convert

if [ "${1:-}" != --hidden ]; then
  build=$(readlink -f "$1")
  shots=$(mkdir -p "$2" && readlink -f "$2")
  for tool in Xvfb xdotool import openbox unshare fc-match; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
  done
  archive=$(ls "$build"/Corvella-*-Linux-*.tar.gz 2>/dev/null | head -n 1) ||
    { echo "FAIL: no archive in $build: cmake --build $build --target package"; exit 1; }
  for program in corvella.exe morlavin.exe; do
    [ "$archive" -nt "$build/bundle/$program" ] ||
      { echo "FAIL: $archive is older than $program: cmake --build $build --target package"; exit 1; }
  done
  work=$(mktemp -d /tmp/corvella-archive-XXXXXX)
  export CORVELLA_WORK=$work CORVELLA_ARCHIVE=$archive CORVELLA_SHOTS=$shots CORVELLA_BUILD=$build
else
  work=$CORVELLA_WORK archive=$CORVELLA_ARCHIVE shots=$CORVELLA_SHOTS build=$CORVELLA_BUILD
fi

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  pkill -f "$work/" 2>/dev/null || true
}
fail() { echo "FAIL: $*"; import -window root "$shots/archive-failure.png" 2>/dev/null || true; exit 1; }
install="$work/none"  # e2e_records.sh wants it; no stand-in player here
source "$here/e2e_records.sh"
click() {  # click WINDOW X Y: a real pointer click at client coordinates
  timeout 5 xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowraise "$1"
  xdotool mousemove --window "$1" "$2" "$3" click 1
}
launcher_window() { find_window 20 --name '^Corvella 1.0'; }
player_window() { find_window 20 --name '^Corvella - rebus'; }
shoot() {  # shoot WINDOW FILE: the window's own pixels, once it has drawn
  sleep 1
  import -window "$1" "$2"
}
same_picture() {  # same_picture A B: at most 50 pixels differ visibly
  local differing
  differing=$($convert "$1" "$2" -compose difference -composite -threshold 10% -format '%[fx:mean*w*h]' info:)
  [ "${differing%.*}" -lt 50 ]
}
close_launcher() {
  local pid
  pid=$(xdotool getwindowpid "$1") || fail "the launcher's window names no process"
  click "$1" 472 235  # ESCI
  wait_for 5 process_gone "$pid" || fail "ESCI did not close the launcher"
  wait_for 5 no_window --name '^Corvella 1.0' || fail "ESCI did not close the launcher"
}
qt_from() {  # qt_from PID FOLDER: every Qt library and plugin the process maps lies in FOLDER
  local foreign
  foreign=$(awk '$6 ~ /(libQt6|\/plugins\/|libicu)/ {print $6}' "/proc/$1/maps" | sort -u | grep -v "^$2/" || true)
  [ -z "$foreign" ] || fail "process $1 maps Qt from outside $2: $foreign"
  grep -q "$2/lib/libQt6Gui.so.6" "/proc/$1/maps" || fail "process $1 maps no Qt from $2"
}

if [ "${1:-}" != --hidden ]; then
  trap 'cleanup; rm -rf "$work"' EXIT
  source "$here/x_session.sh"
  x_session_start "$work" --wm || fail "Xvfb or openbox did not start"
  pids+=("${X_SESSION_PIDS[@]}")

  # What the system-Qt build shows over the same puzzles is what the archive must show.
  mkdir "$work/reference"
  cp -r "$build/bundle/corvella.exe" "$build/bundle/morlavin.exe" "$build/bundle/corvella" "$work/reference/"
  "$work/reference/corvella.exe" &
  pids+=($!)
  window=$(launcher_window) || fail "the system-Qt launcher shows no window"
  shoot "$window" "$work/reference-launcher.png"
  close_launcher "$window"

  if [ "$(id -u)" -eq 0 ]; then namespace=(unshare -m); else namespace=(unshare -r -m); fi
  "${namespace[@]}" true 2>/dev/null || { echo "skipped: no mount namespace here"; exit 77; }
  "${namespace[@]}" -- "$0" --hidden

  # The picture the archive's player showed is the system-Qt player's for the same file.
  cp "$(cat "$work/staged")" "$work/reference/dalvisk.lim"
  "$work/reference/morlavin.exe" &
  pids+=($!)
  window=$(player_window) || fail "the system-Qt player shows no window"
  shoot "$window" "$work/reference-player.png"
  close_player "$window"
  same_picture "$work/archive-player.png" "$work/reference-player.png" ||
    fail "the archive's player shows another picture than the system-Qt player"
  echo "linux archive: 1 passed, 0 failed"
  exit 0
fi

# --- In a mount namespace of its own: the system's Qt is out of reach. ---
trap cleanup EXIT
: >"$work/empty"
mount -t tmpfs hidden /usr/lib/x86_64-linux-gnu/qt6
unpacked="$work/Giochi già scaricati"
mkdir "$unpacked"
tar -xzf "$archive" -C "$unpacked"
folder=$(echo "$unpacked"/Corvella-*)
for credit in CREDITS.md LICENSE-CC-BY-SA-4.0.txt; do
  [ -f "$folder/corvella/$credit" ] || fail "the puzzles' $credit is not in the archive"
done
hidden=0
for copy in /usr/lib/x86_64-linux-gnu/libQt6*; do
  [ -f "$copy" ] && [ ! -L "$copy" ] || continue
  mount --bind "$work/empty" "$copy"
  hidden=$((hidden + 1))
done
[ "$hidden" -ge 9 ] || fail "only $hidden of the system's Qt libraries hidden"
echo "hidden: Qt's plugin folder and its $hidden libraries"

# Every program, library and plugin finds all it needs, and whatever the
# folder brings (ICU, the xcb utilities, ...) it takes from there.
while IFS= read -r elf; do
  deps=$(ldd "$elf" 2>&1) || fail "ldd $elf: $deps"
  if grep -q 'not found' <<<"$deps"; then fail "$elf lacks: $(grep 'not found' <<<"$deps")"; fi
  while IFS=$'\t' read -r name path; do
    [ -e "$folder/lib/$name" ] || continue
    [ "$(readlink -f "$path")" = "$folder/lib/$name" ] || fail "$elf takes $name from $path"
  done < <(sed -n 's/^\s*\(\S*\) => \(.*\) (0x[0-9a-f]*)$/\1\t\2/p' <<<"$deps")
done < <(find "$folder" -name '*.so*' -o -name '*.exe')

# Unpacked, the launcher as the system-Qt build shows it: the same count, in the same fonts.
QT_DEBUG_PLUGINS=1 "$folder/corvella.exe" 2>"$work/plugins.log" &
pids+=($!)
launcher_pid=$!
launcher=$(launcher_window) || fail "the unpacked launcher shows no window ($(tail -n 5 "$work/plugins.log"))"
shoot "$launcher" "$shots/archive-01-launcher.png"
same_picture "$shots/archive-01-launcher.png" "$work/reference-launcher.png" ||
  fail "the unpacked launcher differs from the system-Qt one"
qt_from "$launcher_pid" "$folder"
grep -q "$folder/plugins/platforms" "$work/plugins.log" || fail "Qt looked for no plugin in the folder"
if grep -q '/usr/lib/x86_64-linux-gnu/qt6' "$work/plugins.log"; then fail "Qt looked for plugins in the system's folder"; fi

# The random run: the player shows the staged puzzle, its Qt the folder's too.
click "$launcher" 260 36
player=$(player_window) || fail "random run: no player window"
player_pid=$(xdotool getwindowpid "$player")
shoot "$player" "$work/archive-player.png"
import -window root "$shots/archive-02-player.png"
qt_from "$player_pid" "$folder"
staged=""
for puzzle in "$folder"/corvella/morlavin_*.lim; do
  cmp -s "$puzzle" "$folder/dalvisk.lim" && staged=$puzzle
done
[ -n "$staged" ] || fail "random run: the working file is none of the puzzles"
cp "$staged" "$work/staged-puzzle.lim" && echo "$work/staged-puzzle.lim" >"$work/staged"
colour=$($convert "$work/archive-player.png" -crop 1x1+300+600 -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}' | head -n 1)
[ "$colour" = "#FBF6E9" ] || fail "random run: the player shows no puzzle (pixel $colour)"
echo "unpacked: random run showed $(basename "$staged")"
close_player "$player"
close_launcher "$launcher"

# The per-user install, for a user whose system has no Liberation fonts.
export HOME="$work/home"
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME
mkdir -p "$HOME"
"$folder/install.sh" >"$work/install.log" || fail "install.sh: $(cat "$work/install.log")"
for fonts in /usr/share/fonts/truetype/liberation /usr/share/fonts/truetype/liberation2; do
  [ -d "$fonts" ] && mount -t tmpfs hidden "$fonts"
done
installed="$HOME/.local/lib/corvella"
for face in "Liberation Sans Narrow" "Liberation Sans Narrow:bold" "Liberation Sans"; do
  file=$(fc-match -f '%{file}' "$face")
  [[ "$file" == "$installed/fonts/"* ]] || fail "fontconfig draws $face from $file"
done
entry="$HOME/.local/share/applications/org.corvella.Corvella.desktop"
grep -qxF "Exec=\"$installed/corvella.exe\"" "$entry" || fail "desktop entry: $(grep Exec "$entry")"
if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$entry" || fail "desktop entry invalid"; fi
for file in share/icons/hicolor/scalable/apps/org.corvella.Corvella.svg \
            share/icons/hicolor/32x32/apps/org.corvella.Corvella.png share/metainfo/org.corvella.Corvella.metainfo.xml; do
  [ -f "$HOME/.local/$file" ] || fail "not installed: $file"
done

"$HOME/.local/bin/corvella" &
pids+=($!)
launcher=$(launcher_window) || fail "the installed launcher shows no window"
launcher_pid=$(xdotool getwindowpid "$launcher")
shoot "$launcher" "$shots/archive-03-installed.png"
qt_from "$launcher_pid" "$installed"
same_picture "$shots/archive-03-installed.png" "$work/reference-launcher.png" ||
  fail "the installed launcher differs from the system-Qt one (its fonts?)"
click "$launcher" 260 36
player=$(player_window) || fail "installed: no player window"
shoot "$player" "$work/installed-player.png"
colour=$($convert "$work/installed-player.png" -crop 1x1+300+600 -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}' | head -n 1)
[ "$colour" = "#FBF6E9" ] || fail "installed: the player shows no puzzle (pixel $colour)"
close_player "$player"
close_launcher "$launcher"

# A puzzle of the user's own stays through the uninstall; nothing else does.
cp "$installed/corvella/morlavin_0001.lim" "$installed/corvella/morlavin_9000.lim"
"$installed/uninstall.sh" >"$work/uninstall.log" || fail "uninstall.sh: $(cat "$work/uninstall.log")"
left=$(cd "$HOME" && find . -path ./.cache -prune -o \( -type f -o -type l \) -print)
[ "$left" = "./.local/lib/corvella/corvella/morlavin_9000.lim" ] || fail "left after uninstalling: $left"
[ -z "$(fc-match -f '%{file}' 'Liberation Sans Narrow' | grep "$installed")" ] || fail "fontconfig still has the fonts"
echo "installed, started from ~/.local/bin and uninstalled; the user's puzzle kept"
