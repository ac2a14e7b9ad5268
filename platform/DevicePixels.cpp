// SPDX-License-Identifier: MIT
#include "platform/DevicePixels.h"

#include <QScreen>
#include <QWindow>

QPoint ToDevicePixels(const QWindow *window, QPoint point)
{
    if (!window || !window->screen() || window->devicePixelRatio() == 1)
        return point;
    // Rounded as Qt rounds when it places a window.
    const QPoint origin = window->screen()->geometry().topLeft();
    return origin + (point - origin) * window->devicePixelRatio();
}
