# SPDX-License-Identifier: MIT
# Each program's --help text is its manual page's NAME line, SYNOPSIS, OPTIONS, OUTPUT (where
# there is one) and EXIT STATUS,
# formatted by groff for an 80-column terminal (doc/help_text.sh), so the two cannot say
# different things.
#
# VESTREL_PROGRAMS is the one list of the programs the package installs in bin/. It drives
# their manual pages and help texts (below, doc/CMakeLists.txt), the package's strip loop and
# its checks (packaging/), and the metadata's <provides> (resources/); the test
# programs_listed checks that the installed programs are exactly these and that each appears in
# the README's install section too.
#
# Each program has a page doc/<program>.1.in; for each, configure
# writes the page (with the version and date filled in) to <build>/doc/<program>.1 and the help
# text to <build>/generated/<Program>Help.h as
#     inline constexpr std::string_view <Identifier>Help = "...";
# where <Identifier> is the program's name without its dashes, each part capitalised
# (vestrel-qrb: VestrelQrbHelp). A new program adds its name here, writes its page and installs
# its binary; the page is then installed, checked (doc/CMakeLists.txt) and compared with --help
# (doc/check_help_options.sh), and the binary stripped and checked in the package.
set(VESTREL_PROGRAMS vestrel vestrel-qrb vestrel-check vestrel-robot)

find_program(VESTREL_GROFF groff REQUIRED)

# vestrel_help_identifier(<program> <out-var>): vestrel-qrb -> VestrelQrb.
function(vestrel_help_identifier program out)
    string(REPLACE "-" ";" parts ${program})
    set(id "")
    foreach(part IN LISTS parts)
        string(SUBSTRING ${part} 0 1 first)
        string(SUBSTRING ${part} 1 -1 rest)
        string(TOUPPER ${first} first)
        string(APPEND id ${first}${rest})
    endforeach()
    set(${out} ${id} PARENT_SCOPE)
endfunction()

# vestrel_help_text(<program>): configures doc/<program>.1.in and writes its help header.
function(vestrel_help_text program)
    set(src ${PROJECT_SOURCE_DIR}/doc/${program}.1.in)
    set(page ${PROJECT_BINARY_DIR}/doc/${program}.1)
    configure_file(${src} ${page} @ONLY)
    vestrel_help_identifier(${program} id)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env GROFF=${VESTREL_GROFF}
                            sh ${PROJECT_SOURCE_DIR}/doc/help_text.sh ${page} ${program} ${id}Help
                            ${PROJECT_BINARY_DIR}/generated/${id}Help.h
                    COMMAND_ERROR_IS_FATAL ANY)
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                 ${src} ${PROJECT_SOURCE_DIR}/doc/help_text.sh)
endfunction()

foreach(program IN LISTS VESTREL_PROGRAMS)
    vestrel_help_text(${program})
endforeach()
