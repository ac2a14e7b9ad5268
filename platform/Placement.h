#pragma once

class QWidget;

// Moves a top-level window so that its frame (as far as the window system has told its size)
// is centred on the available area of its screen.
void CentreOnScreen(QWidget *window);
