# Sourced by the tests and benchmarks that need a real X server of their own.
#   x_session_start WORKDIR [--wm]
# starts Xvfb (1280 x 800, or X_SESSION_SCREEN as WIDTHxHEIGHT) on a free
# display, and openbox with --wm, exports DISPLAY and a private XDG_RUNTIME_DIR
# under WORKDIR, and records the pids in X_SESSION_PIDS; x_session_stop ends
# them. Returns 1 when Xvfb does not start. The server keeps its screen when
# its last program leaves (-noreset), as a desktop's does.
X_SESSION_PIDS=()

x_session_start() {
  local work=$1 wm=${2:-} number
  exec {x_session_fd}<> <(:)
  Xvfb -displayfd "$x_session_fd" -screen 0 "${X_SESSION_SCREEN:-1280x800}x24" -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
  X_SESSION_PIDS+=($!)
  read -r -t 10 number <&"$x_session_fd" || return 1
  exec {x_session_fd}>&-
  export DISPLAY=":$number"
  export XDG_RUNTIME_DIR="$work/runtime"
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
  unset QT_QPA_PLATFORM
  if [ "$wm" = --wm ]; then
    openbox >"$work/openbox.log" 2>&1 &
    X_SESSION_PIDS+=($!)
    # openbox owns the screen's window-manager selection once it is ready.
    local until=$((SECONDS + 10))
    until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
      [ $SECONDS -lt $until ] || return 1
      sleep 0.1
    done
  fi
}

x_session_stop() {
  local pid
  for pid in "${X_SESSION_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  X_SESSION_PIDS=()
}
