// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <cstdint>

// Value types the controls share with the windows.

enum TAlignment : std::uint8_t { taLeftJustify = 0, taRightJustify = 1, taCenter = 2 };

enum TEditCharCase : std::uint8_t { ecNormal = 0, ecUpperCase = 1, ecLowerCase = 2 };

// The colours the windows name.
namespace Colors {
inline QColor clGreen() { return QColor(0, 128, 0); }
inline QColor clLime() { return QColor(0, 255, 0); }
inline QColor clYellow() { return QColor(255, 255, 0); }
inline QColor clBlack() { return QColor(0, 0, 0); }
inline QColor clBlue() { return QColor(0, 0, 255); }
QColor clWindow();
QColor clWindowText();
QColor clBtnFace();
QColor clGrayText();
} // namespace Colors
