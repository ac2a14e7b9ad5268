; SPDX-License-Identifier: MIT
; The Windows edition's installer (NSIS 3), made by windows/Package.cmake after the zip from the
; same staged files:
;   makensis -DVERSION=... -DOUTFILE=... -DICON=... -DFILES=... -DUNFILES=... -DLICENSE=... \
;            -DSIZE_KB=... windows/installer.nsi
; FILES and UNFILES are the lists of the staged files to install and to remove, made by
; Package.cmake in a fixed order.
;
; For the user alone by default, with no administrator rights (%LOCALAPPDATA%\Programs\Vestrel,
; the Start menu entries and the uninstaller's entry in Apps & features under the user's own
; keys). Started "as administrator", it also offers to install for all users (Program Files, the
; common Start menu), as /AllUsers does with /S; /CurrentUser picks the default. The Start menu
; gets "Vestrel" (vestrel.exe --xdg: the settings in %APPDATA%\vestrel) and "Vestrel command
; prompt" (cmd with the programs on its PATH); a desktop shortcut is a choice, off by default.
; The uninstaller removes the installed files, the entries and the shortcuts, and leaves the
; user's settings (%APPDATA%\vestrel) where they are.

; A 64-bit installer for the 64-bit programs (also what wine64 alone runs).
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true

!define PRODUCT "Vestrel"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vestrel"

!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_INSTALLMODE_DEFAULT_CURRENTUSER
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INSTALLMODE_INSTDIR "Vestrel"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_VALUENAME "InstallMode"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "InstallLocation"
!include MultiUser.nsh
!include MUI2.nsh
; No elevation is asked for: MultiUser's "Highest" would ask an administrator's consent even for
; a per-user installation. The all-users choice is offered only when the installer already runs
; with administrator rights.
RequestExecutionLevel user

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
BrandingText "${PRODUCT} ${VERSION}"
VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT} ${VERSION} setup"
VIAddVersionKey /LANG=0 "CompanyName" "The Vestrel authors"
VIAddVersionKey /LANG=0 "LegalCopyright" "Copyright (c) 2026 The Vestrel authors, MIT licence"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\vestrel.exe"
!define MUI_FINISHPAGE_RUN_PARAMETERS "--xdg"
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\README.txt"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Russian"

LangString SecProgram ${LANG_ENGLISH} "Vestrel and its command-line programs"
LangString SecProgram ${LANG_RUSSIAN} "Vestrel и программы командной строки"
LangString SecDesktop ${LANG_ENGLISH} "Desktop shortcut"
LangString SecDesktop ${LANG_RUSSIAN} "Ярлык на рабочем столе"
LangString PromptTip ${LANG_ENGLISH} "cmd with vestrel-qrb and vestrel-check on the PATH"
LangString PromptTip ${LANG_RUSSIAN} "cmd, в которой доступны vestrel-qrb и vestrel-check"
LangString AppTip ${LANG_ENGLISH} "QRB calculator for VHF and UHF contests"
LangString AppTip ${LANG_RUSSIAN} "Калькулятор QRB для УКВ-соревнований"

; The command prompt: cmd in the user's own folder, with the programs' folder first on PATH.
!define PROMPT_ARGS '/k "set "PATH=$INSTDIR;%PATH%" & cd /d "%USERPROFILE%" & vestrel-qrb --version"'

Section "!$(SecProgram)" SecMain
    SectionIn RO
    !include "${FILES}"
    SetOutPath "$INSTDIR"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    CreateDirectory "$SMPROGRAMS\Vestrel"
    CreateShortcut "$SMPROGRAMS\Vestrel\Vestrel.lnk" "$INSTDIR\vestrel.exe" "--xdg" \
        "$INSTDIR\vestrel.exe" 0 SW_SHOWNORMAL "" "$(AppTip)"
    CreateShortcut "$SMPROGRAMS\Vestrel\Vestrel command prompt.lnk" "$SYSDIR\cmd.exe" '${PROMPT_ARGS}' \
        "$INSTDIR\vestrel-qrb.exe" 0 SW_SHOWNORMAL "" "$(PromptTip)"

    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT} ${VERSION}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "The Vestrel authors"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\vestrel.exe,0"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallMode" "$MultiUser.InstallMode"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" \
        '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode'
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" \
        '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode /S'
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
SectionEnd

Section /o "$(SecDesktop)" SecDesktop
    CreateShortcut "$DESKTOP\Vestrel.lnk" "$INSTDIR\vestrel.exe" "--xdg" \
        "$INSTDIR\vestrel.exe" 0 SW_SHOWNORMAL "" "$(AppTip)"
SectionEnd

LangString DescMain ${LANG_ENGLISH} "The calculator, vestrel-qrb and vestrel-check, with their manuals, an example settings file and log, and the Start menu entries."
LangString DescMain ${LANG_RUSSIAN} "Калькулятор, vestrel-qrb и vestrel-check с руководствами, пример файла настроек и журнала, пункты меню «Пуск»."
LangString DescDesktop ${LANG_ENGLISH} "A shortcut to Vestrel on the desktop."
LangString DescDesktop ${LANG_RUSSIAN} "Ярлык Vestrel на рабочем столе."
!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
    !insertmacro MUI_DESCRIPTION_TEXT ${SecMain} $(DescMain)
    !insertmacro MUI_DESCRIPTION_TEXT ${SecDesktop} $(DescDesktop)
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Function .onInit
    !insertmacro MULTIUSER_INIT
FunctionEnd

; Only what the installer put there goes: a file of the user's own in the folder stays, and so
; does the folder then. The settings (%APPDATA%\vestrel) are the user's and stay.
Section "Uninstall"
    Delete "$DESKTOP\Vestrel.lnk"
    Delete "$SMPROGRAMS\Vestrel\Vestrel.lnk"
    Delete "$SMPROGRAMS\Vestrel\Vestrel command prompt.lnk"
    RMDir "$SMPROGRAMS\Vestrel"
    !include "${UNFILES}"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    ; The folder of the user's own programs, made by the installation when it was the first;
    ; removed only while empty.
    StrCmp $MultiUser.InstallMode "CurrentUser" 0 +2
        RMDir "$LOCALAPPDATA\Programs"
    DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd

Function un.onInit
    !insertmacro MULTIUSER_UNINIT
FunctionEnd
