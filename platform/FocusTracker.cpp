// SPDX-License-Identifier: MIT
#include "platform/FocusTracker.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

TFocusTracker::TFocusTracker(QWidget *mainWindow)
    : QObject(mainWindow)
    , FMainWindow(mainWindow)
{
    connect(
        qGuiApp, &QGuiApplication::focusWindowChanged, this, &TFocusTracker::FocusWindowChanged);
    qApp->installEventFilter(this);
}

bool TFocusTracker::Enter()
{
    FRecorded = FMainWindow->windowHandle();
    FEntering = true;
    FModalShown = false;
    emit Entered();
    FEntering = false;
    return FModalShown;
}

void TFocusTracker::FocusWindowChanged(QWindow *window)
{
    // A popup (a context menu, a completer list) or a tooltip belongs to the window it opened
    // over; the focus coming back from it does not count.
    if (!window || window->type() == Qt::Popup || window->type() == Qt::ToolTip)
        return;
    // A modal dialog stands for the window it is modal to.
    while (window->modality() != Qt::NonModal && window->transientParent())
        window = window->transientParent();

    QWindow *main = FMainWindow->windowHandle();
    if (window != main) {
        FRecorded = window;
        return;
    }
    if (FRecorded == main || FEntering)
        return;
    Enter();
}

bool TFocusTracker::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
        if (FEntering && watched->isWidgetType()) {
            const auto *w = static_cast<QWidget *>(watched);
            if (w->isWindow() && w->isModal())
                FModalShown = true;
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TabletPress: {
        QWindow *main = FMainWindow->windowHandle();
        if (FEntering || !main || FRecorded == main)
            break;
        // The window gets the event first, then the widget under the pointer or with the focus.
        const bool toMain = watched == main
            || (watched->isWidgetType()
                && static_cast<QWidget *>(watched)->window() == FMainWindow);
        if (!toMain)
            break;
        if (Enter())
            return true;
        // The user means the main window: make sure it has the keyboard (a bare X server
        // moves no focus on a click).
        if (!FMainWindow->isActiveWindow())
            FMainWindow->activateWindow();
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
