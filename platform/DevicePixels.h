// SPDX-License-Identifier: MIT
#pragma once

#include <QPoint>

class QWindow;

// Where a point given in Qt's device-independent screen coordinates lies in the screen's own
// pixels (the X server's root coordinates), for a window on that screen: Qt keeps each screen's
// top left corner the same in both and scales from there by the window's device pixel ratio.
// The point itself when the window has no screen or the ratio is 1.
QPoint ToDevicePixels(const QWindow *window, QPoint point);
