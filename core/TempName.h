// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>

// Our temporary files are named like the file with a dot in front and six random letters or
// digits after it: ".Vestrel.ini.XXXXXX". The random part is drawn per system (SettingsStore*);
// recognising such a name is the same everywhere.
inline constexpr char TempAlphabet[]
    = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
inline constexpr std::size_t TempSuffixLength = 6;

// Whether name is prefix followed by a random part of the temporary files' kind.
bool IsTempName(const std::string &name, const std::string &prefix);
