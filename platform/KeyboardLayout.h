// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractNativeEventFilter>
#include <QChar>
#include <QObject>
#include <QPointer>

class QWidget;
class QWindow;

// The small Latin letter on the key with the given XKB keycode (the native scan code of a
// key event on X11 and Wayland) on a US keyboard; QChar() for a key without a letter. On
// Windows keycode is the scan code (set 1), and where it is no letter key's, the virtual-key
// code virtualKey (VK_A to VK_Z) names the key.
QChar LatinLetterAtKey(quint32 keycode, quint32 virtualKey = 0);

// Gives the program a keyboard group of its own on X11, where one group is shared by every
// program: each time the main window (or a modal dialog over it) gains the keyboard focus,
// the US English group is locked (see SwitchKeyboardToUSEnglish below), and when the focus leaves
// for another program the group the user had before is put back: at the X server's focus-out
// event, before Qt reports it, and also when SIGTERM, SIGINT or SIGHUP ends the program.
//
// Several Vestrel windows (processes) pass the user's group on among themselves through a
// property of the root window, read and written under a short server grab: the window that
// takes the keyboard from another Vestrel window takes over the group that one kept, not the
// US English group it had locked, and only the window that keeps the group puts it back.
// Elsewhere it does nothing.
//
// On Windows (KeyboardLayoutWindows.cpp) the layout is switched with ActivateKeyboardLayout.
// Whether it is the thread's own or the user's (one for all programs, the default since
// Windows 8 unless "a different input method for each app window" is chosen) is Windows'
// setting; the Vestrel windows pass the user's layout on among themselves through a shared
// record, as on X11, so that the second never takes the first one's US English layout for the
// user's. The layout is put back when the program ends normally and when it is deactivated
// (WM_ACTIVATEAPP, which with one layout for all programs comes too late for Windows to allow
// the switch); Windows has no ending signals to catch.
//
// On both systems the group goes back, and the shared record goes, as soon as the main window
// closes or is hidden by the program, and again when the event loop ends, however the program
// ends normally (the close button, Ctrl+Q, the window manager's close, also with an About
// window open); from then on no window of the program takes the group again.
class TKeyboardGroupKeeper : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    explicit TKeyboardGroupKeeper(QWidget *mainWindow);
    ~TKeyboardGroupKeeper() override;

    // Locks the US English group, first remembering the group in use when the program did
    // not hold the keyboard yet. Asked before the main window's first paint and the events
    // that came with it are handled, it does so once they are: the paint needs none of it, and
    // holding waits for the X server several times.
    void HoldUSEnglish();

    // Makes the program's keyboard type US English. On X11 it locks the keyboard group to the
    // configured group whose layout is US English ("us" without a variant, else any "us", else
    // a group named "English (US)"); anywhere else, or with no such group, it does nothing.
    // It never fails and never reports.
    //
    // The group is looked up once (FindUSEnglishGroup, best called before the window is
    // shown, while the X server is idle) and locked at once on every switch; each switch looks
    // the layouts up again after the events then waiting, and locks the new group if they
    // changed.
    void FindUSEnglishGroup();
    void SwitchKeyboardToUSEnglish();

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

protected:
    // Watches the main window's first paint (see FocusWindowChanged).
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Follows the program's focus and the main window's first paint (both systems).
    void FollowFocus();
    void FocusWindowChanged(QWindow *window);
    // Remembers the user's group, unless one is remembered already: the group in use, or the
    // one another Vestrel window kept while it had the US English group locked.
    void Hold();
    // Puts the user's group back, unless another Vestrel window has taken it over meanwhile.
    void Release();

    QPointer<QWidget> FMainWindow;
    // The group to put back when the focus leaves the program; -1 while it is not held.
    int FOtherGroup = -1;
    // The US English group the last look-up found: -1 when there is none, Unknown before the
    // first look-up.
    static constexpr int Unknown = -2;
    int FKnownGroup = Unknown;
    bool FCheckPending = false; // a look-up after the waiting events is scheduled
    bool FPainted = false; // the main window's first paint has been handled
    bool FHoldPending = false; // the main window took the focus before that
    bool FPaintSeen = false; // the first paint came; FPainted follows once its events are handled
    // The main window is closing or the program ending: the user's group is back and stays.
    bool FEnding = false;
#ifdef Q_OS_WIN
    // The shared record of the Vestrel windows on Windows (a named file mapping, kept open
    // while the program runs so that the record outlives a hand-over between two of them).
    void *FShared = nullptr;
#endif
};
