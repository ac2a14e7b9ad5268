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
# A revision below any "-1" of a distribution's own package of the same version, so that a
# distribution's package supersedes this one.
set(VESTREL_DEB_RELEASE 0vestrel1)
set(VESTREL_DEB_VERSION ${PROJECT_VERSION}-${VESTREL_DEB_RELEASE})

# The copyright file goes with every install; Debian looks for it in /usr/share/doc/vestrel,
# beside the README and an example settings file and contest log.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${PROJECT_SOURCE_DIR}/README.md
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/vestrel)
install(FILES ${PROJECT_SOURCE_DIR}/doc/examples/Vestrel.ini ${PROJECT_SOURCE_DIR}/doc/examples/log.edi
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/vestrel/examples)
# The robot's service: a user of its own, its state in /var/lib/vestrel-robot; not started until
# the committee has written its rules (/etc/vestrel-robot/rules.ini) and enabled it.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/vestrel-robot.service
        DESTINATION lib/systemd/system)
# The web server sites that put the robot behind TLS.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/doc/robot-proxy
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/vestrel)
# What the linker leaves of no use to a user: the compilers' version notes (.comment), removed
# where the binaries are stripped (CPack's staging), as Debian's own packages have them; every
# program of VESTREL_PROGRAMS (doc/HelpText.cmake).
install(CODE "
if(CMAKE_INSTALL_DO_STRIP)
    foreach(program ${VESTREL_PROGRAMS})
        execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\"
                        COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
endif()")

# vestrel_days_from_civil(<YYYY-MM-DD> <out-var>): the days from 1970-01-01 to the date.
function(vestrel_days_from_civil date out)
    if(NOT date MATCHES "^([0-9][0-9][0-9][0-9])-0?([0-9]+)-0?([0-9]+)$")
        message(FATAL_ERROR "not a date YYYY-MM-DD: ${date}")
    endif()
    set(y ${CMAKE_MATCH_1})
    set(m ${CMAKE_MATCH_2})
    set(d ${CMAKE_MATCH_3})
    if(m LESS_EQUAL 2)
        math(EXPR y "${y} - 1")
    endif()
    math(EXPR era "${y} / 400")
    math(EXPR yoe "${y} - ${era} * 400")
    math(EXPR doy "(153 * ((${m} + 9) % 12) + 2) / 5 + ${d} - 1")
    math(EXPR doe "${yoe} * 365 + ${yoe} / 4 - ${yoe} / 100 + ${doy}")
    math(EXPR days "${era} * 146097 + ${doe} - 719468")
    set(${out} ${days} PARENT_SCOPE)
endfunction()

# The release's noon, UTC: the Debian changelog's date (RFC 2822), computed here rather than
# by a date command, whose options differ between systems.
vestrel_days_from_civil(${VESTREL_RELEASE_DATE} release_days)
math(EXPR weekday "(${release_days} + 4) % 7") # 1970-01-01 was a Thursday
set(names Sun Mon Tue Wed Thu Fri Sat)
list(GET names ${weekday} weekday)
string(REGEX MATCH "^([0-9]+)-0?([0-9]+)-0?([0-9]+)$" _ ${VESTREL_RELEASE_DATE})
math(EXPR month "${CMAKE_MATCH_2} - 1")
set(names Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(GET names ${month} month)
set(day ${CMAKE_MATCH_3})
if(day LESS 10)
    set(day 0${day})
endif()
set(VESTREL_CHANGELOG_DATE "${weekday}, ${day} ${month} ${CMAKE_MATCH_1} 12:00:00 +0000")

# The time stamp of everything in the package, for a reproducible build: SOURCE_DATE_EPOCH when
# the caller sets it, else the time of the last commit, else the release's noon.
set(VESTREL_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
if(NOT VESTREL_SOURCE_DATE_EPOCH)
    find_package(Git QUIET)
    if(Git_FOUND)
        execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
                        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                        OUTPUT_VARIABLE VESTREL_SOURCE_DATE_EPOCH
                        OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    endif()
endif()
if(NOT VESTREL_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    math(EXPR VESTREL_SOURCE_DATE_EPOCH "${release_days} * 86400 + 43200")
endif()
file(WRITE ${CMAKE_BINARY_DIR}/packaging/CPackProjectConfig.cmake
     "# Written by packaging/Packaging.cmake: the package's time stamps.\n"
     "if(\"\$ENV{SOURCE_DATE_EPOCH}\" STREQUAL \"\")\n"
     "    set(ENV{SOURCE_DATE_EPOCH} ${VESTREL_SOURCE_DATE_EPOCH})\n"
     "endif()\n")
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/packaging/CPackProjectConfig.cmake)

# The Debian changelog, dated with the release; only the package carries it.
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
    "or for scoring a list of locators from a script; vestrel-check settles a\n"
    "whole contest from its EDI logs, with a report for every participant.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${VESTREL_DEB_RELEASE})
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VESTREL_MAINTAINER}")
# Without dpkg (another distribution) the package's architecture is left to CPack, and the
# package tests are not registered.
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE VESTREL_DEB_ARCH
                OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE dpkg_result)
if(NOT dpkg_result EQUAL 0)
    set(VESTREL_DEB_ARCH "")
endif()
if(VESTREL_DEB_ARCH)
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${VESTREL_DEB_ARCH})
endif()
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6, fonts-liberation, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
configure_file(${CMAKE_CURRENT_LIST_DIR}/InstallDebianChangelog.cmake.in
               ${CMAKE_BINARY_DIR}/packaging/InstallDebianChangelog.cmake @ONLY)
set(CPACK_INSTALL_SCRIPTS ${CMAKE_BINARY_DIR}/packaging/InstallDebianChangelog.cmake)
# No lintian override is shipped: the tags that concern an upload to Debian itself
# (initial-upload-closes-no-bugs, new-package-should-close-itp-bug) are checked on a source
# upload's .changes and debian/changelog only, never on this binary package, and an override
# that nothing uses is itself reported (unused-override).

include(CPack)

# The package's checks need the optimised, fortified build that a package build makes
# (VESTREL_FORTIFY): a Debug or sanitizer tree does not register them.
if(BUILD_TESTING AND VESTREL_DEB_ARCH AND VESTREL_FORTIFY)
    # The package built from this folder, checked as an archive and by lintian; with
    # VESTREL_INSTALL_TEST (make test sets it) also installed with apt-get, tried and removed
    # again (as root only; skipped otherwise). A package build never sets it: the test changes
    # the machine's installed packages while it runs.
    set(deb_dir ${CMAKE_BINARY_DIR}/deb-test)
    add_test(NAME deb_package
             COMMAND ${CMAKE_CURRENT_LIST_DIR}/deb_check.sh ${CMAKE_BINARY_DIR} ${deb_dir}
                     ${VESTREL_DEB_VERSION} ${VESTREL_APP_ID} ${VESTREL_PROGRAMS})
    set_tests_properties(deb_package PROPERTIES FIXTURES_SETUP vestrel_deb TIMEOUT 600
                         LABELS "package")
    if(VESTREL_INSTALL_TEST)
        add_test(NAME deb_install
                 COMMAND ${CMAKE_CURRENT_LIST_DIR}/install_check.sh
                         ${deb_dir}/vestrel_${VESTREL_DEB_VERSION}_${VESTREL_DEB_ARCH}.deb
                         ${VESTREL_DEB_VERSION} ${VESTREL_APP_ID} ${VESTREL_PROGRAMS})
        set_tests_properties(deb_install PROPERTIES FIXTURES_REQUIRED vestrel_deb RUN_SERIAL ON
                             SKIP_RETURN_CODE 77 TIMEOUT 600 LABELS "package")
    endif()
endif()

if(BUILD_TESTING)
    # The installed programs are those of the one list, and each is in every place that names
    # the programs (manual pages, metadata, the README's install section).
    add_test(NAME programs_listed
             COMMAND ${CMAKE_CURRENT_LIST_DIR}/programs_check.sh ${CMAKE_BINARY_DIR}
                     ${PROJECT_SOURCE_DIR}/README.md ${VESTREL_PROGRAMS})
    set_tests_properties(programs_listed PROPERTIES TIMEOUT 120 LABELS "package")

    # The programs tell the version of project(VERSION); the window's program answers without a
    # display (DISPLAY empty) and refuses an unknown option with status 1.
    add_test(NAME version_vestrel_qrb COMMAND vestrel-qrb --version)
    set_tests_properties(version_vestrel_qrb PROPERTIES
                         PASS_REGULAR_EXPRESSION "^vestrel-qrb ${PROJECT_VERSION}\n$")
    add_test(NAME version_vestrel_check COMMAND vestrel-check --version)
    set_tests_properties(version_vestrel_check PROPERTIES
                         PASS_REGULAR_EXPRESSION "^vestrel-check ${PROJECT_VERSION}\n$")
    add_test(NAME version_vestrel_robot COMMAND vestrel-robot --version)
    set_tests_properties(version_vestrel_robot PROPERTIES
                         PASS_REGULAR_EXPRESSION "^vestrel-robot ${PROJECT_VERSION}\n$")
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
                         version_vestrel_robot PROPERTIES TIMEOUT 60 LABELS "package")
endif()
