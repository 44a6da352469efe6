; The Windows installer that scripts/package.sh builds with makensis. It puts the VST3 bundle into
; the standard 64-bit VST3 folder (Common Files\VST3), the manual into the program folder, and
; registers the uninstaller in Add/Remove Programs. /S installs and uninstalls silently.
;
; Defined by scripts/package.sh on makensis' command line:
;   VERSION      the project's version (CMakeLists.txt)
;   VST3_BUNDLE  the cross-built Kestrova.vst3 folder
;   DOCS         the folder holding manual.md and its images/ folder
;   LICENSE      the licence file
;   OUTFILE      where the installer is written

; A 64-bit installer, like the plug-in it carries: 32-bit Windows refuses to start it with its own
; message ("This app can't run on your PC") before anything is written, and it runs under the
; 64-bit Wine the package tests use.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kestrova"
!define BUNDLE_DIR "$COMMONFILES64\VST3\Kestrova.vst3"

Name "Kestrova ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Kestrova"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "Kestrova"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "Kestrova ${VERSION} installer"
VIAddVersionKey "CompanyName" "Kestrova"
VIAddVersionKey "LegalCopyright" "GNU General Public License, version 3 or later"

Page license
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles
LicenseData "${LICENSE}"

; The 64-bit registry view, where 64-bit Windows lists installed programs.
Function .onInit
    SetRegView 64
FunctionEnd

Section "Kestrova"
    SetOutPath "${BUNDLE_DIR}"
    File /r "${VST3_BUNDLE}\*"

    SetOutPath "$INSTDIR"
    File "/oname=LICENSE.txt" "${LICENSE}"
    File "${DOCS}\manual.md"
    SetOutPath "$INSTDIR\images"
    File "${DOCS}\images\*.png"

    WriteUninstaller "$INSTDIR\Uninstall.exe"

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Kestrova ${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Kestrova"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Function un.onInit
    SetRegView 64
FunctionEnd

; Removes what the section above put there: the bundle folder is ours alone; the program folder is
; emptied file by file and removed only when nothing else was left in it.
Section "Uninstall"
    RMDir /r "${BUNDLE_DIR}"
    RMDir "$COMMONFILES64\VST3"

    Delete "$INSTDIR\images\*.png"
    RMDir "$INSTDIR\images"
    Delete "$INSTDIR\manual.md"
    Delete "$INSTDIR\LICENSE.txt"
    Delete "$INSTDIR\Uninstall.exe"
    RMDir "$INSTDIR"

    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
