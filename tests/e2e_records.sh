# Sourced by the end-to-end tests: waiting on a condition, closing a player,
# and the records the recording stand-in player (tests/recording_player.cpp)
# writes beside itself.
# Needs $install, the folder the stand-in is installed in, and a fail function.

wait_for() {  # wait_for SECONDS COMMAND...: until the command succeeds
  local until=$((SECONDS + $1)); shift
  until "$@"; do [ $SECONDS -lt $until ] || return 1; sleep 0.1; done
}
process_gone() {  # process_gone PID: ended (a zombie has closed its windows too)
  [ ! -e "/proc/$1" ] || grep -q '^State:[[:space:]]*Z' "/proc/$1/status" 2>/dev/null
}
# An X search reads every window on the screen; one that goes away while it
# is read fails the whole search with BadWindow. So a search that fails is
# tried again, and "no window" is a search that completed and found none.
find_window() {  # find_window SECONDS SEARCH-ARGS...: the first window xdotool search finds
  local until=$((SECONDS + $1)) found; shift
  until found=$(xdotool search --limit 1 "$@" 2>/dev/null) && [ -n "$found" ]; do
    [ $SECONDS -lt $until ] || return 1; sleep 0.1
  done
  echo "$found"
}
no_window() {  # no_window SEARCH-ARGS...: a search completes and finds none
  local out
  out=$(xdotool search "$@" 2>&1) || true
  [ -z "$out" ]
}
# Closed is the player's process gone, and with it its windows, so that the
# next player's window is not taken for this one's.
close_player() {  # close_player WINDOW: Esc on the player's window
  local pid
  pid=$(xdotool getwindowpid "$1") || fail "the player's window names no process"
  timeout 5 xdotool windowactivate --sync "$1" 2>/dev/null || true
  xdotool key Escape
  wait_for 5 process_gone "$pid" || fail "Esc did not close the player"
  wait_for 5 no_window --name '^Corvella - rebus' || fail "Esc did not close the player"
}
one_record() { compgen -G "$install/started.*" >/dev/null; }
take_record() {  # take_record [SECONDS]: prints the one record of a press, and removes it
  wait_for "${1:-15}" one_record || fail "the player was not started"
  sleep 0.5  # a second start would show by now
  local records=("$install"/started.*)
  [ ${#records[@]} -eq 1 ] || fail "the player was started ${#records[@]} times for one press"
  cat "${records[0]}"; rm -f "${records[0]}"
}
