#pragma once

#include <QString>

// The program's one upper-casing rule for texts on screen: Latin and Cyrillic letters become
// capitals by the Windows-1251 table that the settings file and vestrel-qrb use, whatever the
// user's locale ("i" is "I", never a dotted capital); every other character stays.
QString UpperCaseText(const QString &text);
