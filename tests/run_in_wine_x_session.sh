#!/usr/bin/env bash
# Runs a Windows test program under Wine on a private X server with a window
# manager (wine_x_session.sh), for tests of windows.
# Usage: run_in_wine_x_session.sh [--dpi DPI] PREFIX PROGRAM [ARGUMENTS...]   (exit 77: tools missing)
# --dpi sets the prefix's display scale and tells the program through
# CORVELLA_TEST_DPI; give each scale a prefix of its own.
set -euo pipefail
dpi=
if [ "${1:-}" = --dpi ]; then dpi=$2; shift 2; fi
prefix=$1; shift
for tool in Xvfb openbox xprop /usr/lib/wine/wine64; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
work=$(mktemp -d /tmp/corvella-wine-x-XXXXXX)
source "$(dirname "$(readlink -f "$0")")/wine_x_session.sh"
trap 'wine_x_session_stop; rm -rf "$work"' EXIT
wine_x_session_start "$work" "$prefix" $dpi || { echo "FAIL: no X server or Wine session"; exit 1; }
CORVELLA_TEST_DPI=${dpi:-96} /usr/lib/wine/wine64 "$@"
