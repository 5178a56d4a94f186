#!/bin/sh
# Builds the contact-sheet maker with the machine's Qt 6 and renders every
# pictogram into sheets: make_sheets.sh [OUT_PREFIX] [contact_sheet options].
# It builds outside the source tree, so it never meets a CMake build folder.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
prefix=${1:-/tmp/picto/sheets/pictograms}
[ $# -gt 0 ] && shift
bin=${TMPDIR:-/tmp}/corvella_contact_sheet
if [ ! -x "$bin" ] || [ "$here/contact_sheet.cpp" -nt "$bin" ]; then
  # shellcheck disable=SC2046  # pkg-config's flags are meant to split
  g++ -std=c++20 -O1 -fPIC "$here/contact_sheet.cpp" -o "$bin" $(pkg-config --cflags --libs Qt6Gui Qt6Svg)
fi
mkdir -p "$(dirname "$prefix")"
exec "$bin" "$@" "$prefix" "$here/../../pictograms"
