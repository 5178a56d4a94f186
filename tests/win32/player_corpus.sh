#!/usr/bin/env bash
# Runs every file of the hostile corpus, and a few of this test's own, through
# the real Windows player under Wine, each in a fresh folder as dalvisk.lim,
# with a deadline and a memory cap, and checks what the window shows (the
# player reports it through its test hook CORVELLA_PLAYER_STATE). Also checks
# that the player lets another program replace the working file while it is open.
#   player_corpus.sh PLAYER CORPUS_DIR FIXTURES_DIR WORK_DIR WINE_PREFIX
# The Wine prefix is the build's prefix for windows, booted on this test's X
# server (a prefix booted without a display cannot open windows).
set -uo pipefail
player=$(readlink -f "$1") corpus=$(readlink -f "$2") fixtures=$(readlink -f "$3") work=$(readlink -m "$4")
prefix=$(readlink -m "$5")
here=$(dirname "$(readlink -f "$0")")
source "$here/../wine_x_session.sh"

deadline=60             # seconds a file may take before the player counts as hung
memory_cap_kib=1572864  # the player and its decoding child together (1.5 GiB)

rm -rf "$work/cases"
mkdir -p "$work/cases"
for tool in Xvfb openbox xprop /usr/lib/wine/wine64; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
trap wine_x_session_stop EXIT
wine_x_session_start "$work" "$prefix" || { echo "FAIL: no X server or Wine session"; exit 1; }

missing="Nessun rebus da mostrare: il file %s non esiste o non si può aprire."
folder="Il rebus non si può mostrare: al posto del file %s c'è una cartella."
empty="Il file del rebus è vuoto."
not_picture="Il rebus non si può mostrare: il file non contiene un'immagine leggibile oppure è danneggiato."
too_large="L'immagine del rebus è troppo grande per essere mostrata."
file_too_large="Il file del rebus è troppo grande per essere mostrato."

# What each known file must give: "picture" (any size), "picture WxH", or a message.
declare -A expected=(
  [empty.lim]="message $empty"
  [entity-expansion.svg]="message $not_picture"
  [good.svg]="message $not_picture"
  [huge-declared.svg]="message $not_picture"
  [good.jpg]="picture 120x90"
  [good.png]="picture 80x40"
  [huge-header.jpg]="message $too_large"
  [huge-header.png]="message $too_large"
  [huge-progressive.jpg]="message $not_picture"
  [stray-byte-huge-frame.jpg]="message $too_large"
  [large-header.jpg]="picture"
  [random.bin]="message $not_picture"
  [truncated.jpg]="message $not_picture"
  [truncated.png]="message $not_picture"
  [huge-declared.bmp]="message $too_large"
  [huge-topdown.bmp]="message $too_large"
  [huge-screen.gif]="message $too_large"
  [huge-frame.gif]="message $too_large"
  [huge-declared.tiff]="message $too_large"
  [height-from-dnl.jpg]="message $not_picture"
  [win-solution.png]="picture 80x40|solution hidden|solution text PERCHÈ & <b>NO</b>"
  [win-solution.jpg]="picture 120x90|solution hidden|solution text CITTÀ"
  [solution.png]="picture 80x40|solution hidden|solution text NAVE + TTA = NAVETTA"
  [solution.jpg]="picture 120x90|solution hidden|solution text NAVE + TTA = NAVETTA"
  [win-solution-long.png]="picture|solution hidden|solution text PALLA + CANE + STRO = PALLACANESTRO, UNA SOLUZIONE LUNGA PIÙ DI QUARANTA CARATTERI"
  [win-solution-utf8.png]="picture|solution hidden|solution text CANE = CANE, CON UN SEGNO CHE IL LATIN-1 NON HA: € E ANCORA TESTO"
  [<folder>]="message $folder"
  [<missing>]="message $missing"
  [<oversized>]="message $file_too_large"
  [<decoder crashes>]="message $not_picture"
  [<decoder hangs>]="message $not_picture"
)

# The resident size, in KiB, of the player started from folder $1 and of its
# decoding child, which Wine shows by its Windows path.
player_memory() {
  local unix=$1/morlavin.exe windows
  windows=$(winpath "$1")'\morlavin.exe'
  ps -eo rss=,args= | UNIX_PATH=$unix WINDOWS_PATH=$windows awk \
    'index($0, ENVIRON["UNIX_PATH"]) || index($0, ENVIRON["WINDOWS_PATH"]) { sum += $1 } END { print sum + 0 }'
}

failures=0
results=$work/results.txt
: >"$results"

run_case() {  # run_case NAME SOURCE CASE_NUMBER [VARIABLE=VALUE...]
  local name=$1 source=$2 dir=$work/cases/$3
  shift 3
  mkdir -p "$dir"
  cp "$player" "$dir/morlavin.exe"
  case "$name" in
    "<folder>") mkdir "$dir/dalvisk.lim" ;;
    "<missing>") ;;
    "<oversized>") truncate -s $((256 * 1024 * 1024 + 1)) "$dir/dalvisk.lim" ;;
    *) cp "$source" "$dir/dalvisk.lim" ;;
  esac
  local state=$dir/state.txt started=$SECONDS peak=0 killed=""
  env "$@" CORVELLA_PLAYER_STATE="$(winpath "$state")" CORVELLA_PLAYER_QUIT=1 \
    /usr/lib/wine/wine64 "$dir/morlavin.exe" &
  local pid=$!
  while kill -0 "$pid" 2>/dev/null; do
    local now
    now=$(player_memory "$dir")
    [ "$now" -gt "$peak" ] && peak=$now
    if [ "$now" -gt "$memory_cap_kib" ]; then killed="memory ${now} KiB"; fi
    if [ $((SECONDS - started)) -ge "$deadline" ]; then killed="deadline ${deadline} s"; fi
    if [ -n "$killed" ]; then
      kill -9 "$pid" 2>/dev/null
      break
    fi
    sleep 0.1
  done
  wait "$pid"
  local status=$? seconds=$((SECONDS - started))
  local shown=""
  [ -f "$state" ] && shown=$(paste -sd'|' "$state")
  local want=${expected[$name]:-}
  local what=${shown%%|*}
  printf '%s\t%s\t%s s\t%s KiB\n' "$name" "$what" "$seconds" "$peak" >>"$results"
  local fail=""
  [ -n "$killed" ] && fail="ended for $killed"
  [ -z "$fail" ] && [ "$status" -ne 0 ] && fail="exit status $status"
  [ -z "$fail" ] && [ -z "$shown" ] && fail="reported nothing"
  if [ -z "$fail" ] && [ -n "$want" ]; then
    local path
    path=$(winpath "$dir/dalvisk.lim")
    want=${want//%s/$path}
    local part
    IFS='|' read -ra parts <<<"$want"
    for part in "${parts[@]}"; do
      if [ "$part" = picture ]; then
        [[ "$what" == picture\ * ]] || fail="shows \"$what\", expected a picture"
      elif [[ "|$shown|" != *"|$part|"* ]]; then
        fail="shows \"$shown\", expected \"$part\""
      fi
    done
  fi
  if [ -n "$fail" ]; then
    echo "FAIL $name: $fail"
    failures=$((failures + 1))
  else
    echo "ok   $name: $what (${seconds} s, peak ${peak} KiB)"
  fi
}

n=0
for file in "$corpus"/* "$fixtures"/win-solution*; do
  n=$((n + 1))
  run_case "$(basename "$file")" "$file" "$n"
done
for name in "<folder>" "<missing>" "<oversized>"; do
  n=$((n + 1))
  run_case "$name" "" "$n"
done
# A decoder that crashes or hangs (the player's test hook makes its decoding
# child do so) takes only the child with it.
run_case "<decoder crashes>" "$corpus/good.png" crash CORVELLA_PLAYER_TEST_DECODER=crash
run_case "<decoder hangs>" "$corpus/good.png" hang CORVELLA_PLAYER_TEST_DECODER=hang \
  CORVELLA_PLAYER_DECODE_DEADLINE_MS=3000

# The working file is read and closed at once: while the player shows it,
# another Windows program can replace it (Wine enforces share modes).
dir=$work/cases/open
mkdir -p "$dir"
cp "$player" "$dir/morlavin.exe"
cp "$corpus/good.png" "$dir/dalvisk.lim"
cp "$corpus/good.jpg" "$dir/next.lim"
CORVELLA_PLAYER_STATE=$(winpath "$dir/state.txt") wine "$dir/morlavin.exe" &
pid=$!
until=$((SECONDS + deadline))
until [ -s "$dir/state.txt" ] || ! kill -0 "$pid" 2>/dev/null || [ $SECONDS -gt $until ]; do
  sleep 0.1
done
if wine cmd /c copy /y "$(winpath "$dir/next.lim")" "$(winpath "$dir/dalvisk.lim")" >/dev/null 2>&1 &&
   cmp -s "$dir/next.lim" "$dir/dalvisk.lim"; then
  echo "ok   working file replaced while the player shows it"
else
  echo "FAIL the working file could not be replaced while the player shows it"
  failures=$((failures + 1))
fi
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null

echo "--- results (file, outcome, seconds, peak memory):"
cat "$results"
[ "$failures" -eq 0 ] || { echo "$failures failures"; exit 1; }
