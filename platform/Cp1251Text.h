// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <string>
#include <string_view>

// Where the window's texts meet the Windows-1251 bytes of the settings file and the locator
// decoder. Inside the window every text is a QString.

// Windows-1251 bytes of text; a character with no Windows-1251 form becomes '?'.
std::string ToCp1251(const QString &text);
// The text of Windows-1251 bytes.
QString FromCp1251(std::string_view bytes);

// The program's one upper-casing rule for texts on screen: Latin and Cyrillic letters become
// capitals by the Windows-1251 table that the settings file and vestrel-qrb use, whatever the
// user's locale ("i" is "I", never a dotted capital); every other character stays.
QString UpperCaseText(const QString &text);
