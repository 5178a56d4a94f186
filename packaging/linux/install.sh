#!/bin/sh
# Installs Corvella for you alone, from the folder this script is in:
#   ~/.local/lib/corvella/     the programs, their Qt, fonts and the puzzles
#   ~/.local/bin/corvella      the command, a link to the launcher
#   ~/.local/share/...         the desktop entry, icons and AppStream data
#   ~/.config/fontconfig/conf.d/60-corvella-fonts.conf   the window's fonts
# No administrator rights are needed. An earlier install is removed first;
# puzzles you added to it stay. ~/.local/lib/corvella/uninstall.sh removes it.
set -eu
here=$(cd "$(dirname "$0")" && pwd -P)
dest=$HOME/.local/lib/corvella
bin=$HOME/.local/bin
data=${XDG_DATA_HOME:-$HOME/.local/share}
config=${XDG_CONFIG_HOME:-$HOME/.config}
manifest=$dest/.installed

[ -x "$here/corvella.exe" ] || { echo "install.sh: no corvella.exe beside this script" >&2; exit 1; }
[ "$here" != "$dest" ] || { echo "install.sh: already installed here" >&2; exit 1; }
if [ -f "$manifest" ]; then
  "$here/uninstall.sh" --quiet
fi

mkdir -p "$dest/corvella" "$bin" "$data/applications" "$data/metainfo" \
  "$data/icons/hicolor/scalable/apps" "$data/icons/hicolor/32x32/apps" "$config/fontconfig/conf.d"
: >"$manifest.new"
place() {  # place SOURCE TARGET: copy one file and remember it
  cp -P "$1" "$2"
  printf '%s\n' "$2" >>"$manifest.new"
}
fill() {  # fill TEMPLATE PLACEHOLDER VALUE TARGET: the template with the value put in
  while IFS= read -r line; do
    case "$line" in
      *"$2"*) printf '%s%s%s\n' "${line%%"$2"*}" "$3" "${line#*"$2"}" ;;
      *) printf '%s\n' "$line" ;;
    esac
  done <"$1" >"$4"
  printf '%s\n' "$4" >>"$manifest.new"
}
# The folder as the archive has it (the puzzles it brings, not others in the
# puzzle folder); the working file is the launcher's.
(cd "$here" && find corvella.exe morlavin.exe qt.conf uninstall.sh lib plugins fonts corvella \
   \( -type f -o -type l \) -print) | while IFS= read -r file; do
  mkdir -p "$dest/$(dirname "$file")"
  place "$here/$file" "$dest/$file"
done

ln -sfn "$dest/corvella.exe" "$bin/corvella"
printf '%s\n' "$bin/corvella" >>"$manifest.new"

# The desktop entry names the launcher by its path, quoted as desktop entries
# quote: a backslash, quote, backquote or dollar escaped, % doubled.
exec_path=$(printf '%s' "$dest/corvella.exe" | sed -e 's/\\/\\\\\\\\/g' -e 's/["`$]/\\\\&/g' -e 's/%/%%/g')
fill "$here/share/applications/org.corvella.Corvella.desktop.in" @CORVELLA_INSTALLED_LAUNCHER@ "$exec_path" \
  "$data/applications/org.corvella.Corvella.desktop"
place "$here/share/metainfo/org.corvella.Corvella.metainfo.xml" "$data/metainfo/org.corvella.Corvella.metainfo.xml"
place "$here/share/icons/hicolor/scalable/apps/org.corvella.Corvella.svg" \
  "$data/icons/hicolor/scalable/apps/org.corvella.Corvella.svg"
place "$here/share/icons/hicolor/32x32/apps/org.corvella.Corvella.png" \
  "$data/icons/hicolor/32x32/apps/org.corvella.Corvella.png"

# Fontconfig is pointed at the fonts in the install, so the window finds
# Liberation Sans Narrow where the system has none.
font_dir=$(printf '%s' "$dest/fonts" | sed -e 's/&/\&amp;/g' -e 's/</\&lt;/g' -e 's/>/\&gt;/g')
fill "$here/share/fontconfig/corvella-fonts.conf" @FONT_DIR@ "$font_dir" \
  "$config/fontconfig/conf.d/60-corvella-fonts.conf"

mv "$manifest.new" "$manifest"

echo "Corvella is installed in $dest."
case ":$PATH:" in
  *":$bin:"*) echo "Start it with: corvella (or from your desktop's menu, Games)" ;;
  *) echo "Start it with: $bin/corvella (or from your desktop's menu, Games)" ;;
esac
echo "To remove it: $dest/uninstall.sh"
