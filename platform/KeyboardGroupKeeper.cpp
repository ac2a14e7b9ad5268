// SPDX-License-Identifier: MIT
// What the keeper of the keyboard group does alike on X11 and on Windows: which window the
// focus went to decides whether US English is held or the user's group is put back; and the
// Latin letter of a key by its place. Holding, switching and releasing are the window
// system's (KeyboardLayout.cpp, KeyboardLayoutWindows.cpp).
#include "platform/KeyboardLayout.h"

#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <iterator>
#include <string_view>
#include <utility>

QChar LatinLetterAtKey(quint32 code, [[maybe_unused]] quint32 virtualKey)
{
    // The first key (Q, A, Z) of each letter row of a PC keyboard: on Windows by the scan code
    // it reports (set 1), elsewhere by XKB keycode (evdev code + 8).
#ifdef Q_OS_WIN
    static constexpr quint32 first[] = { 0x10, 0x1E, 0x2C };
#else
    static constexpr quint32 first[] = { 24, 38, 52 };
#endif
    static constexpr std::string_view rows[] = { "qwertyuiop", "asdfghjkl", "zxcvbnm" };
    for (std::size_t i = 0; i < std::size(rows); ++i)
        if (code >= first[i] && code < first[i] + rows[i].size())
            return QLatin1Char(rows[i][code - first[i]]);
#ifdef Q_OS_WIN
    // A scan code outside set 1's letter keys (wine reports such codes for some keys under a
    // Cyrillic layout, 99 for R): the virtual-key code names the key instead. Cyrillic layouts
    // give the letter keys the US layout's codes, VK_A to VK_Z.
    if (virtualKey >= 'A' && virtualKey <= 'Z')
        return QLatin1Char(static_cast<char>(virtualKey - 'A' + 'a'));
#endif
    return {};
}

void TKeyboardGroupKeeper::FollowFocus()
{
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this,
        &TKeyboardGroupKeeper::FocusWindowChanged);
    // However the program ends normally, the user's group is back before the event loop ends:
    // the main window's destruction comes too late, its native window gone by then.
    connect(qGuiApp, &QCoreApplication::aboutToQuit, this, [this] {
        FEnding = true;
        Release();
    });
    FMainWindow->installEventFilter(this);
}

void TKeyboardGroupKeeper::HoldUSEnglish()
{
    if (FEnding)
        return;
    if (!FPainted) {
        FHoldPending = true;
        return;
    }
    Hold();
    SwitchKeyboardToUSEnglish();
}

void TKeyboardGroupKeeper::FocusWindowChanged(QWindow *window)
{
    if (FEnding)
        return;
    if (!window) {
        // The focus went to another program.
        FHoldPending = false;
        Release();
        return;
    }
    // A popup or tooltip belongs to the window it opened over; a modal dialog stands for the
    // window it is modal to.
    if (window->type() == Qt::Popup || window->type() == Qt::ToolTip)
        return;
    while (window->modality() != Qt::NonModal && window->transientParent())
        window = window->transientParent();
    if (FMainWindow && window == FMainWindow->windowHandle()) {
        HoldUSEnglish();
    } else {
        FHoldPending = false;
        Hold(); // another window of the program: its group (its layout, on Windows) stays as
                // the user sets it
    }
}

bool TKeyboardGroupKeeper::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != FMainWindow)
        return QObject::eventFilter(watched, event);
    // The main window closing (the close button, Ctrl+Q, the window manager's close) or
    // hidden by the program: the group goes back while the window still has the keyboard (on
    // Windows only the program that has it may switch it), and no other window of the
    // program (an About window the focus passes to) takes it again.
    if (event->type() == QEvent::Close
        || (event->type() == QEvent::Hide && !event->spontaneous())) {
        FHoldPending = false;
        FEnding = true;
        Release();
    } else if (event->type() == QEvent::Show && !event->spontaneous()) {
        FEnding = false;
    }
    if (event->type() == QEvent::Paint && !FPainted && !FPaintSeen) {
        FPaintSeen = true;
        // Once the events that came with the first paint are handled, the focus-in among them.
        QTimer::singleShot(0, this, [this] {
            FPainted = true;
            if (std::exchange(FHoldPending, false))
                HoldUSEnglish();
        });
    }
    return QObject::eventFilter(watched, event);
}
