// SPDX-License-Identifier: MIT
#pragma once

class QWidget;

// Asks the window manager to give a top-level window a caption bar with no buttons and no
// window menu: the Motif hints with only the border and the title as decorations, and only
// moving as a function. Qt asks for a bare title bar through the functions alone, which
// window managers read as "default buttons"; the decorations field is what they honour.
// Call it when the native window exists but is not yet mapped (from showEvent). Does nothing
// on platforms other than X11.
void RequestBareCaption(QWidget *window);
