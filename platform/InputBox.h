// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

class QWidget;

// Asks for one line of text in a dialog modal to owner's window, centred on the screen. Only
// "OK" (also Enter) returns the field's text, an empty one included, so a value can be
// cleared; "Cancel", Escape and the close box return defaultText, so the caller may store the
// answer whichever way the dialog closed. The field starts with defaultText selected, so
// typing replaces it, and holds at most 255 characters, more than any setting keeps. A letter
// typed in a non-Latin keyboard group is read by its key's place on a US keyboard.
QString InputBox(
    QWidget *owner, const QString &caption, const QString &prompt, const QString &defaultText);
