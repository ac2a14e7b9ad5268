#include "TLMDEdit.h"

#include "Cp1251.h"
#include "InputMethodKeys.h"

#include <QKeyEvent>

TLMDEdit::TLMDEdit(QWidget *parent)
    : QLineEdit(parent)
{ }

void TLMDEdit::keyPressEvent(QKeyEvent *event)
{
    const QString typed = event->text();
    if (typed.isEmpty()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // The character the user typed, as the Windows-1251 code the handler works with; a
    // character with no such code arrives as '?'.
    const std::string bytes = Utf8ToCp1251(typed.left(1).toStdString());
    char key = bytes.empty() ? '?' : bytes.front();
    if (FOnKeyPress)
        FOnKeyPress(this, key);
    if (key == 0) {
        event->accept();
        return;
    }
    const auto code = static_cast<unsigned char>(key);
    if (code < 32) {
        // Enter, Backspace and the like keep their usual editing meaning (Backspace deletes);
        // no control character is ever inserted.
        if (code == 8 || code == 13 || code == 27)
            QLineEdit::keyPressEvent(event);
        else
            event->accept();
        return;
    }
    QString text = QString::fromStdString(Cp1251ToUtf8(std::string(1, key)));
    if (FCharCase == ecUpperCase)
        text = text.toUpper();
    else if (FCharCase == ecLowerCase)
        text = text.toLower();
    QKeyEvent changed(event->type(), event->key(), event->modifiers(), text, event->isAutoRepeat(),
        static_cast<ushort>(event->count()));
    QLineEdit::keyPressEvent(&changed);
    event->setAccepted(changed.isAccepted());
}

void TLMDEdit::inputMethodEvent(QInputMethodEvent *event)
{
    FeedCommittedText(event, [this](QKeyEvent *key) { keyPressEvent(key); });
}
