#!/usr/bin/env bash
# Runs every row of the corpus's table of expected outcomes (tests/corpus/
# expected.tsv, which the Linux player runs too) through the real Windows
# player under Wine, each in a fresh folder as dalvisk.lim, with a deadline
# and a memory cap, and checks what the window shows and the solution it
# got (the player reports them through its test hook CORVELLA_PLAYER_STATE).
# Then the PNGs that WRITE_HOSTILE_PNGS makes (chunks that inflate to a
# gigabyte, or declare two), each within a far smaller memory cap. Also checks
# that the player lets another program replace the working file while it is
# open.
#   player_corpus.sh PLAYER CORPUS_DIR WORK_DIR WINE_PREFIX WRITE_HOSTILE_PNGS
# The Wine prefix is the build's prefix for windows, booted on this test's X
# server (a prefix booted without a display cannot open windows).
set -uo pipefail
player=$(readlink -f "$1") corpus=$(readlink -f "$2") work=$(readlink -m "$3") prefix=$(readlink -m "$4")
write_hostile_pngs=$(readlink -f "$5")
here=$(dirname "$(readlink -f "$0")")
source "$here/../wine_x_session.sh"

# The decode child's deadline is 4 s plus 1 s for a Windows process to start;
# Wine's own start of the player comes on top.
deadline=20             # seconds before the player counts as hung
memory_cap_kib=1258291  # the player and its decoding child together (1.2 GiB)
inflating_cap_kib=204800  # the same for the generated PNGs (200 MiB)

rm -rf "$work/cases"
mkdir -p "$work/cases"
for tool in Xvfb openbox xprop /usr/lib/wine/wine64; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
trap wine_x_session_stop EXIT
wine_x_session_start "$work" "$prefix" || { echo "FAIL: no X server or Wine session"; exit 1; }

declare -A texts=(
  [missing]="Nessun rebus da mostrare: il file %s non esiste o non si può aprire."
  [folder]="Il rebus non si può mostrare: al posto del file %s c'è una cartella."
  [empty]="Il file del rebus è vuoto."
  [file-too-large]="Il file del rebus è troppo grande per essere mostrato."
  [not-a-picture]="Il rebus non si può mostrare: il file non contiene un'immagine leggibile oppure è danneggiato."
  [picture-too-large]="L'immagine del rebus è troppo grande per essere mostrata."
  [too-slow]="Il rebus non si può mostrare: la sua lettura richiede troppo tempo."
  [interrupted]="Il rebus non si può mostrare: la sua lettura si è interrotta (il file è forse danneggiato o troppo pesante)."
  [cannot-start]="Il rebus non si può mostrare: non è stato possibile avviarne la lettura."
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

run_case() {  # run_case NAME OUTCOME SOLUTION CASE_NUMBER [VARIABLE=VALUE...]
  local name=$1 want=$2 want_solution=$3 dir=$work/cases/$4
  shift 4
  mkdir -p "$dir"
  cp "$player" "$dir/morlavin.exe"
  case "$name" in
    "<folder>") mkdir "$dir/dalvisk.lim" ;;
    "<missing>") ;;
    "<oversized>") truncate -s $((256 * 1024 * 1024 + 1)) "$dir/dalvisk.lim" ;;
    "<decoder "*|"<no decode child>"|"<decode child "*) cp "$corpus/good.png" "$dir/dalvisk.lim" ;;
    generated-*) cp "$work/generated/$name" "$dir/dalvisk.lim" ;;
    *) cp "$corpus/$name" "$dir/dalvisk.lim" ;;
  esac
  local cap=$memory_cap_kib
  [[ "$name" == generated-* ]] && cap=$inflating_cap_kib
  local state=$dir/state.txt started=$SECONDS peak=0 killed=""
  env "$@" CORVELLA_PLAYER_STATE="$(winpath "$state")" CORVELLA_PLAYER_QUIT=1 \
    /usr/lib/wine/wine64 "$dir/morlavin.exe" &
  local pid=$!
  while kill -0 "$pid" 2>/dev/null; do
    local now
    now=$(player_memory "$dir")
    [ "$now" -gt "$peak" ] && peak=$now
    if [ "$now" -gt "$cap" ]; then killed="memory ${now} KiB"; fi
    if [ $((SECONDS - started)) -ge "$deadline" ]; then killed="deadline ${deadline} s"; fi
    if [ -n "$killed" ]; then
      kill -9 "$pid" 2>/dev/null
      break
    fi
    sleep 0.1
  done
  wait "$pid"
  local status=$? seconds=$((SECONDS - started))
  local what="" solution="-"
  if [ -f "$state" ]; then
    what=$(grep -v -e '^loading$' -e '^confinement ' "$state" | head -n 1)
    solution=$(sed -n 's/^solution-text //p' "$state" | head -n 1)
    [ -n "$solution" ] || solution="-"
  fi
  printf '%s\t%s\t%s s\t%s KiB\n' "$name" "$what" "$seconds" "$peak" >>"$results"
  local fail=""
  [ -n "$killed" ] && fail="ended for $killed"
  [ -z "$fail" ] && [ "$status" -ne 0 ] && fail="exit status $status"
  [ -z "$fail" ] && [ -z "$what" ] && fail="reported nothing"
  if [ -z "$fail" ]; then
    local expected=$want
    if [[ "$want" == message\ * ]] && [ -n "${texts[${want#message }]:-}" ]; then
      expected="message ${texts[${want#message }]}"
      expected=${expected//%s/$(winpath "$dir/dalvisk.lim")}
    fi
    case "$expected" in
      "*") ;;
      picture) [[ "$what" == picture\ * ]] || fail="shows \"$what\", expected a picture" ;;
      "message *") [[ "$what" == message\ * ]] || fail="shows \"$what\", expected a message" ;;
      picture\ *) [[ "$what" == "$expected "* ]] || fail="shows \"$what\", expected \"$expected\"" ;;
      *) [ "$what" = "$expected" ] || fail="shows \"$what\", expected \"$expected\"" ;;
    esac
    if [ -z "$fail" ] && [[ "$what" == picture\ * ]] && [ "$solution" != "$want_solution" ]; then
      fail="solution \"$solution\", expected \"$want_solution\""
    fi
  fi
  if [ -n "$fail" ]; then
    echo "FAIL $name: $fail"
    failures=$((failures + 1))
  else
    echo "ok   $name: $what (${seconds} s, peak ${peak} KiB)"
  fi
}

n=0
rows=0
while IFS=$'\t' read -r name outcome solution windows; do
  [ -z "$name" ] || [[ "$name" == \#* ]] && continue
  [ -n "${windows:-}" ] && outcome=$windows
  n=$((n + 1))
  rows=$((rows + 1))
  case "$name" in
    "<decoder crashes>") run_case "$name" "$outcome" "$solution" "$n" CORVELLA_PLAYER_TEST_DECODER=crash ;;
    "<decoder hangs>") run_case "$name" "$outcome" "$solution" "$n" CORVELLA_PLAYER_TEST_DECODER=hang ;;
    "<no decode child>") run_case "$name" "$outcome" "$solution" "$n" CORVELLA_PLAYER_TEST_DECODER=nostart ;;
    *) run_case "$name" "$outcome" "$solution" "$n" ;;
  esac
done <"$corpus/expected.tsv"
mkdir -p "$work/generated"
if /usr/lib/wine/wine64 "$write_hostile_pngs" "$(winpath "$corpus/good.png")" "$(winpath "$work/generated")"; then
  while IFS=$'\t' read -r name outcome solution; do
    n=$((n + 1))
    rows=$((rows + 1))
    run_case "$name" "$outcome" "$solution" "$n"
  done < <(tr -d '\r' <"$work/generated/expected.tsv")
else
  echo "FAIL the generated PNGs could not be written"
  failures=$((failures + 1))
fi
# Every file of the corpus has its row.
for file in "$corpus"/*; do
  name=$(basename "$file")
  [ "$name" = expected.tsv ] && continue
  grep -q "^$name"$'\t' "$corpus/expected.tsv" || { echo "FAIL $name: no row in expected.tsv"; failures=$((failures + 1)); }
done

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
until grep -q '^picture' "$dir/state.txt" 2>/dev/null || ! kill -0 "$pid" 2>/dev/null || [ $SECONDS -gt $until ]; do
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

# The decode child's confinement through the test hook: the job's limits and
# the token as the player reads them back from what it made, then what the
# child finds from inside (in a job, its limits, its token, whether it still
# holds its starting token) and which of a subverted decoder's attempts were
# refused. The player never runs a child it could not confine (the second
# case), so every picture above was decoded in a job and under a token that
# were all accepted. What a system does not read back or enforce (Wine: most
# of it) is printed as a note; what the player's own code decides fails.
n=$((n + 1))
run_case "<decode child reports its job>" "message not-a-picture" "-" "$n" CORVELLA_PLAYER_TEST_DECODER=confinement
confinement=$(sed -n 's/^confinement //p' "$work/cases/$n/state.txt" 2>/dev/null | head -n 1)
limits="processes 1 breakaway forbidden memory 1073741824 kill-on-close yes ui 0xff"
token_pattern="token integrity 0x1000 privileges 0 deny-only ([0-9]+) of ([0-9]+)"
requested=${confinement#requested }
requested=${requested%% | child *}
child=${confinement#* | child }
if [[ "$confinement" != "requested "*" | child job yes "* ]]; then
  echo "FAIL the decode child's confinement: \"$confinement\""
  failures=$((failures + 1))
elif [[ "$child" != *" impersonating no "* ]]; then
  echo "FAIL the decode child still holds its starting token while it decodes: \"$child\""
  failures=$((failures + 1))
else
  echo "ok   the decode child runs in the player's job, and has dropped its starting token: $confinement"
  read_back=${requested%% token *}
  [ "$read_back" = "$limits" ] || echo "note this system reads the job's limits back as \"$read_back\", not \"$limits\""
  # The requested token: low integrity, no privileges, all but two SIDs (Everyone, Users) deny-only.
  asked="token ${requested#* token }"
  if [[ "$asked" =~ ^$token_pattern$ ]] && [ $((BASH_REMATCH[2] - BASH_REMATCH[1])) -le 2 ]; then
    echo "ok   the decoding token reads back as requested: $asked"
  else
    echo "note this system reads the decoding token back as \"$asked\""
  fi
  found="token ${child#* token }"
  found=${found%% impersonating *}
  [[ "$found" =~ ^$token_pattern$ ]] ||
    echo "note this system does not give the child the token it was started with: it finds \"$found\""
  for attempt in start-program profile-file open-player socket; do
    [[ "$child" == *"$attempt allowed"* ]] &&
      echo "note this system lets the decode child do this: $attempt (not enforced)"
  done
fi
n=$((n + 1))
run_case "<decode child the job refuses>" "message cannot-start" "-" "$n" CORVELLA_PLAYER_TEST_DECODER=unconfinable

echo "--- results (file, outcome, seconds, peak memory):"
cat "$results"
[ "$failures" -eq 0 ] || { echo "$failures failures"; exit 1; }
