# Sourced by the benchmarks: the bundled puzzle they measure, the first whose
# first reading is two keys alone, so that the centre of its page, between the
# two, shows the page's cream, the colour the timer waits for.
measured_puzzle() {  # measured_puzzle TABLE: its number, four digits
  awk -F'\t' '/^[0-9][0-9][0-9][0-9]\t[a-z]+, [a-z]+\t/ { print $1; exit }' "$1"
}
