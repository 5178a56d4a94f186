#!/usr/bin/env bash
# Fuzzes what the player's decode child runs for a set time (default 600 s), seeded with the
# test corpus and the composed puzzles of a normal build (build/, or BUILD_DIR).
# Not part of CI. Usage: fuzz/run-fuzz.sh [SECONDS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
seconds=${1:-600}
command -v clang++ >/dev/null || { echo "needs clang (apt-get install clang)"; exit 1; }
build=${FUZZ_BUILD_DIR:-$here/../build-fuzz}
CXX=clang++ cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)"
corpus="$build/corpus"
mkdir -p "$corpus"
puzzles=${BUILD_DIR:-$here/../build}/bundle/corvella
[ -d "$puzzles" ] || echo "no composed puzzles in $puzzles: seeding with the test corpus only" >&2
cp -n "$here/../tests/corpus/"* "$corpus/"
rm -f "$corpus/expected.tsv"
[ -d "$puzzles" ] && cp -n "$puzzles"/morlavin_*.lim "$corpus/"
# Files slow by design, which the decode child's time limits end, would only
# stop the run at its first input.
rm -f "$corpus/slow-polyline.svg" "$corpus/nested-use.svg"
# Qt's own allocation limit refuses huge images; keep libFuzzer's below memory.
# Crashes and slow inputs land in the build folder, not wherever this was run from.
exec "$build/fuzz_loader" -max_total_time="$seconds" -rss_limit_mb=2048 -max_len=65536 \
  -timeout=20 -print_final_stats=1 -artifact_prefix="$build/" "$corpus"
