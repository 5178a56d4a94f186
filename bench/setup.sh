# Sourced by the benchmarks that run windows: a work folder of their own, and
# at exit the X server and D-Bus session they started there stopped and the
# folder removed.
#   bench_setup NAME    sets $work to a fresh /tmp/corvella-bench-NAME-XXXXXX
bench_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$bench_here/../tests/x_session.sh"
source "$bench_here/private_bus.sh"

bench_cleanup() {
  x_session_stop
  private_bus_stop
  rm -rf "$work"
}

bench_setup() {
  work=$(mktemp -d "/tmp/corvella-bench-$1-XXXXXX")
  trap bench_cleanup EXIT
}
