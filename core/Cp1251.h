// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

// Windows-1251 bytes to UTF-8.
std::string Cp1251ToUtf8(std::string_view bytes);
// UTF-8 to Windows-1251 bytes; a character with no Windows-1251 form becomes '?'.
std::string Utf8ToCp1251(std::string_view utf8);
// Upper-casing by the Windows-1251 rules: Latin and Cyrillic letters become capitals,
// everything else stays.
std::string UpperCase1251(std::string_view bytes);
