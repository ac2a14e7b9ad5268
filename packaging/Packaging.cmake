# SPDX-License-Identifier: MIT
# The Debian package, built by CPack: `make deb`, or `cpack -G DEB` in a build folder.
# Its Depends are what dpkg-shlibdeps finds in the binaries, plus what the linker cannot see:
#  - libqt6svg6: the SVG image plugin (imageformats/libqsvg.so) that draws every picture;
#    vestrel links no symbol of libQt6Svg, so the library is dropped and shlibdeps never names it;
#  - fonts-liberation: Liberation Sans, metric-compatible with the window's fonts, on which the
#    pixel layout relies;
#  - qt6-translations-l10n: Qt's own texts (the entry box's context menu) in Russian, loaded
#    at run time.
# The xcb platform plugin ships in libqt6gui6, which shlibdeps names already.

set(VESTREL_MAINTAINER "The Vestrel authors <author@example.org>"
    CACHE STRING "Maintainer of the Debian package: name <e-mail>")
set(VESTREL_DEB_RELEASE 1)
set(VESTREL_DEB_VERSION ${PROJECT_VERSION}-${VESTREL_DEB_RELEASE})

# The copyright file goes with every install; Debian looks for it in /usr/share/doc/vestrel.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/vestrel)

# The Debian changelog, dated with the release; only the package carries it.
execute_process(COMMAND date -u -R -d "${VESTREL_RELEASE_DATE} 12:00:00"
                OUTPUT_VARIABLE VESTREL_CHANGELOG_DATE OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.Debian.in
               ${CMAKE_BINARY_DIR}/packaging/changelog.Debian @ONLY)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vestrel)
set(CPACK_PACKAGE_VENDOR "The Vestrel authors")
set(CPACK_PACKAGE_CONTACT "${VESTREL_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "QRB calculator for VHF and UHF contests")
set(CPACK_PACKAGE_DESCRIPTION
    "Vestrel is a small desktop calculator for radio amateurs who work VHF and UHF\n"
    "contests. It keeps the own Maidenhead locator (WW-Locator) and a\n"
    "points-per-kilometre figure for 144, 432 and 1296 MHz, and shows, for each\n"
    "correspondent's locator typed in, its position in degrees, minutes and\n"
    "seconds, the great-circle distance (QRB) and the contest points.\n"
    "\n"
    "The command-line companion vestrel-qrb gives the same results in a terminal\n"
    "or for scoring a list of locators from a script.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${VESTREL_DEB_RELEASE})
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VESTREL_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://vestrel.org/)
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE VESTREL_DEB_ARCH
                OUTPUT_STRIP_TRAILING_WHITESPACE)
if(VESTREL_DEB_ARCH)
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${VESTREL_DEB_ARCH})
endif()
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6, fonts-liberation, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
configure_file(${CMAKE_CURRENT_LIST_DIR}/InstallDebianChangelog.cmake.in
               ${CMAKE_BINARY_DIR}/packaging/InstallDebianChangelog.cmake @ONLY)
set(CPACK_INSTALL_SCRIPTS ${CMAKE_BINARY_DIR}/packaging/InstallDebianChangelog.cmake)

include(CPack)

if(BUILD_TESTING AND VESTREL_DEB_ARCH)
    # The package built from this folder, checked as an archive and by lintian, then installed
    # with apt-get, tried and removed again (as root only; skipped otherwise).
    set(deb_dir ${CMAKE_BINARY_DIR}/deb-test)
    add_test(NAME deb_package
             COMMAND ${CMAKE_CURRENT_LIST_DIR}/deb_check.sh ${CMAKE_BINARY_DIR} ${deb_dir}
                     ${VESTREL_DEB_VERSION} ${VESTREL_APP_ID})
    add_test(NAME deb_install
             COMMAND ${CMAKE_CURRENT_LIST_DIR}/install_check.sh
                     ${deb_dir}/vestrel_${VESTREL_DEB_VERSION}_${VESTREL_DEB_ARCH}.deb
                     ${VESTREL_DEB_VERSION} ${VESTREL_APP_ID})
    set_tests_properties(deb_package PROPERTIES FIXTURES_SETUP vestrel_deb)
    set_tests_properties(deb_install PROPERTIES FIXTURES_REQUIRED vestrel_deb RUN_SERIAL ON
                         SKIP_RETURN_CODE 77)
    set_tests_properties(deb_package deb_install PROPERTIES TIMEOUT 600 LABELS "package")
endif()

if(BUILD_TESTING)
    # Both programs tell the version of project(VERSION); the window's program answers without a
    # display (DISPLAY empty) and refuses an unknown option with status 1.
    add_test(NAME version_vestrel_qrb COMMAND vestrel-qrb --version)
    set_tests_properties(version_vestrel_qrb PROPERTIES
                         PASS_REGULAR_EXPRESSION "^vestrel-qrb ${PROJECT_VERSION}\n$")
    add_test(NAME version_vestrel COMMAND vestrel --version)
    set_tests_properties(version_vestrel PROPERTIES ENVIRONMENT "DISPLAY=;WAYLAND_DISPLAY="
                         PASS_REGULAR_EXPRESSION "^Vestrel ${PROJECT_VERSION}\n$")
    add_test(NAME help_vestrel COMMAND vestrel --help)
    set_tests_properties(help_vestrel PROPERTIES ENVIRONMENT "DISPLAY=;WAYLAND_DISPLAY="
                         PASS_REGULAR_EXPRESSION "--version")
    add_test(NAME unknown_option_vestrel
             COMMAND sh -c [[out=$("$0" --no-such-option 2>&1); test $? -eq 1 && echo "$out" | grep -q "Unknown option 'no-such-option'"]]
                     $<TARGET_FILE:vestrel>)
    set_tests_properties(unknown_option_vestrel PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    set_tests_properties(version_vestrel_qrb version_vestrel help_vestrel unknown_option_vestrel
                         PROPERTIES TIMEOUT 60 LABELS "package")
endif()
