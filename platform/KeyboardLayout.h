// SPDX-License-Identifier: MIT
#pragma once

#include <QChar>
#include <QObject>
#include <QPointer>

class QWidget;
class QWindow;

// The small Latin letter on the key with the given XKB keycode (the native scan code of a
// key event on X11 and Wayland) on a US keyboard; QChar() for a key without a letter.
QChar LatinLetterAtKey(quint32 keycode);

// Gives the program a keyboard group of its own on X11, where one group is shared by every
// program: each time the main window (or a modal dialog over it) gains the keyboard focus,
// the US English group is locked (see SwitchKeyboardToUSEnglish below), and when the focus leaves
// for another program the group the user had before is put back. Elsewhere it does nothing.
class TKeyboardGroupKeeper : public QObject
{
    Q_OBJECT
public:
    explicit TKeyboardGroupKeeper(QWidget *mainWindow);
    ~TKeyboardGroupKeeper() override;

    // Locks the US English group, first remembering the group in use when the program did
    // not hold the keyboard yet.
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

private:
    void FocusWindowChanged(QWindow *window);
    // Remembers the group in use, unless one is remembered already.
    void Hold();
    void Release();

    QPointer<QWidget> FMainWindow;
    // The group to put back when the focus leaves the program; -1 while it is not held.
    int FOtherGroup = -1;
    // The US English group the last look-up found: -1 when there is none, Unknown before the
    // first look-up.
    static constexpr int Unknown = -2;
    int FKnownGroup = Unknown;
    bool FCheckPending = false; // a look-up after the waiting events is scheduled
};
