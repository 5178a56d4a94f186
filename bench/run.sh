#!/usr/bin/env bash
# Prints the benchmark table: every figure beside a baseline measured in the
# same run on the same machine. Window figures come from ROUNDS rounds (default
# 13); in each round every program runs once, in a shuffled order, so a change
# of load falls on all of them alike; ratios are medians of the rounds' ratios.
# Usage: bench/run.sh [BUILD_DIR] (default build). Writes only to a temporary
# folder. BASELINE_PLAYER=path adds another player build (say main's) beside ours.
# Needs Xvfb, libx11-dev, libxtst-dev, feh and gpicview (./dev.sh bench installs them).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(readlink -f "${1:-$here/../build}")
rounds=${ROUNDS:-13}
source "$here/setup.sh"
bench_setup table
rows="$work/rows"  # measure, figure, baseline, baseline figure, unit, ratio
: >"$rows"

# File and folder figures: the programs pair their own rounds.
"$build/bench/bench_recount" "$work/recount" |
  awk -F'\t' -v OFS='\t' '{print $1, $2, $3, $4, $5, ($4 > 0 ? $2 / $4 : 0)}' >>"$rows"
"$build/bench/bench_staging" |
  awk -F'\t' -v OFS='\t' '{print $1, $2, $3, $4, $5, ($4 > 0 ? $2 / $4 : 0)}' >>"$rows"

timer="$build/bench/window_timer"
if [ -x "$timer" ] && [ -x "$build/bench/make_files" ] && command -v Xvfb >/dev/null &&
   x_session_start "$work"; then
  private_bus_start "$work"
  cp -r "$build/bundle" "$work/bundle"
  files="$work/files"
  mkdir "$files"
  root=$(cd "$here/.." && pwd)
  source "$here/measured_puzzle.sh"
  measured=$(measured_puzzle "$root/puzzles/collection.tsv")
  cp "$work/bundle/corvella/morlavin_$measured.lim" "$files/puzzle.svg"
  "$build/bench/make_files" "$files/puzzle.svg" "$files" 2>/dev/null
  # The same bundled puzzle as the Windows build ships it: the composer's
  # 1920 x 1200 PNG, its solution in the file.
  "$build/puzzles/composer/corvella_composer" --png --only "$measured" "$root/puzzles/collection.tsv" \
    "$root/puzzles/pictograms" "$work/composed" >/dev/null 2>&1
  cp "$work/composed/morlavin_$measured.lim" "$files/composed.png"
  cream=FBF6E9  # the colour at the centre of all four pictures
  kinds="svg png jpg composed"
  file_of() {
    case $1 in svg) echo puzzle.svg ;; png) echo puzzle.png ;; jpg) echo photo.jpg ;; composed) echo composed.png ;; esac
  }
  for kind in $kinds; do
    file=$(file_of $kind)
    mkdir "$work/player-$kind"
    cp "$work/bundle/morlavin.exe" "$work/player-$kind/"
    cp "$files/$file" "$work/player-$kind/dalvisk.lim"
    if [ -n "${BASELINE_PLAYER:-}" ]; then
      mkdir "$work/baseline-$kind"
      cp "$BASELINE_PLAYER" "$work/baseline-$kind/morlavin.exe"
      cp "$files/$file" "$work/baseline-$kind/dalvisk.lim"
    fi
  done

  # One case a line: name, then window_timer's arguments.
  cases="$work/cases"
  {
    echo "bare $build/bench/bare_window"
    echo "text $build/bench/bare_text_window"
    echo "launcher $work/bundle/corvella.exe"
    echo "click --click 260 36 $work/bundle/corvella.exe"
    for kind in $kinds; do
      file=$(file_of $kind)
      echo "player-$kind --colour $cream $work/player-$kind/morlavin.exe"
      [ -n "${BASELINE_PLAYER:-}" ] && echo "baseline-$kind --colour $cream $work/baseline-$kind/morlavin.exe"
      command -v feh >/dev/null && echo "feh-$kind --colour $cream feh --scale-down $files/$file"
      command -v gpicview >/dev/null && echo "gpicview-$kind --colour $cream gpicview $files/$file"
    done
  } >"$cases"

  results="$work/results"  # round, case, ms mapped, ms to pixels, peak PSS KiB, peak RSS KiB
  # Round 0 is not counted: after it, every program is in the page cache and
  # the X server's screen memory has been drawn once, as on a desktop in use
  # (a fresh screen costs the first full-screen window 12 to 28 ms of the
  # server's first touches on our virtual machines, and the X server here
  # keeps its screen between programs: -noreset).
  for round in $(seq 0 "$rounds"); do
    shuf "$cases" | while read -r name arguments; do
      # shellcheck disable=SC2086
      line=$(cd "$work" && timeout 60 "$timer" $arguments 2>/dev/null) || line="-1 -1 -1 -1"
      if [ "$round" -gt 0 ]; then echo "$round $name $line" >>"$results"; fi
    done
  done

  # median CASE FIELD: over the rounds (fields: 3 mapped, 4 pixels, 5 PSS, 6 RSS)
  median() {
    awk -v c="$1" -v f="$2" '$2 == c && $f >= 0 {print $f}' "$results" | sort -n |
      awk '{a[NR]=$1} END {if (NR) print a[int((NR+1)/2)]; else print -1}'
  }
  # paired FIELD CASE BASELINE...: the median over rounds of CASE / the least of the baselines
  paired() {
    local field=$1 case=$2; shift 2
    awk -v f="$field" -v c="$case" -v list="$*" '
      BEGIN { n = split(list, base, " "); for (i = 1; i <= n; i++) isbase[base[i]] = 1 }
      $f >= 0 && $2 == c { mine[$1] = $f }
      $f >= 0 && ($2 in isbase) { if (!($1 in best) || $f < best[$1]) best[$1] = $f }
      END { for (r in mine) if ((r in best) && best[r] > 0) print mine[r] / best[r] }' "$results" |
      sort -n | awk '{a[NR]=$1} END {if (NR) print a[int((NR+1)/2)]; else print 0}'
  }
  row() {  # row MEASURE FIELD CASE UNIT BASELINE-LABEL BASELINE-CASES...
    local measure=$1 field=$2 case=$3 unit=$4 label=$5; shift 5
    local figure best=-1 b m
    figure=$(median "$case" "$field")
    for b in "$@"; do
      m=$(median "$b" "$field")
      if [ "$m" != -1 ] && { [ "$best" = -1 ] || awk -v a="$m" -v b="$best" 'BEGIN{exit !(a < b)}'; }; then best=$m; fi
    done
    printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$measure" "$figure" "$label" "$best" "$unit" \
      "$(paired "$field" "$case" "$@")" >>"$rows"
  }
  have() { grep -q "^$1 " "$cases"; }
  row "launcher start to its window mapped" 3 launcher ms "bare Qt window" bare
  row "launcher start to its window mapped" 3 launcher ms "bare Qt window with a line of text" text
  row "random-run press to the player window mapped" 3 click ms "player started directly (SVG)" player-svg
  declare -A names=([svg]="bundled SVG puzzle" [png]="same puzzle, 1600 x 1200 PNG" [jpg]="6000 x 4000 JPEG"
                    [composed]="bundled puzzle as the Windows build's 1920 x 1200 PNG")
  for kind in $kinds; do
    row "player start to its window mapped, ${names[$kind]}" 3 "player-$kind" ms "bare Qt window" bare
  done
  for kind in $kinds; do
    peers=()
    have "feh-$kind" && peers+=("feh-$kind")
    have "gpicview-$kind" && peers+=("gpicview-$kind")
    row "player start to the picture on screen, ${names[$kind]}" 4 "player-$kind" ms \
      "fastest of feh and gpicview" "${peers[@]}"
    have "feh-$kind" && row "  feh, ${names[$kind]}" 4 "feh-$kind" ms "gpicview" "gpicview-$kind"
    have "baseline-$kind" && row "player start to the picture on screen, ${names[$kind]}" 4 "player-$kind" ms \
      "baseline player" "baseline-$kind"
  done
  row "peak PSS of the player's processes, bundled SVG puzzle" 5 player-svg KiB "gpicview" gpicview-svg
  have baseline-svg && row "peak PSS of the player's processes, bundled SVG puzzle" 5 player-svg KiB \
    "baseline player" baseline-svg
  row "peak RSS of the player's window process, bundled SVG puzzle" 6 player-svg KiB "bare Qt window" bare
  row "peak PSS of the launcher" 5 launcher KiB "bare Qt window" bare
  # What the launcher holds beyond a bare window is mostly its text's fonts.
  row "peak PSS of the launcher" 5 launcher KiB "bare Qt window with a line of text" text
  [ -n "${KEEP_RESULTS:-}" ] && cp "$results" "$KEEP_RESULTS"
else
  echo "(window timings skipped: build with libx11-dev and libxtst-dev, and install xvfb)" >&2
fi

printf '| measure | Corvella | baseline | baseline figure | ratio |\n|---|---|---|---|---|\n'
awk -F'\t' '{ printf "| %s | %s %s | %s | %s %s | %.2f |\n", $1, $2, $5, $3, $4, $5, $6 }' "$rows"
