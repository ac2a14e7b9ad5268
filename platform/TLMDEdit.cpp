// SPDX-License-Identifier: MIT
#include "TLMDEdit.h"

#include "Cp1251Text.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>

namespace {
// The character a key types, for the key-press event: Enter 13, Backspace 8, a printable
// character typed without Ctrl, Alt or Meta; null for editing keys and shortcuts.
QChar TypedKey(const QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return QChar(13);
    if (event->key() == Qt::Key_Backspace && !(event->modifiers() & Qt::ControlModifier))
        return QChar(8);
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return {};
    const QString text = event->text();
    if (text.isEmpty() || text.front().unicode() < 32 || text.front().unicode() == 0x7F)
        return {};
    return text.front();
}
} // namespace

TLMDEdit::TLMDEdit(QWidget *parent)
    : QLineEdit(parent)
{ }

QChar TLMDEdit::Filter(QChar typed)
{
    QChar key = typed;
    if (FOnKeyPress)
        FOnKeyPress(this, key);
    if (key.isNull() || key.unicode() < 32 || key.unicode() == 0x7F)
        return {};
    if (FCharCase == ecUpperCase)
        return UpperCaseText(QString(key)).front();
    if (FCharCase == ecLowerCase)
        return key.toLower();
    return key;
}

void TLMDEdit::InsertTyped(const QString &text)
{
    QString kept;
    for (const QChar c : text) {
        if (c.unicode() < 32 || c.unicode() == 0x7F)
            continue; // line breaks and other control characters of a pasted text
        const QChar k = Filter(c);
        if (!k.isNull())
            kept.append(k);
    }
    if (!kept.isEmpty() || hasSelectedText())
        insert(kept);
}

void TLMDEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Paste) && !isReadOnly()) {
        PasteFrom(QClipboard::Clipboard);
        event->accept();
        return;
    }
    const QChar typed = TypedKey(event);
    if (typed.isNull()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (typed.unicode() < 32) {
        // Enter and Backspace: the handler sees them; unless it swallows them they keep their
        // usual meaning (Backspace deletes).
        QChar key = typed;
        if (FOnKeyPress)
            FOnKeyPress(this, key);
        if (key.isNull())
            event->accept();
        else
            QLineEdit::keyPressEvent(event);
        return;
    }
    const QChar key = Filter(typed);
    if (key.isNull()) {
        event->accept();
        return;
    }
    const QString text(key);
    QKeyEvent changed(event->type(), event->key(), event->modifiers(), text, event->isAutoRepeat(),
        static_cast<ushort>(event->count()));
    QLineEdit::keyPressEvent(&changed);
    event->setAccepted(changed.isAccepted());
}

void TLMDEdit::inputMethodEvent(QInputMethodEvent *event)
{
    // A composition in progress is not shown; the committed text counts as typed.
    if (!isReadOnly())
        InsertTyped(event->commitString());
    event->accept();
}

void TLMDEdit::PasteFrom(QClipboard::Mode mode)
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    if (mode == QClipboard::Selection && !clipboard->supportsSelection())
        return;
    InsertTyped(clipboard->text(mode));
}

void TLMDEdit::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (QAction *paste = menu->findChild<QAction *>(QStringLiteral("edit-paste"))) {
        disconnect(paste, &QAction::triggered, nullptr, nullptr);
        connect(paste, &QAction::triggered, this, [this] { PasteFrom(QClipboard::Clipboard); });
    }
    menu->popup(event->globalPos());
}

void TLMDEdit::mouseReleaseEvent(QMouseEvent *event)
{
    // The X11 selection pasted with the middle button.
    if (event->button() == Qt::MiddleButton && !isReadOnly()
        && QGuiApplication::clipboard()->supportsSelection()) {
        deselect();
        setCursorPosition(cursorPositionAt(event->position().toPoint()));
        PasteFrom(QClipboard::Selection);
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void TLMDEdit::dropEvent(QDropEvent *event)
{
    if (isReadOnly() || !event->mimeData()->hasText()) {
        QLineEdit::dropEvent(event);
        return;
    }
    event->acceptProposedAction();
    setCursorPosition(cursorPositionAt(event->position().toPoint()));
    deselect();
    InsertTyped(event->mimeData()->text());
}
