// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

class QInputMethodEvent;
class QKeyEvent;

// A letter typed while a non-Latin keyboard group is active, read by its key's place on a US
// keyboard (the key of "к" types "r"), so that no keyboard group can garble a locator: hands
// keyPress the Latin letter's key event and returns true. So is a letter key that typed no
// text at all. Any other key: false, nothing done.
bool TypeLatinAtKeyPlace(QKeyEvent *event, const std::function<void(QKeyEvent *)> &keyPress);

// Hands the text an input method commits to keyPress as one typed character each, so that it
// passes the same key filter as typed text; a composition in progress is not shown.
void FeedCommittedText(QInputMethodEvent *event, const std::function<void(QKeyEvent *)> &keyPress);
