; The Windows installer of Бланкер, made by scripts/windows with NSIS:
;   makensis -DVERSION=6.3.1.0 -DSOURCE=build/windows/blanker -DFILES=files.nsh -DICON=blanker.ico -DOUTFILE=… installer.nsi
; FILES lists the top-level files and folders of SOURCE (as Delete and RMDir /r lines) so that the
; uninstaller takes away what was installed and nothing else, whatever folder was chosen.
; For the current user (into %LOCALAPPDATA%\Programs) or for all users (into
; Program Files, as an administrator); /S installs silently, /CurrentUser or
; /AllUsers chooses on the command line. The user's own files (%APPDATA%\Blanker:
; settings, layouts, the print journal) belong to the user: the uninstaller
; removes the program's folder, its Start-menu entry and its registry keys only.
; A 64-bit installer for a 64-bit program: it does not start on a 32-bit Windows at all.
Target amd64-unicode
SetCompressor /SOLID lzma

!define PRODUCT "Бланкер"
!define APPKEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Blanker"

!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_INSTALLMODE_INSTDIR "Blanker"
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_KEY "${APPKEY}"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_VALUENAME "InstallMode"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${APPKEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "InstallLocation"
!include MultiUser.nsh
!include MUI2.nsh

Name "${PRODUCT}"
OutFile "${OUTFILE}"
BrandingText "${PRODUCT} ${VERSION}"
VIProductVersion "${VERSION}"
VIAddVersionKey /LANG=1058 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1058 "FileDescription" "Встановлення програми ${PRODUCT}"
VIAddVersionKey /LANG=1058 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1058 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1058 "LegalCopyright" "Розробники програми ${PRODUCT}"

!define MUI_ABORTWARNING
!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\blanker.exe"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Ukrainian"

Function .onInit
  ; A folder named with /D= wins over the one of the install mode.
  StrCpy $0 $INSTDIR
  !insertmacro MULTIUSER_INIT
  ${If} $0 != ""
    StrCpy $INSTDIR $0
  ${EndIf}
FunctionEnd

Function un.onInit
  !insertmacro MULTIUSER_UNINIT
FunctionEnd

Section "Бланкер" SecProgram
  SectionIn RO
  SetOutPath "$INSTDIR"
  File /r "${SOURCE}\*.*"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\blanker.exe"
  WriteRegStr SHCTX "${APPKEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr SHCTX "${APPKEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${APPKEY}" "Publisher" "Розробники програми ${PRODUCT}"
  WriteRegStr SHCTX "${APPKEY}" "DisplayIcon" "$INSTDIR\blanker.exe"
  WriteRegStr SHCTX "${APPKEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${APPKEY}" "InstallMode" "$MultiUser.InstallMode"
  WriteRegStr SHCTX "${APPKEY}" "UninstallString" '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode'
  WriteRegStr SHCTX "${APPKEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode /S'
  WriteRegDWORD SHCTX "${APPKEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${APPKEY}" "NoRepair" 1
  ; "Open with" lists the program for grade sheets.
  WriteRegStr SHCTX "Software\Classes\Applications\blanker.exe\shell\open\command" "" '"$INSTDIR\blanker.exe" "%1"'
  WriteRegStr SHCTX "Software\Classes\Applications\blanker.exe" "FriendlyAppName" "${PRODUCT}"
  WriteRegStr SHCTX "Software\Classes\Applications\blanker.exe\SupportedTypes" ".xlsx" ""
  WriteRegStr SHCTX "Software\Classes\Applications\blanker.exe\SupportedTypes" ".xls" ""
  WriteRegStr SHCTX "Software\Classes\Applications\blanker.exe\SupportedTypes" ".ods" ""
  WriteRegStr SHCTX "Software\Classes\.xlsx\OpenWithList\blanker.exe" "" ""
  WriteRegStr SHCTX "Software\Classes\.xls\OpenWithList\blanker.exe" "" ""
  WriteRegStr SHCTX "Software\Classes\.ods\OpenWithList\blanker.exe" "" ""
SectionEnd

Section "Uninstall"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  !include "${FILES}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey SHCTX "${APPKEY}"
  DeleteRegKey SHCTX "Software\Classes\Applications\blanker.exe"
  DeleteRegKey SHCTX "Software\Classes\.xlsx\OpenWithList\blanker.exe"
  DeleteRegKey SHCTX "Software\Classes\.xls\OpenWithList\blanker.exe"
  DeleteRegKey SHCTX "Software\Classes\.ods\OpenWithList\blanker.exe"
SectionEnd
