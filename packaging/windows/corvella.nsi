; Corvella's per-user installer: launcher, player and bundled puzzles into
; %LOCALAPPDATA%\Programs\Corvella (writable, so the working file can live
; beside the launcher), a Start-menu shortcut and an "Apps & features" entry,
; all without administrator rights. /S installs and uninstalls silently.
; Built by the Windows build; the defines come from packaging/windows/CMakeLists.txt:
;   TARGET VERSION PUBLISHER WEB_ADDRESS PROGRAMS PUZZLES ICON OUTFILE
Unicode true
Target ${TARGET}
SetCompressor /SOLID lzma

!include MUI2.nsh
!include FileFunc.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Corvella"

Name "Corvella ${VERSION}"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\Corvella"
ShowInstDetails nevershow
ShowUninstDetails nevershow

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=1040 "ProductName" "Corvella"
VIAddVersionKey /LANG=1040 "FileDescription" "Installazione di Corvella"
VIAddVersionKey /LANG=1040 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1040 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1040 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1040 "LegalCopyright" "${PUBLISHER}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\corvella.exe"
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Italian"

; CorvellaInstallPuzzles and CorvellaUninstallPuzzles, one line per bundled puzzle.
!include "${PUZZLES}"

Function .onInit
  SetShellVarContext current
FunctionEnd

Function un.onInit
  SetShellVarContext current
FunctionEnd

Section
  SetOutPath "$INSTDIR"
  File "${PROGRAMS}/corvella.exe"
  File "${PROGRAMS}/morlavin.exe"
  SetOutPath "$INSTDIR\corvella"
  !insertmacro CorvellaInstallPuzzles
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortcut "$SMPROGRAMS\Corvella.lnk" "$INSTDIR\corvella.exe" "" "$INSTDIR\corvella.exe" 0

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Corvella"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\corvella.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  !if "${WEB_ADDRESS}" != ""
    WriteRegStr HKCU "${UNINSTALL_KEY}" "URLInfoAbout" "${WEB_ADDRESS}"
  !endif
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
  Delete "$INSTDIR\corvella.exe"
  Delete "$INSTDIR\morlavin.exe"
  ; The working file, and a staging copy a run may have left half-written.
  Delete "$INSTDIR\dalvisk.lim"
  Delete "$INSTDIR\dalvisk.lim.*.tmp"
  ; Only the puzzles installed here: those the user added stay, and so does their folder.
  !insertmacro CorvellaUninstallPuzzles
  RMDir "$INSTDIR\corvella"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\Corvella.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
