// SPDX-License-Identifier: MIT
#pragma once

#include <QPoint>

#include <optional>

class QWidget;

// A top-level window's top-left corner (inside any frame a window manager puts round it) in
// root coordinates, as the X server has it now: one round trip. Nothing off X.
std::optional<QPoint> ServerPosition(const QWidget *window);
