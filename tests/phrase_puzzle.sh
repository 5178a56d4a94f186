# Sourced by the end-to-end tests: the bundled collection's first phrase, and
# how a user sets a puzzle number on the launcher's four selectors.
first_phrase() {  # first_phrase TABLE: the number of the first row whose answer has a blank
  awk -F'\t' '/^[0-9][0-9][0-9][0-9]\t/ && $3 ~ / / { print $1; exit }' "$1"
}
select_number() {  # select_number CLICK NNNN: each selector clicked with CLICK X Y, then stepped
  local click=$1 number=$2 i digit at   # from where it starts (0 0 0 1) with the arrow keys
  for i in 0 1 2 3; do
    digit=${number:i:1} at=$((i == 3 ? 1 : 0))
    "$click" $((208 + 40 * i)) 222
    while [ "$digit" -gt "$at" ]; do xdotool key Up; at=$((at + 1)); done
    while [ "$digit" -lt "$at" ]; do xdotool key Down; at=$((at - 1)); done
  done
}
