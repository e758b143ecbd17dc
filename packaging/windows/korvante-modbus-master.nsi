; The setup program for 64-bit Windows. makensis gets from scripts/windows-package.sh:
;   /DVERSION=1.01  /DSTAGE=<folder with the installed program>  /DOUTFILE=<setup.exe>  /DLICENSE=<LICENSE>
;   /DSIZE_KB=<size of STAGE>  /DFILE_LIST=<the files of STAGE, one a line, relative, ASCII>
;   /DUNINSTALL_LIST=<.nsh that deletes exactly the files and folders of STAGE>
; Exit codes of a silent setup: 2 the program runs, 3 the folder lies outside Program Files.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!define PRODUCT "KORVANTE Modbus-Master"
!define WINDOW_EXE "KorvanteModbusMaster.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\KORVANTE Modbus-Master"
!define FILE_LIST_NAME "installed-files.txt"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\KORVANTE\Modbus-Master"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "x64.nsh"
!include "FileFunc.nsh"
!include "TextFunc.nsh"

!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE DirectoryLeave
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
; The finish page starts nothing: a program started from here would run with the setup's
; administrator rights, registry and dialogs. The start menu entry starts it as the user.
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
LangString NeedsProgramFiles ${LANG_GERMAN} "Bitte wählen Sie einen Ordner in $PROGRAMFILES64. Nur dort können allein Administratoren die Programmdateien ändern; in einem anderen Ordner könnte jeder Benutzer sie austauschen."
LangString NeedsProgramFiles ${LANG_ENGLISH} "Please choose a folder inside $PROGRAMFILES64. Only there can administrators alone change the program files; in another folder any user could replace them."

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

; $0 = 1 when $INSTDIR lies inside Program Files (64- or 32-bit), whose rights let only
; administrators change the files: elsewhere a user could replace a DLL that an administrator runs.
Function InProgramFiles
  StrCpy $0 0
  StrCpy $1 "$INSTDIR"
  ; The folder need not exist yet, so no full path is asked of the system: a ".." refuses it.
  StrLen $2 $1
  ${For} $3 0 $2
    StrCpy $4 $1 3 $3
    ${If} $4 == "\.."
    ${OrIf} $4 == "/.."
      Return
    ${EndIf}
  ${Next}
  ${ForEach} $2 0 1 + 1
    ${If} $2 == 0
      StrCpy $3 "$PROGRAMFILES64\"
    ${Else}
      StrCpy $3 "$PROGRAMFILES32\"
    ${EndIf}
    StrLen $4 $3
    StrCpy $5 $1 $4
    ${If} $5 == $3 ; StrCmp ignores case, as Windows does in paths
      StrCpy $0 1
    ${EndIf}
  ${Next}
FunctionEnd

Function DirectoryLeave
  Call InProgramFiles
  ${If} $0 == 0
    MessageBox MB_ICONEXCLAMATION "$(NeedsProgramFiles)"
    Abort
  ${EndIf}
FunctionEnd

; Deletes the files that $INSTDIR\${FILE_LIST_NAME} names and every folder that this leaves empty.
; The names of files that stay (held by another program) land in $PLUGINSDIR\kept.txt.
!macro RemoveListed un
Function ${un}RemoveListed
  InitPluginsDir
  FileOpen $4 "$PLUGINSDIR\kept.txt" w
  ClearErrors
  FileOpen $5 "$INSTDIR\${FILE_LIST_NAME}" r
  ${IfNot} ${Errors}
    ${Do}
      ClearErrors
      FileRead $5 $6
      ${If} ${Errors}
        ${Break}
      ${EndIf}
      ${TrimNewLines} "$6" $6
      ${If} $6 == ""
        ${Continue}
      ${EndIf}
      Delete "$INSTDIR\$6"
      ${If} ${FileExists} "$INSTDIR\$6"
        FileWrite $4 "$6$\r$\n"
        ${Continue}
      ${EndIf}
      ${GetParent} "$INSTDIR\$6" $7
      ${DoWhile} $7 != "$INSTDIR"
        RMDir "$7"
        ${GetParent} "$7" $7
        ${If} $7 == ""
          ${Break}
        ${EndIf}
      ${Loop}
    ${Loop}
    FileClose $5
  ${EndIf}
  FileClose $4
FunctionEnd
!macroend
!insertmacro RemoveListed ""
!insertmacro RemoveListed "un."

; What the version being replaced installed goes first, so that none of its files is left to be
; loaded beside the new ones. A version from before the list is removed by its own uninstaller.
Function RemovePreviousVersion
  ${If} ${FileExists} "$INSTDIR\${FILE_LIST_NAME}"
    Call RemoveListed
  ${ElseIf} ${FileExists} "$INSTDIR\uninstall.exe"
    ExecWait '"$INSTDIR\uninstall.exe" /S _?=$INSTDIR'
  ${EndIf}
FunctionEnd

; The list of this version, and the files of the replaced one that could not be removed, so that
; the uninstaller removes them too.
Function WriteFileList
  File "/oname=$INSTDIR\${FILE_LIST_NAME}" "${FILE_LIST}"
  ${If} ${FileExists} "$PLUGINSDIR\kept.txt"
    FileOpen $4 "$PLUGINSDIR\kept.txt" r
    FileOpen $5 "$INSTDIR\${FILE_LIST_NAME}" a
    FileSeek $5 0 END
    ${Do}
      ClearErrors
      FileRead $4 $6
      ${If} ${Errors}
        ${Break}
      ${EndIf}
      FileWrite $5 $6
    ${Loop}
    FileClose $5
    FileClose $4
  ${EndIf}
FunctionEnd

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP "$(NeedsWindows64)" /SD IDOK
    SetErrorLevel 2
    Quit
  ${EndIf}
  SetRegView 64
  ${If} ${Silent}
    Call InProgramFiles
    ${If} $0 == 0
      SetErrorLevel 3
      Quit
    ${EndIf}
  ${EndIf}
FunctionEnd

Function un.onInit
  SetRegView 64
FunctionEnd

; Over an older version its files are removed first; the remembered choices of the window stay where
; the program keeps them (HKEY_CURRENT_USER\Software\KORVANTE), untouched by setup and uninstall.
Section "Install"
  Call WaitUntilClosed
  Call RemovePreviousVersion
  SetOutPath "$INSTDIR"
  File /r "${STAGE}\*.*"
  Call WriteFileList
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
  ; Only what the setups put there, as their list says: the folder may hold other files.
  Call un.RemoveListed
  !include "${UNINSTALL_LIST}"
  Delete "$INSTDIR\${FILE_LIST_NAME}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  RMDir "$INSTDIR\.."
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
