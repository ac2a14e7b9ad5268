// SPDX-License-Identifier: MIT
#include "WindowDecor.h"

#include <QGuiApplication>
#include <QWidget>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <xcb/xcb.h>

namespace {
// The Motif window manager hints, as window managers read them from _MOTIF_WM_HINTS.
constexpr std::uint32_t MwmHintsFunctions = 1u << 0;
constexpr std::uint32_t MwmHintsDecorations = 1u << 1;
constexpr std::uint32_t MwmFuncMove = 1u << 2;
constexpr std::uint32_t MwmDecorBorder = 1u << 1;
constexpr std::uint32_t MwmDecorTitle = 1u << 3;
} // namespace

void RequestBareCaption(QWidget *window)
{
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (QGuiApplication::platformName() != u"xcb" || !x11 || !window->isWindow())
        return;
    xcb_connection_t *connection = x11->connection();
    if (!connection)
        return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    static constexpr char name[] = "_MOTIF_WM_HINTS";
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
    if (!atom)
        return;
    // flags, functions, decorations, input mode, status
    const std::array<std::uint32_t, 5> hints { MwmHintsFunctions | MwmHintsDecorations, MwmFuncMove,
        MwmDecorBorder | MwmDecorTitle, 0, 0 };
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atom->atom, atom->atom, 32,
        static_cast<std::uint32_t>(hints.size()), hints.data());
    xcb_flush(connection);
    free(atom);
}
