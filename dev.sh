#!/usr/bin/env bash
# Sets up a Debian 12 machine for Corvella and builds it.
#   ./dev.sh run                     install what is missing, build, open the launcher over the bundled puzzles
#   ./dev.sh test [linux|windows]    install what is missing, build, run every test: the Linux
#                                    leg, then the Windows leg (cross-built, run under Wine);
#                                    name a leg to run only that one
#   ./dev.sh bench                   install what is missing, build, print the benchmark table
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")"
build=${CORVELLA_BUILD_DIR:-build}
win_build=${CORVELLA_WIN_BUILD_DIR:-build-win}      # x86_64: built, run and tested under Wine
win32_build=${CORVELLA_WIN32_BUILD_DIR:-build-win32}  # i686: built only, this kernel cannot run it

# Hunspell with Debian's Italian word lists is for the editor's checks on the puzzles.
build_packages=(g++ cmake make libgtest-dev qt6-base-dev qt6-svg-dev libgl-dev qt6-qpa-plugins pkg-config libimagequant-dev libspng-dev
                fonts-liberation fonts-liberation2 zlib1g-dev libxcb-randr0-dev
                libhunspell-dev hunspell-it witalian)
# The Linux archive: Qt's Wayland plugins to carry, patchelf to point the
# copied Qt at its neighbours, and fc-match for its test of the fonts.
archive_packages=(qt6-wayland patchelf fontconfig)
# A real X server, a window manager and screenshot tools for the end-to-end test;
# xrandr splits the screen into monitors for the player's work-area test.
test_packages=(xvfb xdotool x11-utils x11-xserver-utils imagemagick openbox desktop-file-utils appstream)
# Xlib and XTest time windows and their pixels and press buttons for the benchmarks;
# feh and gpicview are the peers the player is measured against; the run has a
# D-Bus session of its own.
bench_packages=(xvfb libx11-dev libxtst-dev feh gpicview dbus)
# The Windows leg: mingw-w64 cross compilers (posix threads), Wine to run the
# tests, and an X server, window manager and screenshots for the window's test;
# zlib built for mingw (the player's core inflates PNG text with it); NSIS for
# the installer, and Qt with its SVG module and libimagequant for the build machine's
# program that draws the puzzles as PNG.
windows_packages=(cmake make libgtest-dev g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix wine64
                  libz-mingw-w64-dev fonts-liberation xvfb xdotool x11-utils imagemagick openbox nsis
                  g++ qt6-base-dev qt6-svg-dev libgl-dev qt6-qpa-plugins pkg-config libimagequant-dev)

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

# The steps are chained with &&: a leg run as `leg || status=1` does so without errexit.
configure_and_build() {
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null &&
    cmake --build "$build" -j "$(nproc)"
}

linux_leg() {
  install_missing "${build_packages[@]}" "${test_packages[@]}" "${archive_packages[@]}" &&
    configure_and_build &&
    cmake --build "$build" --target package >/dev/null &&
    (cd "$build" && ctest --output-on-failure -j 2)
}

windows_leg() {
  install_missing "${windows_packages[@]}" &&
    cmake -S . -B "$win_build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake >/dev/null &&
    cmake --build "$win_build" -j "$(nproc)" &&
    cmake -S . -B "$win32_build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake >/dev/null &&
    cmake --build "$win32_build" -j "$(nproc)" &&
    (cd "$win_build" && ctest --output-on-failure -j 2)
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
    case "${2:-all}" in
      linux) linux_leg ;;
      windows) windows_leg ;;
      all)
        # Both legs run, so that one failing still shows how the other fares.
        status=0
        linux_leg || status=1
        windows_leg || status=1
        exit $status
        ;;
      *)
        echo "usage: $0 test [linux|windows]" >&2
        exit 2
        ;;
    esac
    ;;
  bench)
    install_missing "${build_packages[@]}" "${bench_packages[@]}"
    configure_and_build
    exec bench/run.sh "$build"
    ;;
  *)
    echo "usage: $0 run|test [linux|windows]|bench" >&2
    exit 2
    ;;
esac
