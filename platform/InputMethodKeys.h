// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

class QInputMethodEvent;
class QKeyEvent;

// Hands the text an input method commits to keyPress as one typed character each, so that it
// passes the same key filter as typed text; a composition in progress is not shown.
void FeedCommittedText(QInputMethodEvent *event, const std::function<void(QKeyEvent *)> &keyPress);
