# SPDX-License-Identifier: MIT
# The Windows build, cross-compiled from Debian with MinGW-w64 (windows/mingw64.cmake); included
# by the top-level CMakeLists.txt when the target system is Windows. Every program gets the
# manifest that makes UTF-8 its code page (file names, arguments, environment), the icon and a
# version resource; the command-line programs and the Qt-free tests link statically and need
# only Windows' own DLLs.

configure_file(${CMAKE_CURRENT_LIST_DIR}/utf8.manifest ${CMAKE_BINARY_DIR}/windows/utf8.manifest
    @ONLY)

# The programs' icon: the window's picture (resources/icons/globe.svg) rendered by the Linux
# build's Qt at the sizes Explorer and the task bar ask for, packed into one .ico (icoutils;
# the 256-pixel picture kept as PNG, as Windows expects). Only where the renderer is given
# (make windows); the command-line build for the tests goes without.
set(VESTREL_ICON "")
if(VESTREL_PICTURE_RENDERER)
    find_program(VESTREL_ICOTOOL icotool REQUIRED)
    set(VESTREL_ICON ${CMAKE_BINARY_DIR}/windows/vestrel.ico)
    set(svg ${CMAKE_SOURCE_DIR}/resources/icons/globe.svg)
    set(pngs "")
    set(commands "")
    foreach(px IN ITEMS 16 20 24 32 40 48 64 256)
        set(png ${CMAKE_BINARY_DIR}/windows/icon/${px}.png)
        list(APPEND commands COMMAND ${VESTREL_PICTURE_RENDERER} ${svg} ${png} ${px})
        if(px EQUAL 256)
            list(APPEND pngs --raw=${png})
        else()
            list(APPEND pngs ${png})
        endif()
    endforeach()
    add_custom_command(OUTPUT ${VESTREL_ICON}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/windows/icon
        ${commands}
        COMMAND ${VESTREL_ICOTOOL} -c -b 32 -o ${VESTREL_ICON} ${pngs}
        DEPENDS ${svg} VERBATIM)
    add_custom_target(vestrel_icon DEPENDS ${VESTREL_ICON})
endif()

# vestrel_windows_program(<target> DESCRIPTION <text> [STATIC])
# Gives the program its resources: the manifest, the icon (where there is one) and the version
# that Explorer's properties show (version, product and description from the project).
function(vestrel_windows_program target)
    cmake_parse_arguments(ARG "STATIC" "DESCRIPTION" "" ${ARGN})
    if(NOT TARGET ${target})
        return()
    endif()
    set(rc ${CMAKE_BINARY_DIR}/windows/${target}.rc)
    set(major ${PROJECT_VERSION_MAJOR})
    set(minor ${PROJECT_VERSION_MINOR})
    set(patch 0)
    if(PROJECT_VERSION_PATCH)
        set(patch ${PROJECT_VERSION_PATCH})
    endif()
    set(text "#include <winver.h>\n")
    if(VESTREL_ICON)
        string(APPEND text "1 ICON \"${VESTREL_ICON}\"\n")
    endif()
    string(APPEND text "1 24 \"${CMAKE_BINARY_DIR}/windows/utf8.manifest\"\n"
        "1 VERSIONINFO\n"
        "FILEVERSION ${major},${minor},${patch},0\n"
        "PRODUCTVERSION ${major},${minor},${patch},0\n"
        "FILEFLAGSMASK VS_FFI_FILEFLAGSMASK\n"
        "FILEFLAGS 0\n"
        "FILEOS VOS_NT_WINDOWS32\n"
        "FILETYPE VFT_APP\n"
        "FILESUBTYPE 0\n"
        "BEGIN\n"
        "  BLOCK \"StringFileInfo\"\n"
        "  BEGIN\n"
        "    BLOCK \"040904B0\"\n"
        "    BEGIN\n"
        "      VALUE \"CompanyName\", \"The Vestrel authors\"\n"
        "      VALUE \"FileDescription\", \"${ARG_DESCRIPTION}\"\n"
        "      VALUE \"FileVersion\", \"${PROJECT_VERSION}\"\n"
        "      VALUE \"InternalName\", \"${target}\"\n"
        "      VALUE \"LegalCopyright\", \"Copyright (c) 2026 The Vestrel authors, MIT licence\"\n"
        "      VALUE \"OriginalFilename\", \"${target}.exe\"\n"
        "      VALUE \"ProductName\", \"Vestrel\"\n"
        "      VALUE \"ProductVersion\", \"${PROJECT_VERSION}\"\n"
        "    END\n"
        "  END\n"
        "  BLOCK \"VarFileInfo\"\n"
        "  BEGIN\n"
        "    VALUE \"Translation\", 0x409, 1200\n"
        "  END\n"
        "END\n")
    file(CONFIGURE OUTPUT ${rc} CONTENT "${text}" @ONLY)
    target_sources(${target} PRIVATE ${rc})
    if(VESTREL_ICON)
        # Source properties belong to a directory: the target's, where its resources compile.
        set_source_files_properties(${rc} TARGET_DIRECTORY ${target}
            PROPERTIES OBJECT_DEPENDS ${VESTREL_ICON})
        add_dependencies(${target} vestrel_icon)
    endif()
    if(ARG_STATIC)
        target_link_options(${target} PRIVATE -static)
    endif()
endfunction()

# The settings file's table, Qt-free, for a run under wine (the Linux build registers the same
# program with CTest in tests/core/).
if(NOT TARGET settings_table)
    add_executable(settings_table ${CMAKE_SOURCE_DIR}/tests/core/settings_table.cpp)
    target_link_libraries(settings_table PRIVATE vestrel_core)
    set_target_properties(settings_table PROPERTIES
        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
endif()

# The arithmetic's bits, compared with the Linux build's.
if(NOT TARGET trig_bits)
    add_executable(trig_bits ${CMAKE_SOURCE_DIR}/tests/locator/trig_bits.cpp)
    target_link_libraries(trig_bits PRIVATE vestrel_core)
    set_target_properties(trig_bits PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
endif()

vestrel_windows_program(vestrel-qrb STATIC DESCRIPTION
    "Vestrel QRB: locator distances, contest points and EDI log checks")
vestrel_windows_program(trig_bits STATIC DESCRIPTION "Vestrel arithmetic test")
vestrel_windows_program(vestrel-check STATIC DESCRIPTION
    "Vestrel check: the result of a VHF contest from its EDI logs")
vestrel_windows_program(settings_table STATIC DESCRIPTION "Vestrel settings file test")
vestrel_windows_program(vestrel DESCRIPTION "Vestrel: QRB calculator for VHF and UHF contests")

# The window: a program of the Windows subsystem (no console window of its own), started through
# Qt's WinMain, and the zip and the installer of the whole edition (make windows).
if(TARGET vestrel)
    set_target_properties(vestrel PROPERTIES WIN32_EXECUTABLE TRUE)
    find_program(VESTREL_MINGW_STRIP x86_64-w64-mingw32-strip REQUIRED)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
        OUTPUT_VARIABLE libstdcxx OUTPUT_STRIP_TRAILING_WHITESPACE)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libgcc_s_seh-1.dll
        OUTPUT_VARIABLE libgcc OUTPUT_STRIP_TRAILING_WHITESPACE)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libwinpthread-1.dll
        OUTPUT_VARIABLE libwinpthread OUTPUT_STRIP_TRAILING_WHITESPACE)
    get_target_property(qt_core_dll Qt6::Core IMPORTED_LOCATION_RELEASE)
    get_filename_component(qt_prefix ${qt_core_dll} DIRECTORY)
    get_filename_component(qt_prefix ${qt_prefix} DIRECTORY)
    find_program(VESTREL_MAKENSIS makensis REQUIRED)
    find_program(VESTREL_PACKAGE_GROFF groff REQUIRED)
    add_custom_target(windows_zip
        COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} -DQT_PREFIX=${qt_prefix}
            -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DVERSION=${PROJECT_VERSION}
            -DSTRIP=${VESTREL_MINGW_STRIP} "-DMINGW_DLLS=${libstdcxx}|${libgcc}|${libwinpthread}"
            -DQT_TRANSLATIONS=/usr/share/qt6/translations -DGROFF=${VESTREL_PACKAGE_GROFF}
            -DMAKENSIS=${VESTREL_MAKENSIS}
            -P ${CMAKE_SOURCE_DIR}/windows/Package.cmake
        DEPENDS vestrel vestrel-qrb vestrel-check ${VESTREL_ICON}
        VERBATIM)
endif()
