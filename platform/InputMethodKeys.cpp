// SPDX-License-Identifier: MIT
#include "platform/InputMethodKeys.h"

#include "platform/KeyboardLayout.h"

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

bool TypeLatinAtKeyPlace(QKeyEvent *event, const std::function<void(QKeyEvent *)> &keyPress)
{
    const QString typed = event->text();
    const bool plain
        = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    const bool nonLatin
        = typed.size() == 1 && typed.front().unicode() > 127 && typed.front().isLetter();
    // A letter key that typed nothing at all: the layout has no character there that the
    // system could give (wine under a Cyrillic X layout types no letter, in any program).
    if (!plain || !(nonLatin || typed.isEmpty()))
        return false;
    const QChar latin = LatinLetterAtKey(event->nativeScanCode(), event->nativeVirtualKey());
    if (latin.isNull())
        return false;
    QKeyEvent latinKey(event->type(), Qt::Key_A + (latin.unicode() - u'a'), event->modifiers(),
        event->nativeScanCode(), event->nativeVirtualKey(), event->nativeModifiers(),
        QString(latin), event->isAutoRepeat(), static_cast<quint16>(event->count()));
    keyPress(&latinKey);
    event->setAccepted(latinKey.isAccepted());
    return true;
}
