; The setup program for 64-bit Windows. makensis gets from scripts/windows-package.sh:
;   /DVERSION=1.01  /DSTAGE=<folder with the installed program>  /DOUTFILE=<setup.exe>  /DLICENSE=<LICENSE>
;   /DSIZE_KB=<size of STAGE>  /DUNINSTALL_LIST=<.nsh that deletes exactly the files of STAGE>
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!define PRODUCT "KORVANTE Modbus-Master"
!define WINDOW_EXE "KorvanteModbusMaster.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\KORVANTE Modbus-Master"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\KORVANTE\Modbus-Master"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "x64.nsh"

!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\${WINDOW_EXE}"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
; German first: it is the program's own language and the fallback for every other system language.
!insertmacro MUI_LANGUAGE "German"
!insertmacro MUI_LANGUAGE "English"

LangString ProgramRunning ${LANG_GERMAN} "${PRODUCT} oder kmm läuft noch. Bitte beenden Sie das Programm und klicken Sie dann auf Wiederholen."
LangString ProgramRunning ${LANG_ENGLISH} "${PRODUCT} or kmm is still running. Please close the program, then click Retry."
LangString NeedsWindows64 ${LANG_GERMAN} "${PRODUCT} braucht ein 64-Bit-Windows."
LangString NeedsWindows64 ${LANG_ENGLISH} "${PRODUCT} needs a 64-bit Windows."

; A program file that cannot be opened for writing is in use: a running window or kmm. Asks to close
; it; silent, or when the user cancels, the setup ends with exit code 2 and overwrites nothing.
!macro WaitUntilClosed un
Function ${un}WaitUntilClosed
  ${Do}
    StrCpy $1 0
    ${ForEach} $2 0 1 + 1
      ${If} $2 == 0
        StrCpy $3 "$INSTDIR\${WINDOW_EXE}"
      ${Else}
        StrCpy $3 "$INSTDIR\kmm.exe"
      ${EndIf}
      ${If} ${FileExists} "$3"
        ClearErrors
        FileOpen $0 "$3" a
        ${If} ${Errors}
          StrCpy $1 1
        ${Else}
          FileClose $0
        ${EndIf}
      ${EndIf}
    ${Next}
    ${If} $1 == 0
      Return
    ${EndIf}
    ${If} ${Silent}
      SetErrorLevel 2
      Quit
    ${EndIf}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(ProgramRunning)" IDRETRY +3
    SetErrorLevel 2
    Quit
  ${Loop}
FunctionEnd
!macroend
!insertmacro WaitUntilClosed ""
!insertmacro WaitUntilClosed "un."

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP "$(NeedsWindows64)" /SD IDOK
    SetErrorLevel 2
    Quit
  ${EndIf}
  SetRegView 64
FunctionEnd

Function un.onInit
  SetRegView 64
FunctionEnd

; Over an older version the files are replaced; the remembered choices of the window stay where
; the program keeps them (HKEY_CURRENT_USER\Software\KORVANTE), untouched by setup and uninstall.
Section "Install"
  Call WaitUntilClosed
  SetOutPath "$INSTDIR"
  File /r "${STAGE}\*.*"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  SetShellVarContext all
  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\${WINDOW_EXE}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "KORVANTE"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${WINDOW_EXE}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
SectionEnd

Section "Uninstall"
  Call un.WaitUntilClosed
  SetShellVarContext all
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  ; Only what the setup put there: a folder chosen by the user may hold other files.
  !include "${UNINSTALL_LIST}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  RMDir "$INSTDIR\.."
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
