# SPDX-License-Identifier: MIT
# The Windows build, cross-compiled from Debian with MinGW-w64 (windows/mingw64.cmake); included
# by the top-level CMakeLists.txt when the target system is Windows. Every program gets the
# manifest that makes UTF-8 its code page (file names, arguments, environment); the command-line
# programs and the Qt-free tests link statically and need only Windows' own DLLs.

configure_file(${CMAKE_CURRENT_LIST_DIR}/utf8.manifest ${CMAKE_BINARY_DIR}/windows/utf8.manifest
    @ONLY)
file(WRITE ${CMAKE_BINARY_DIR}/windows/utf8.rc.in
    "1 24 \"${CMAKE_BINARY_DIR}/windows/utf8.manifest\"\n")
configure_file(${CMAKE_BINARY_DIR}/windows/utf8.rc.in ${CMAKE_BINARY_DIR}/windows/utf8.rc COPYONLY)

# vestrel_windows_program(<target> [STATIC])
function(vestrel_windows_program target)
    cmake_parse_arguments(ARG "STATIC" "" "" ${ARGN})
    if(NOT TARGET ${target})
        return()
    endif()
    target_sources(${target} PRIVATE ${CMAKE_BINARY_DIR}/windows/utf8.rc)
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

vestrel_windows_program(vestrel-qrb STATIC)
vestrel_windows_program(trig_bits STATIC)
vestrel_windows_program(vestrel-check STATIC)
vestrel_windows_program(settings_table STATIC)
vestrel_windows_program(vestrel)

# The window: a program of the Windows subsystem (no console window of its own), started through
# Qt's WinMain, and the zip of the whole edition (make windows).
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
    add_custom_target(windows_zip
        COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} -DQT_PREFIX=${qt_prefix}
            -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DVERSION=${PROJECT_VERSION}
            -DSTRIP=${VESTREL_MINGW_STRIP} "-DMINGW_DLLS=${libstdcxx}|${libgcc}|${libwinpthread}"
            -DQT_TRANSLATIONS=/usr/share/qt6/translations
            -P ${CMAKE_SOURCE_DIR}/windows/Package.cmake
        DEPENDS vestrel vestrel-qrb vestrel-check
        VERBATIM)
endif()
