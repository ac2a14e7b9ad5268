// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

class QWidget;

// The modal input box: caption, prompt text above a one-line field holding defaultText all
// selected (at most 255 characters), "OK" (default button, Enter) and "Cancel" (Escape).
// Returns the field's text on OK, also when empty; Cancel, Escape and the close box give
// defaultText unchanged. Centred on the screen, modal to owner's window.
QString InputBox(
    QWidget *owner, const QString &caption, const QString &prompt, const QString &defaultText);
