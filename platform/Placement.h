// SPDX-License-Identifier: MIT
#pragma once

class QWidget;

// Moves a top-level window so that its frame (as far as the window system has told its size)
// is centred on the available area of its screen. Called before the window is made, it places
// the window itself (there is no frame yet), and the window is then made in its place.
void CentreOnScreen(QWidget *window);

// Centres a top-level window on its screen when it is first shown, just before it appears;
// later shows leave it where it is.
void CentreOnFirstShow(QWidget *window);

// Keeps what Qt believes of a frameless top-level window's position (which screen readers and
// every mapping to screen coordinates use) equal to where the X server has it. A window
// manager that puts the window into a frame of its own reports the position it has inside
// that frame while the frame still sits at the screen's corner, and sends no correction when
// the frame lands where the program asked: Qt then keeps the corner. Checked when the window
// is exposed and when it becomes active; does nothing off X.
void KeepPositionTrue(QWidget *window);
