// SPDX-License-Identifier: MIT
#include "platform/PlatformTypes.h"

#include <QApplication>
#include <QPalette>

namespace Colors {
QColor clWindow() { return QApplication::palette().color(QPalette::Active, QPalette::Base); }
QColor clWindowText()
{
    return QApplication::palette().color(QPalette::Active, QPalette::WindowText);
}
QColor clBtnFace() { return QApplication::palette().color(QPalette::Active, QPalette::Button); }
QColor clGrayText() { return QApplication::palette().color(QPalette::Disabled, QPalette::Text); }
} // namespace Colors
