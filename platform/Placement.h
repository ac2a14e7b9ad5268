// SPDX-License-Identifier: MIT
#pragma once

class QWidget;

// Moves a top-level window so that its frame (as far as the window system has told its size)
// is centred on the available area of its screen.
void CentreOnScreen(QWidget *window);

// Centres a top-level window on its screen when it is first shown, just before it appears;
// later shows leave it where it is.
void CentreOnFirstShow(QWidget *window);
