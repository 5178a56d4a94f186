# Writes the NSIS lines that install and uninstall the bundled puzzles, with
# their credits and licence, by name, so that the uninstaller removes exactly
# those and leaves the user's own alone.
#   cmake -DBUNDLE=dir -DLIST=puzzles.nsh -P list_puzzles.cmake
file(GLOB puzzles RELATIVE ${BUNDLE}/corvella ${BUNDLE}/corvella/morlavin_[0-9][0-9][0-9][0-9].lim)
list(SORT puzzles)
list(APPEND puzzles CREDITS.md LICENSE-CC-BY-SA-4.0.txt)
set(install "!macro CorvellaInstallPuzzles\n")
set(uninstall "!macro CorvellaUninstallPuzzles\n")
foreach(name IN LISTS puzzles)
  string(APPEND install "  File \"${BUNDLE}/corvella/${name}\"\n")
  string(APPEND uninstall "  Delete \"$INSTDIR\\corvella\\${name}\"\n")
endforeach()
string(APPEND install "!macroend\n")
string(APPEND uninstall "!macroend\n")
file(WRITE ${LIST}.new "${install}${uninstall}")
file(COPY_FILE ${LIST}.new ${LIST} ONLY_IF_DIFFERENT)
file(REMOVE ${LIST}.new)
