// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

// Makes a text safe to print as one field of a TAB-separated line or inside a message on a
// terminal: a backslash becomes "\\"; a control character (bytes 0x00-0x1F such as TAB, CR,
// LF, NUL and ESC, the byte 0x7F, the C1 controls U+0080-U+009F) and every byte that is not
// part of well-formed UTF-8 becomes "\xHH" (two upper-case hex digits per byte). Everything
// else, printable UTF-8 included, is kept as it is, so a well-formed locator is unchanged. The
// controls of writing direction (U+061C, U+200E, U+200F, U+202A-U+202E, U+2066-U+2069), which
// can make a text read backwards, are written like the C1 controls, "\xHH" per byte.
std::string SafeField(std::string_view text);

// Appends SafeField(text) to out.
void AppendSafeField(std::string &out, std::string_view text);

// A file name as the user gave it, made safe as SafeField makes a field, except that on
// Windows a backslash, the system's separator, stays single: a Windows file name holds no
// control character, so no "\xHH" in it can be mistaken for an escape. Elsewhere it is
// SafeField.
std::string SafePath(std::string_view path);
void AppendSafePath(std::string &out, std::string_view path);
// A file name as a field of a TAB-separated file: SafePath(path), guarded as SafeCell guards.
std::string SafePathCell(std::string_view path);
void AppendSafePathCell(std::string &out, std::string_view path);

// A field of a TAB-separated file that a spreadsheet may open: SafeField(text), with an
// apostrophe in front when the text begins with '=', '+', '-', '@', TAB or CR, which would make
// the spreadsheet read it as a formula; a number ("-12", "+741", "3.5") stays as it is.
std::string SafeCell(std::string_view text);
void AppendSafeCell(std::string &out, std::string_view text);

// Whether the text is well-formed UTF-8 throughout.
bool IsUtf8(std::string_view text);
