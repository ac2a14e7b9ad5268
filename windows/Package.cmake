# SPDX-License-Identifier: MIT
# Packs the Windows edition (make windows): cmake -DBUILD_DIR=... -DQT_PREFIX=... -DSOURCE_DIR=...
# -DVERSION=... -DSTRIP=... -DMINGW_DLLS="a|b|c" -DQT_TRANSLATIONS=... -P windows/Package.cmake
#
# build-win/vestrel-VERSION-win64.zip holds one folder, vestrel-VERSION-win64, with the three
# programs, the Qt DLLs and the two plugins the window loads (platform, style), the MinGW runtime DLLs they need, Qt's
# Russian texts for its standard buttons, README, doc/WINDOWS.md, LICENSE, Qt's licence notice and source, and
# the example Vestrel.ini and EDI log. The programs and DLLs are stripped; every time stamp in
# the zip is the last commit's (SOURCE_DATE_EPOCH), so the zip is the same for the same sources.
set(name vestrel-${VERSION}-win64)
set(stage ${BUILD_DIR}/package/${name})
file(REMOVE_RECURSE ${BUILD_DIR}/package)
file(MAKE_DIRECTORY ${stage}/platforms ${stage}/styles ${stage}/translations ${stage}/licenses)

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

file(COPY ${SOURCE_DIR}/README.md ${SOURCE_DIR}/doc/WINDOWS.md ${SOURCE_DIR}/LICENSE DESTINATION ${stage})
file(COPY ${SOURCE_DIR}/doc/examples/Vestrel.ini ${SOURCE_DIR}/doc/examples/log.edi
    DESTINATION ${stage})
file(COPY ${QT_PREFIX}/LGPL-3.0-only.txt ${QT_PREFIX}/GPL-3.0-only.txt ${QT_PREFIX}/debian-source.dsc
    DESTINATION ${stage}/licenses)
file(READ ${SOURCE_DIR}/windows/QT-NOTICE.txt notice)
file(WRITE ${stage}/licenses/QT-NOTICE.txt "${notice}")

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
