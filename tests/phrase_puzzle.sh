# Sourced by the end-to-end tests: the bundled collection's first phrase, and
# how a user sets a puzzle number on the launcher's four selectors.
first_phrase() {  # first_phrase TABLE: the number of the first row whose answer has a blank
  awk -F'\t' '/^[0-9][0-9][0-9][0-9]\t/ && $3 ~ / / { print $1; exit }' "$1"
}
select_number() {  # select_number CLICK NNNN: each selector clicked with CLICK X Y, emptied and typed into
  local click=$1 number=$2 i
  for i in 0 1 2 3; do
    "$click" $((198 + 40 * i)) 222
    xdotool key End BackSpace
    xdotool type "${number:i:1}"
  done
}
