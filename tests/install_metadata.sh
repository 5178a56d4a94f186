#!/usr/bin/env bash
# Installs into a fresh prefix and checks what desktops read: the desktop
# entry, the icons and the AppStream data, and the command link.
# Usage: install_metadata.sh BUILD_DIR   (exit 77: validators missing)
set -euo pipefail
build=$1
for tool in desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
prefix=$(mktemp -d /tmp/corvella-install-XXXXXX)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
desktop-file-validate "$prefix/share/applications/org.corvella.Corvella.desktop"
appstreamcli validate --no-net "$prefix/share/metainfo/org.corvella.Corvella.metainfo.xml"
test -f "$prefix/share/icons/hicolor/scalable/apps/org.corvella.Corvella.svg"
test "$(identify -format %wx%h "$prefix/share/icons/hicolor/32x32/apps/org.corvella.Corvella.png")" = 32x32
test "$(readlink -f "$prefix/bin/corvella")" = "$(readlink -f "$prefix/lib/corvella/corvella.exe")"
exec_line=$(grep '^Exec=' "$prefix/share/applications/org.corvella.Corvella.desktop")
test "$exec_line" = "Exec=\"$prefix/lib/corvella/corvella.exe\""
test "$(ls "$prefix/lib/corvella/corvella" | wc -l)" -ge 12
# The puzzles' credits and licence are installed with them.
test -f "$prefix/lib/corvella/corvella/CREDITS.md"
test -f "$prefix/lib/corvella/corvella/LICENSE-CC-BY-SA-4.0.txt"
echo "install metadata: 1 passed, 0 failed"
