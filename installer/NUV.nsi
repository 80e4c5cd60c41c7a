; The NUV installer, built on Linux with makensis:
;   makensis -DDIST=<dist/NUV> -DLISTS=<folder> -DOUTFILE=<NUV-Setup.exe> NUV.nsi
; (absolute paths: makensis works in this folder)
; NUV keeps its settings, contact list and messages in its own folder, so
; it installs per user into a folder the player can write to, and the
; uninstaller removes only what it installed unless asked for the rest
; (the "Settings, contacts and messages" part, or /REMOVEDATA when silent).

Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel user

!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "Sections.nsh"

!system 'bash ./filelists.sh "${DIST}" "${LISTS}"' = 0

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\NUV"

Name "NUV"
BrandingText "NUV"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\NUV"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"

Page directory
Page instfiles
UninstPage components
UninstPage instfiles

Section "NUV"
    !include "${LISTS}/install.nsh"
    WriteUninstaller "$INSTDIR\Uninstall.exe"

    ; Shortcuts start NUV.EXE in its own folder: it reads and writes
    ; NUV.ini, list.dat and Data relative to the current directory.
    SetOutPath "$INSTDIR"
    CreateDirectory "$SMPROGRAMS\NUV"
    CreateShortCut "$SMPROGRAMS\NUV\NUV.lnk" "$INSTDIR\NUV.EXE"
    CreateShortCut "$SMPROGRAMS\NUV\Uninstall NUV.lnk" "$INSTDIR\Uninstall.exe"
    CreateShortCut "$DESKTOP\NUV.lnk" "$INSTDIR\NUV.EXE"

    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "NUV"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\NUV.EXE"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "un.NUV"
    SectionIn RO
    ; The records NUV.EXE writes beside its built-in ads go with the ads.
    Delete "$INSTDIR\Ads\*.adi"
    !include "${LISTS}/uninstall.nsh"
    Delete "$SMPROGRAMS\NUV\NUV.lnk"
    Delete "$SMPROGRAMS\NUV\Uninstall NUV.lnk"
    RMDir "$SMPROGRAMS\NUV"
    Delete "$DESKTOP\NUV.lnk"
SectionEnd

; Off unless chosen: the player's own files. Received files stay in any case.
Section /o "un.Settings, contacts and messages" UNSEC_DATA
    Delete "$INSTDIR\NUV.ini"
    Delete "$INSTDIR\list.dat"
    Delete "$INSTDIR\news.dat"
    Delete "$INSTDIR\news.old"
    Delete "$INSTDIR\q2serv.txt"
    RMDir /r "$INSTDIR\Data"
    RMDir /r "$INSTDIR\Logs"
SectionEnd

; Last, so that the uninstaller stays listed until everything else is done.
Section "-un.Folder"
    Delete "$INSTDIR\Uninstall.exe"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
    RMDir "$INSTDIR"
SectionEnd

Function un.onInit
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/REMOVEDATA" $1
    ${IfNot} ${Errors}
        !insertmacro SelectSection ${UNSEC_DATA}
    ${EndIf}
FunctionEnd
