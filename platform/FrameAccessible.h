// SPDX-License-Identifier: MIT
#pragma once

class QWidget;

// Shows a top-level window to screen readers as a frame named by its caption (a plain
// QWidget window is otherwise a nameless filler).
void ExposeAsFrame(QWidget *window);
