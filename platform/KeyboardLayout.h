// SPDX-License-Identifier: MIT
#pragma once

#include <QChar>

// Makes the program's keyboard type US English. On X11 it locks the keyboard group to the
// configured group whose layout is US English ("us" without a variant, else any "us", else a
// group named "English (US)"); anywhere else, or with no such group, it does nothing.
// It never fails and never reports.
//
// The group is looked up once (FindUSEnglishGroup, best called before the window is shown,
// while the X server is idle) and locked at once on every switch; each switch looks the
// layouts up again after the events then waiting, and locks the new group if they changed.
void FindUSEnglishGroup();
void SwitchKeyboardToUSEnglish();

// The small Latin letter on the key with the given XKB keycode (the native scan code of a
// key event on X11 and Wayland) on a US keyboard; QChar() for a key without a letter.
QChar LatinLetterAtKey(quint32 keycode);
