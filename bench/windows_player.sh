#!/usr/bin/env bash
# Times the Windows player under Wine against the Linux player on the same
# bundled PNG puzzle, interleaved round by round on one private Xvfb with no
# window manager: start to the window mapped (bench/window_timer), and for the
# Windows player also start to the picture drawn (it decodes after showing its
# window; its test hook reports the picture). Prints medians of RUNS rounds.
#   bench/windows_player.sh LINUX_BUILD WINDOWS_BUILD [PUZZLE]
# LINUX_BUILD needs bench/window_timer and bundle/morlavin.exe; WINDOWS_BUILD
# bundle/morlavin.exe, the puzzles composed as PNG, and its prefix for windows.
# BASELINE_WINDOWS_PLAYER=path adds another Windows player (say, one built
# from an earlier commit), timed to its picture in the same rounds.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
linux=$(readlink -f "$1") windows=$(readlink -f "$2")
source "$here/measured_puzzle.sh"
puzzle=$(readlink -f "${3:-$windows/bundle/corvella/morlavin_$(measured_puzzle "$here/../puzzles/collection.tsv").lim}")
runs=${RUNS:-15}
work=$(mktemp -d /tmp/corvella-bench-windows-XXXXXX)
source "$here/../tests/x_session.sh"
export WINEPREFIX=$windows/wine-prefix-gui WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d"
trap '"$here/../cmake/wine-session.sh" stop "$WINEPREFIX"; x_session_stop; rm -rf "$work"' EXIT
x_session_start "$work"
"$here/../cmake/wine-session.sh" start "$WINEPREFIX" >/dev/null

mkdir -p "$work/linux" "$work/windows"
cp "$linux/bundle/morlavin.exe" "$work/linux/morlavin.exe"
cp "$windows/bundle/morlavin.exe" "$work/windows/morlavin.exe"
cp "$puzzle" "$work/linux/dalvisk.lim"
cp "$puzzle" "$work/windows/dalvisk.lim"
baseline=${BASELINE_WINDOWS_PLAYER:-}
players=(windows)
if [ -n "$baseline" ]; then
  mkdir -p "$work/baseline"
  cp "$baseline" "$work/baseline/morlavin.exe"
  cp "$puzzle" "$work/baseline/dalvisk.lim"
  players+=(baseline)
fi
for player in "${players[@]}"; do
  state="$work/$player/state.txt"
  cat >"$work/$player/run.sh" <<EOF
#!/bin/sh
exec env CORVELLA_PLAYER_STATE='Z:${state//\//\\}' /usr/lib/wine/wine64 '$work/$player/morlavin.exe'
EOF
  chmod +x "$work/$player/run.sh"
done

now_ms() { date +%s%3N; }
to_picture() {  # start to the picture reported drawn, in ms
  local state=$work/$1/state.txt start pid
  rm -f "$state"
  start=$(now_ms)
  "$work/$1/run.sh" &
  pid=$!
  until grep -q '^picture' "$state" 2>/dev/null; do sleep 0.005; done
  echo $(($(now_ms) - start))
  kill "$pid"; wait "$pid" 2>/dev/null || true
}

"$linux/bench/window_timer" "$work/linux/morlavin.exe" >/dev/null  # warm both up
"$linux/bench/window_timer" "$work/windows/run.sh" >/dev/null
: >"$work/linux.txt" >"$work/windows.txt" >"$work/picture.txt" >"$work/baseline.txt"
for _ in $(seq "$runs"); do
  "$linux/bench/window_timer" "$work/linux/morlavin.exe" >>"$work/linux.txt"
  "$linux/bench/window_timer" "$work/windows/run.sh" >>"$work/windows.txt"
  to_picture windows >>"$work/picture.txt"
  [ -z "$baseline" ] || to_picture baseline >>"$work/baseline.txt"
done
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
linux_ms=$(awk '{print $1}' "$work/linux.txt" | median)
windows_ms=$(awk '{print $1}' "$work/windows.txt" | median)
picture_ms=$(median <"$work/picture.txt")
linux_kib=$(awk '{print $3}' "$work/linux.txt" | median)
windows_kib=$(awk '{print $3}' "$work/windows.txt" | median)
echo "puzzle: $puzzle ($(stat -c %s "$puzzle") bytes), $runs rounds, medians"
printf '%-52s %10s %10s %6s\n' measure Windows Linux ratio
printf '%-52s %10s %10s %6.2f\n' "player start to its window mapped (ms)" "$windows_ms" "$linux_ms" \
  "$(echo "$windows_ms / $linux_ms" | bc -l)"
printf '%-52s %10s %10s %6.2f\n' "player start to the picture drawn (ms)" "$picture_ms" "$linux_ms" \
  "$(echo "$picture_ms / $linux_ms" | bc -l)"
printf '%-52s %10s %10s %6.2f\n' "peak PSS of the player and its child (KiB)" "$windows_kib" "$linux_kib" \
  "$(echo "$windows_kib / $linux_kib" | bc -l)"
if [ -n "$baseline" ]; then
  baseline_ms=$(median <"$work/baseline.txt")
  printf '%-52s %10s %10s %6.2f\n' "start to the picture drawn: this, baseline (ms)" "$picture_ms" "$baseline_ms" \
    "$(echo "$picture_ms / $baseline_ms" | bc -l)"
fi
