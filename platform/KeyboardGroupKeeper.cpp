// SPDX-License-Identifier: MIT
// What the keeper of the keyboard group does alike on X11 and on Windows: which window the
// focus went to decides whether US English is held or the user's group is put back. Holding,
// switching and releasing are the window system's (KeyboardLayout.cpp,
// KeyboardLayoutWindows.cpp).
#include "platform/KeyboardLayout.h"

#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <utility>

void TKeyboardGroupKeeper::HoldUSEnglish()
{
    if (!FPainted) {
        FHoldPending = true;
        return;
    }
    Hold();
    SwitchKeyboardToUSEnglish();
}

void TKeyboardGroupKeeper::FocusWindowChanged(QWindow *window)
{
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
    if (watched == FMainWindow && event->type() == QEvent::Paint) {
        FMainWindow->removeEventFilter(this);
        // Once the events that came with the first paint are handled, the focus-in among them.
        QTimer::singleShot(0, this, [this] {
            FPainted = true;
            if (std::exchange(FHoldPending, false))
                HoldUSEnglish();
        });
    }
    return QObject::eventFilter(watched, event);
}
