#!/usr/bin/env bash
# The Linux archive against the system-Qt build: the launcher's start to its
# window mapped, the player's start to the bundled SVG puzzle on screen, and
# their peak memory, over ROUNDS rounds (default 13) of both in a shuffled
# order; a figure is the median over the rounds, a ratio the median of the
# rounds' own ratios (archive / system Qt). Also the archive's size.
# Usage: bench/archive.sh [BUILD_DIR] (default build), after
# `cmake --build BUILD_DIR --target package`. Writes only to a temporary folder.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(readlink -f "${1:-$here/../build}")
rounds=${ROUNDS:-13}
timer="$build/bench/window_timer"
archive=$(ls "$build"/Corvella-*-Linux-*.tar.gz | head -n 1)
[ -x "$timer" ] || { echo "no $timer (needs libx11-dev and libxtst-dev)" >&2; exit 1; }
source "$here/setup.sh"
bench_setup archive
x_session_start "$work" || { echo "Xvfb did not start" >&2; exit 1; }
private_bus_start "$work"

cp -r "$build/bundle" "$work/system"
mkdir "$work/unpacked"
tar -xzf "$archive" -C "$work/unpacked"
bundled=$(echo "$work"/unpacked/Corvella-*)
source "$here/measured_puzzle.sh"
measured=$(measured_puzzle "$here/../puzzles/collection.tsv")
for folder in "$work/system" "$bundled"; do
  cp "$folder/corvella/morlavin_$measured.lim" "$folder/dalvisk.lim"
done
cream=FBF6E9  # the colour at the centre of that puzzle

results="$work/results"  # round, case, ms mapped, ms to pixels, peak PSS KiB, peak RSS KiB
for round in $(seq "$rounds"); do
  printf '%s\n' "launcher-system $work/system/corvella.exe" "launcher-archive $bundled/corvella.exe" \
    "player-system --colour $cream $work/system/morlavin.exe" \
    "player-archive --colour $cream $bundled/morlavin.exe" | shuf |
    while read -r name arguments; do
      # shellcheck disable=SC2086
      line=$(cd "$work" && timeout 60 "$timer" $arguments 2>/dev/null) || line="-1 -1 -1 -1"
      echo "$round $name $line" >>"$results"
    done
done

median() { sort -n | awk '{a[NR]=$1} END {if (NR) print a[int((NR+1)/2)]; else print -1}'; }
figure() { awk -v c="$1" -v f="$2" '$2 == c && $f >= 0 {print $f}' "$results" | median; }
ratio() {  # ratio CASE FIELD: median over rounds of archive / system
  awk -v c="$1" -v f="$2" '$f >= 0 && $2 == c "-archive" {a[$1] = $f} $f >= 0 && $2 == c "-system" {s[$1] = $f}
    END {for (r in a) if ((r in s) && s[r] > 0) print a[r] / s[r]}' "$results" | median
}
printf '%-44s %12s %12s %7s\n' measure archive "system Qt" ratio
row() {  # row LABEL CASE FIELD UNIT
  printf '%-44s %9s %-2s %9s %-2s %7.2f\n' "$1" "$(figure "$2-archive" "$3")" "$4" "$(figure "$2-system" "$3")" "$4" \
    "$(ratio "$2" "$3")"
}
row "launcher start to its window mapped" launcher 3 ms
row "player start to its window mapped" player 3 ms
row "player start to the SVG puzzle on screen" player 4 ms
row "launcher peak PSS" launcher 5 KiB
row "player peak PSS (its two processes)" player 5 KiB
printf '%-44s %9s KiB, unpacked %s\n' "archive $(basename "$archive")" "$(du -k "$archive" | cut -f1)" \
  "$(du -sh "$bundled" | cut -f1)"
