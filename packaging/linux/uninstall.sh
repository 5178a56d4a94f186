#!/bin/sh
# Removes what Corvella's install.sh installed for you, and the working file.
# Puzzles you added to ~/.local/lib/corvella/corvella/ stay, with that folder.
set -eu
dest=$HOME/.local/lib/corvella
manifest=$dest/.installed
quiet=${1:-}
[ -f "$manifest" ] || { echo "uninstall.sh: Corvella is not installed in $dest" >&2; exit 1; }

while IFS= read -r file; do
  case "$file" in
    */bin/corvella)  # only the link that still leads to this install
      [ "$(readlink "$file" 2>/dev/null)" = "$dest/corvella.exe" ] && rm -f "$file" ;;
    *) rm -f "$file" ;;
  esac
done <"$manifest"
rm -f "$dest/dalvisk.lim" "$manifest"
# Folders left empty go; the puzzle folder holding your own puzzles does not.
find "$dest" -depth -type d -empty -delete 2>/dev/null || true
if [ "$quiet" != --quiet ]; then
  if [ -d "$dest" ]; then
    echo "Corvella is removed; your own puzzles stay in $dest/corvella."
  else
    echo "Corvella is removed."
  fi
fi
