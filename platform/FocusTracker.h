// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QPointer>
#include <QWindow>

class QWidget;

// Tracks which of the program's windows holds the keyboard focus and emits Entered() each time
// the focus comes to the main window from another of the program's windows or from none.
//
// - The application losing the focus (to another program, or by minimising) changes nothing,
//   so coming back from there does not count; nor does a popup menu or tooltip.
// - A modal dialog whose transient parent is the main window (a prompt, an error box) counts
//   as the main window: opening and closing it does not count.
// - The main window is recorded before Entered() is emitted, so prompts opened by a slot
//   cannot start it again, and Entered() is never emitted while a slot of it still runs.
// - The window system reports the focus change after the mouse press or key that caused it.
//   So the first input event to the main window while another window is recorded emits
//   Entered() at once, before the event is delivered; when a slot opened a modal window
//   meanwhile (a prompt, an error box) the event is spent, since the user answered that
//   window instead. The focus change that follows then counts no more.
class TFocusTracker : public QObject
{
    Q_OBJECT
public:
    explicit TFocusTracker(QWidget *mainWindow);

signals:
    void Entered();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FocusWindowChanged(QWindow *window);
    // Records the main window and emits Entered(); true when a modal window was shown by a
    // slot meanwhile.
    bool Enter();

    QWidget *FMainWindow;
    QPointer<QWindow> FRecorded;
    bool FEntering = false;
    bool FModalShown = false;
};
