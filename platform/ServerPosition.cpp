// SPDX-License-Identifier: MIT
#include "platform/ServerPosition.h"

#include <QGuiApplication>
#include <QWidget>

#include <X11/Xlib.h>

std::optional<QPoint> ServerPosition(const QWidget *window)
{
    if (QGuiApplication::platformName() != u"xcb")
        return std::nullopt;
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display *dpy = x11 ? x11->display() : nullptr;
    if (!dpy)
        return std::nullopt;
    int x = 0, y = 0;
    Window child = 0;
    if (!XTranslateCoordinates(dpy, static_cast<Window>(window->winId()), DefaultRootWindow(dpy), 0,
            0, &x, &y, &child))
        return std::nullopt;
    return QPoint(x, y);
}
