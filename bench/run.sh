#!/usr/bin/env bash
# Prints the benchmark table: every figure next to a baseline measured in the
# same run on the same machine. Usage: bench/run.sh [BUILD_DIR] (default build)
# Needs a built tree, Xvfb, libx11-dev and libxtst-dev (./dev.sh bench installs them).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(readlink -f "${1:-$here/../build}")
runs=${RUNS:-15}
work=$(mktemp -d /tmp/corvella-bench-XXXXXX)
trap 'kill ${xvfb:-} 2>/dev/null || true; rm -rf "$work"' EXIT
rows="$work/rows"

"$build/bench/bench_recount" >>"$rows"
"$build/bench/bench_staging" >>"$rows"

if [ -x "$build/bench/window_timer" ] && command -v Xvfb >/dev/null; then
  exec 3<> >(:)
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  read -r -t 10 number <&3
  export DISPLAY=":$number" XDG_RUNTIME_DIR="$work/runtime"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  prefix="$work/prefix"
  cmake --install "$build" --prefix "$prefix" >/dev/null
  install="$prefix/lib/corvella"
  cp "$install/corvella/morlavin_0001.lim" "$install/dalvisk.lim"

  median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
  measure() {  # measure FIELD ARGS...: the median over the runs of one window_timer field
    local field=$1; shift
    for _ in $(seq "$runs"); do "$build/bench/window_timer" "$@"; done | awk -v f="$field" '{print $f}' | median
  }
  bare=$(for _ in $(seq "$runs"); do "$build/bench/window_timer" start "$build/bench/bare_window"; done)
  bare_ms=$(echo "$bare" | awk '{print $1}' | median)
  bare_kib=$(echo "$bare" | awk '{print $2}' | median)
  text_ms=$(for _ in $(seq "$runs"); do "$build/bench/window_timer" start "$build/bench/bare_text_window"; done | awk '{print $1}' | median)
  launcher=$(for _ in $(seq "$runs"); do "$build/bench/window_timer" start "$install/corvella.exe"; done)
  printf 'launcher start to its window shown\t%s\tbare Qt window\t%s\tms\n' \
    "$(echo "$launcher" | awk '{print $1}' | median)" "$bare_ms" >>"$rows"
  player=$(for _ in $(seq "$runs"); do "$build/bench/window_timer" start "$install/morlavin.exe"; done)
  printf 'launcher start to its window shown\t%s\tbare Qt window with a line of text\t%s\tms\n' \
    "$(echo "$launcher" | awk '{print $1}' | median)" "$text_ms" >>"$rows"
  printf 'player start to its window shown\t%s\tbare Qt window\t%s\tms\n' \
    "$(echo "$player" | awk '{print $1}' | median)" "$bare_ms" >>"$rows"
  printf 'random-run press to the player window shown\t%s\tplayer started directly\t%s\tms\n' \
    "$(measure 1 click "$install/corvella.exe" 260 36)" "$(echo "$player" | awk '{print $1}' | median)" >>"$rows"
  printf 'peak memory of the launcher\t%s\tbare Qt window\t%s\tKiB\n' \
    "$(echo "$launcher" | awk '{print $2}' | median)" "$bare_kib" >>"$rows"
  printf 'peak memory of the player (bundled SVG puzzle)\t%s\tbare Qt window\t%s\tKiB\n' \
    "$(echo "$player" | awk '{print $2}' | median)" "$bare_kib" >>"$rows"
else
  echo "(window timings skipped: build with libx11-dev and libxtst-dev, and install xvfb)" >&2
fi

printf '| measure | Corvella | baseline | baseline figure | ratio |\n|---|---|---|---|---|\n'
awk -F'\t' '{ printf "| %s | %s %s | %s | %s %s | %.2f |\n", $1, $2, $5, $3, $4, $5, ($4 > 0 ? $2 / $4 : 0) }' "$rows"
