# SPDX-License-Identifier: MIT
# Packs the Windows edition (make windows): cmake -DBUILD_DIR=... -DQT_PREFIX=... -DSOURCE_DIR=...
# -DVERSION=... -DSTRIP=... -DMINGW_DLLS="a|b|c" -DQT_TRANSLATIONS=... -DGROFF=... -DMAKENSIS=...
# -P windows/Package.cmake
#
# build-win/vestrel-VERSION-win64.zip holds one folder, vestrel-VERSION-win64, with the three
# programs, the Qt DLLs and the two plugins the window loads (platform, style), the MinGW runtime
# DLLs they need, Qt's Russian texts for its standard buttons, README.txt for Windows users,
# the manuals (manual\: the manual pages as text, and doc/WINDOWS.md), LICENSE.txt and the
# licence notices of everything shipped with the source of what is under the LGPL (licenses\),
# and an example Vestrel.ini and EDI log in examples\ (none beside the programs, where a double
# click would read it as the user's own). Texts have CR LF line ends. The programs and DLLs are
# stripped; every time stamp in the zip is the last commit's (SOURCE_DATE_EPOCH), so the zip is
# the same for the same sources.
#
# build-win/vestrel-VERSION-win64-setup.exe installs the same files (windows/installer.nsi,
# NSIS): the same time stamps and a file list in a fixed order, so it too is the same for the
# same sources.
cmake_policy(VERSION 3.25)
set(name vestrel-${VERSION}-win64)
set(stage ${BUILD_DIR}/package/${name})
file(REMOVE_RECURSE ${BUILD_DIR}/package)
file(MAKE_DIRECTORY ${stage}/platforms ${stage}/styles ${stage}/translations ${stage}/licenses
    ${stage}/examples ${stage}/manual)

foreach(program vestrel vestrel-qrb vestrel-check)
    file(COPY ${BUILD_DIR}/bin/${program}.exe DESTINATION ${stage})
endforeach()
foreach(dll Qt6Core Qt6Gui Qt6Widgets)
    file(COPY ${QT_PREFIX}/bin/${dll}.dll DESTINATION ${stage})
endforeach()
file(COPY ${QT_PREFIX}/plugins/platforms/qwindows.dll DESTINATION ${stage}/platforms)
# The style Qt gives widgets on Windows (loaded when present; without it, the plainer built-in one).
file(COPY ${QT_PREFIX}/plugins/styles/qwindowsvistastyle.dll DESTINATION ${stage}/styles)
string(REPLACE "|" ";" MINGW_DLLS "${MINGW_DLLS}")
foreach(dll IN LISTS MINGW_DLLS)
    file(COPY ${dll} DESTINATION ${stage})
endforeach()
if(EXISTS ${QT_TRANSLATIONS}/qtbase_ru.qm)
    file(COPY ${QT_TRANSLATIONS}/qtbase_ru.qm DESTINATION ${stage}/translations)
endif()
# Qt finds its plugin and texts beside the program.
file(WRITE ${stage}/qt.conf "[Paths]\nPrefix = .\nPlugins = .\nTranslations = translations\n")

file(GLOB binaries ${stage}/*.exe ${stage}/*.dll ${stage}/platforms/*.dll ${stage}/styles/*.dll)
foreach(binary IN LISTS binaries)
    execute_process(COMMAND ${STRIP} --strip-unneeded ${binary} COMMAND_ERROR_IS_FATAL ANY)
endforeach()

# crlf(<from> <to>): a text file with CR LF line ends, as Notepad and cmd's type show it.
function(crlf from to)
    file(READ ${from} text)
    string(REPLACE "\r\n" "\n" text "${text}")
    string(REPLACE "\n" "\r\n" text "${text}")
    file(WRITE ${to} "${text}")
endfunction()

file(READ ${SOURCE_DIR}/windows/README.txt readme)
string(REPLACE "@VERSION@" "${VERSION}" readme "${readme}")
file(WRITE ${BUILD_DIR}/package-README.txt "${readme}")
crlf(${BUILD_DIR}/package-README.txt ${stage}/README.txt)
file(REMOVE ${BUILD_DIR}/package-README.txt)
crlf(${SOURCE_DIR}/LICENSE ${stage}/LICENSE.txt)
# The examples as they are: Vestrel.ini has CR LF already, the log is read with any line ends.
file(COPY ${SOURCE_DIR}/doc/examples/Vestrel.ini ${SOURCE_DIR}/doc/examples/log.edi
    DESTINATION ${stage}/examples)
# Each program's manual page as plain text (no bold or underlining).
foreach(program vestrel vestrel-qrb vestrel-check)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8
                            ${GROFF} -man -Tutf8 -P-c -P-b -P-u -P-o ${BUILD_DIR}/doc/${program}.1
        OUTPUT_FILE ${BUILD_DIR}/package-${program}.txt COMMAND_ERROR_IS_FATAL ANY)
    crlf(${BUILD_DIR}/package-${program}.txt ${stage}/manual/${program}.txt)
    file(REMOVE ${BUILD_DIR}/package-${program}.txt)
endforeach()
# What differs on Windows.
crlf(${SOURCE_DIR}/doc/WINDOWS.md ${stage}/manual/WINDOWS.md)
foreach(notice ${QT_PREFIX}/LGPL-3.0-only.txt ${QT_PREFIX}/GPL-3.0-only.txt
        ${SOURCE_DIR}/windows/QT-NOTICE.txt ${SOURCE_DIR}/windows/QT-THIRD-PARTY.txt)
    get_filename_component(notice_name ${notice} NAME)
    crlf(${notice} ${stage}/licenses/${notice_name})
endforeach()
file(COPY ${QT_PREFIX}/debian-source.dsc DESTINATION ${stage}/licenses)
# Debian's copyright files of the MinGW-w64 runtime shipped (and linked into the programs).
crlf(/usr/share/doc/mingw-w64-common/copyright ${stage}/licenses/mingw-w64.txt)
crlf(/usr/share/doc/gcc-mingw-w64-base/copyright ${stage}/licenses/gcc-mingw-w64.txt)

# Every file gets the same time stamp, and zip (-X) stores no owners or extra times, in UTC: the
# same sources give the same zip.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(epoch $ENV{SOURCE_DATE_EPOCH})
else()
    set(epoch 1797292800) # 2026-12-15
endif()
file(GLOB_RECURSE files RELATIVE ${BUILD_DIR}/package ${stage}/*)
list(SORT files)
execute_process(COMMAND touch -h -d @${epoch} ${files}
    WORKING_DIRECTORY ${BUILD_DIR}/package COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE ${BUILD_DIR}/${name}.zip)
execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC zip -X -D -q -9 ${BUILD_DIR}/${name}.zip
                        ${files}
    WORKING_DIRECTORY ${BUILD_DIR}/package COMMAND_ERROR_IS_FATAL ANY)
file(SIZE ${BUILD_DIR}/${name}.zip size)
message(STATUS "${BUILD_DIR}/${name}.zip: ${size} bytes")

# The installer: the staged files in the order of the zip, each under its folder, and the
# uninstaller's list of the same files and folders, for windows/installer.nsi.
set(install_list "")
set(uninstall_list "")
set(folders "")
set(current "-")
foreach(file IN LISTS files)
    if(IS_DIRECTORY ${BUILD_DIR}/package/${file})
        continue()
    endif()
    string(REPLACE "${name}/" "" relative "${file}")
    get_filename_component(folder "${relative}" DIRECTORY)
    string(REPLACE "/" "\\" windows_file "${relative}")
    string(REPLACE "/" "\\" windows_folder "${folder}")
    if(NOT folder IN_LIST folders)
        list(APPEND folders "${folder}")
    endif()
    if(NOT folder STREQUAL current)
        set(current "${folder}")
        if(folder STREQUAL "")
            string(APPEND install_list "SetOutPath \"$INSTDIR\"\n")
        else()
            string(APPEND install_list "SetOutPath \"$INSTDIR\\${windows_folder}\"\n")
        endif()
    endif()
    string(APPEND install_list "File \"${BUILD_DIR}/package/${file}\"\n")
    string(APPEND uninstall_list "Delete \"$INSTDIR\\${windows_file}\"\n")
endforeach()
list(REVERSE folders)
foreach(folder IN LISTS folders)
    if(NOT folder STREQUAL "")
        string(REPLACE "/" "\\" windows_folder "${folder}")
        string(APPEND uninstall_list "RMDir \"$INSTDIR\\${windows_folder}\"\n")
    endif()
endforeach()
file(WRITE ${BUILD_DIR}/installer-files.nsh "${install_list}")
file(WRITE ${BUILD_DIR}/uninstaller-files.nsh "${uninstall_list}")
# Apps & features shows the installed size (kilobytes).
set(bytes 0)
foreach(file IN LISTS files)
    if(NOT IS_DIRECTORY ${BUILD_DIR}/package/${file})
        file(SIZE ${BUILD_DIR}/package/${file} file_size)
        math(EXPR bytes "${bytes} + ${file_size}")
    endif()
endforeach()
math(EXPR size_kb "(${bytes} + 1023) / 1024")
set(setup ${BUILD_DIR}/${name}-setup.exe)
file(REMOVE ${setup})
execute_process(COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${epoch}
                        ${MAKENSIS} -V2 -INPUTCHARSET UTF8 -DVERSION=${VERSION}
                        -DOUTFILE=${setup} -DICON=${BUILD_DIR}/windows/vestrel.ico
                        -DFILES=${BUILD_DIR}/installer-files.nsh
                        -DUNFILES=${BUILD_DIR}/uninstaller-files.nsh
                        -DLICENSE=${stage}/LICENSE.txt -DSIZE_KB=${size_kb}
                        ${SOURCE_DIR}/windows/installer.nsi
    COMMAND_ERROR_IS_FATAL ANY)
file(SIZE ${setup} size)
message(STATUS "${setup}: ${size} bytes")
