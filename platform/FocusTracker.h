#pragma once

#include <QObject>
#include <QPointer>
#include <QWindow>
#include <functional>

class QWidget;

// Tracks which of the program's windows holds the keyboard focus and calls onEnter each time
// the focus enters the main window while another window of the program, or none, held it.
//
// - The application losing the focus (to another program, or by minimising) changes nothing,
//   so coming back from there does not count; nor does a popup menu or tooltip.
// - A modal dialog whose transient parent is the main window (a prompt, an error box) counts
//   as the main window: opening and closing it does not count.
// - The main window is recorded before onEnter runs, so prompts opened by onEnter cannot
//   start it again.
class TFocusTracker : public QObject
{
    Q_OBJECT
public:
    TFocusTracker(QWidget *mainWindow, std::function<void()> onEnter);

    // The window the tracker holds as focused (the main window's for the main window and
    // its modal dialogs); null when none.
    QWindow *Recorded() const { return FRecorded; }

private:
    void FocusWindowChanged(QWindow *window);

    QWidget *FMainWindow;
    std::function<void()> FOnEnter;
    QPointer<QWindow> FRecorded;
};
