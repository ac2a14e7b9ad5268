// SPDX-License-Identifier: MIT
// What the keeper of the keyboard group does alike on X11 and on Windows: which window the
// focus went to decides whether US English is held or the user's group is put back. Holding,
// switching and releasing are the window system's (KeyboardLayout.cpp,
// KeyboardLayoutWindows.cpp).
#include "platform/KeyboardLayout.h"

#include <QWidget>
#include <QWindow>

void TKeyboardGroupKeeper::HoldUSEnglish()
{
    Hold();
    SwitchKeyboardToUSEnglish();
}

void TKeyboardGroupKeeper::FocusWindowChanged(QWindow *window)
{
    if (!window) {
        // The focus went to another program.
        Release();
        return;
    }
    // A popup or tooltip belongs to the window it opened over; a modal dialog stands for the
    // window it is modal to.
    if (window->type() == Qt::Popup || window->type() == Qt::ToolTip)
        return;
    while (window->modality() != Qt::NonModal && window->transientParent())
        window = window->transientParent();
    if (FMainWindow && window == FMainWindow->windowHandle())
        HoldUSEnglish();
    else
        Hold(); // another window of the program: its group (its layout, on Windows) stays as the
                // user sets it
}
