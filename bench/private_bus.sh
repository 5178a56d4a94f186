# Sourced by the benchmarks: a D-Bus session of the run's own, so no program
# waits on a failed bus start; where none can be started, an address that
# answers at once.
#   private_bus_start WORK_DIR    sets DBUS_SESSION_BUS_ADDRESS
#   private_bus_stop
private_bus_pid=
private_bus_start() {
  local bus
  bus=$(dbus-daemon --session --fork --print-address=1 --print-pid=1 --nopidfile 2>/dev/null) || bus=
  if [ -n "$bus" ]; then
    export DBUS_SESSION_BUS_ADDRESS=$(echo "$bus" | sed -n 1p)
    private_bus_pid=$(echo "$bus" | sed -n 2p)
  else
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$1/no-bus"
  fi
}
private_bus_stop() {
  [ -n "$private_bus_pid" ] && kill "$private_bus_pid" 2>/dev/null || true
}
