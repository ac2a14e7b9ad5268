// SPDX-License-Identifier: MIT
#include "platform/InputMethodKeys.h"

#include <QInputMethodEvent>
#include <QKeyEvent>

void FeedCommittedText(QInputMethodEvent *event, const std::function<void(QKeyEvent *)> &keyPress)
{
    const QString committed = event->commitString();
    for (const QChar c : committed) {
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        keyPress(&key);
    }
    event->accept();
}
