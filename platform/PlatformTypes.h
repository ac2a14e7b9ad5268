#pragma once

#include <QColor>
#include <QObject>
#include <cstdint>
#include <functional>

// Value types the controls share with the windows.

enum TAlignment : std::uint8_t { taLeftJustify = 0, taRightJustify = 1, taCenter = 2 };

enum TEditCharCase : std::uint8_t { ecNormal = 0, ecUpperCase = 1, ecLowerCase = 2 };

// A notify event: one handler taking the sender. It can be assigned, replaced or cleared
// (an empty function); it is raised only when assigned.
using TNotifyEvent = std::function<void(QObject *Sender)>;

// The colours the windows name.
namespace Colors {
inline QColor clGreen() { return QColor(0, 128, 0); }
inline QColor clLime() { return QColor(0, 255, 0); }
inline QColor clBlack() { return QColor(0, 0, 0); }
inline QColor clBlue() { return QColor(0, 0, 255); }
QColor clWindow();
QColor clWindowText();
QColor clBtnFace();
QColor clGrayText();
} // namespace Colors
