#!/usr/bin/env bash
# Sets up a Debian 12 machine for Corvella and builds it.
#   ./dev.sh run    install what is missing, build, open the launcher over the bundled puzzles
#   ./dev.sh test   install what is missing, build, run every test
#   ./dev.sh bench  install what is missing, build, print the benchmark table
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")"
build=${CORVELLA_BUILD_DIR:-build}

build_packages=(g++ cmake make libgtest-dev qt6-base-dev qt6-svg-dev libgl-dev qt6-qpa-plugins
                fonts-liberation fonts-liberation2 zlib1g-dev)
# A real X server, a window manager and screenshot tools for the end-to-end test.
test_packages=(xvfb xdotool x11-utils imagemagick openbox desktop-file-utils appstream)
# Xlib and XTest time windows and their pixels and press buttons for the benchmarks;
# feh and gpicview are the peers the player is measured against; the run has a
# D-Bus session of its own.
bench_packages=(xvfb libx11-dev libxtst-dev feh gpicview dbus)

install_missing() {
  local missing=()
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
      missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

configure_and_build() {
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" -j "$(nproc)"
}

case "${1:-}" in
  run)
    install_missing "${build_packages[@]}"
    configure_and_build
    if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
      echo "No display to open the window on; without a desktop, try: xvfb-run ./dev.sh run" >&2
      exit 1
    fi
    exec "$build/bundle/corvella.exe"
    ;;
  test)
    install_missing "${build_packages[@]}" "${test_packages[@]}"
    configure_and_build
    cd "$build"
    exec ctest --output-on-failure -j 2
    ;;
  bench)
    install_missing "${build_packages[@]}" "${bench_packages[@]}"
    configure_and_build
    exec bench/run.sh "$build"
    ;;
  *)
    echo "usage: $0 run|test|bench" >&2
    exit 2
    ;;
esac
