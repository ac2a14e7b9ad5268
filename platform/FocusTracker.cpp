#include "FocusTracker.h"

#include <QGuiApplication>
#include <QWidget>

TFocusTracker::TFocusTracker(QWidget *mainWindow, std::function<void()> onEnter)
    : QObject(mainWindow)
    , FMainWindow(mainWindow)
    , FOnEnter(std::move(onEnter))
{
    connect(
        qGuiApp, &QGuiApplication::focusWindowChanged, this, &TFocusTracker::FocusWindowChanged);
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
    if (FRecorded == main)
        return;
    FRecorded = main;
    if (FOnEnter)
        FOnEnter();
}
