// SPDX-License-Identifier: MIT
#include "umEdit/TumNumberEdit.h"

#include "core/Cp1251.h"
#include "core/Errors.h"
#include "core/TextConv.h"
#include "platform/InputMethodKeys.h"
#include "umEdit/RadixText.h"

#include <QKeyEvent>

TumNumberEdit::TumNumberEdit(QWidget *parent)
    : TumEdit(parent)
{
    SetKind(neDec);
    setText(QStringLiteral("0"));
    // Only the user's changes are read; the program's texts are shown as they are.
    connect(this, &QLineEdit::textEdited, this, &TumNumberEdit::EditChanged);
}

void TumNumberEdit::SetKind(TumNumberEditKind value)
{
    FKind = value;
    switch (value) {
    case neDec:
        FAllowedChars = "0123456789";
        break;
    case neHex:
        FAllowedChars = "0123456789abcdefABCDEF";
        break;
    case neBin:
        FAllowedChars = "01";
        break;
    }
}

void TumNumberEdit::SetValue(std::int32_t value)
{
    if (value < 0)
        value = 0;
    else if (FMaxValue != 0 && value > FMaxValue)
        value = FMaxValue;
    FValue = value;
    // The number's own text is always one to come back to.
    FLastText = QString::fromStdString(TextOf(value));
    setText(FLastText);
}

void TumNumberEdit::SetMaxValue(std::int32_t value)
{
    FMaxValue = value;
    if (value != 0 && value < FValue)
        SetValue(value);
}

std::string TumNumberEdit::TextOf(std::int32_t value) const
{
    switch (FKind) {
    case neHex:
        return IntToHexText(value);
    case neBin:
        return IntToBinText(value);
    case neDec:
        break;
    }
    return IntToStr(value);
}

void TumNumberEdit::EditChanged()
{
    const QString current = text();
    if (current.isEmpty()) {
        // An empty text stays empty and means 0.
        FValue = 0;
    } else {
        // The radix readers work on the 8-bit codes the text has in Windows-1251.
        const std::string bytes = Utf8ToCp1251(current.toStdString());
        std::int32_t v = 0;
        bool readable = true;
        switch (FKind) {
        case neDec:
            try {
                v = StrToInt(bytes);
            } catch (const EConvertError &) {
                // Refused silently, as any text out of bounds: this control reports nothing.
                readable = false;
            }
            break;
        case neHex:
            v = HexTextToInt(bytes);
            break;
        case neBin:
            v = BinTextToInt(bytes);
            break;
        }
        bool accept = readable;
        if (readable && FMaxValue != 0) {
            // The text is held to the bound's text as well as the value to the bound: never
            // longer, and at the same length not above it in character order. Leading zeros
            // thus count against the length, and a sign, sorting before the digits, passes.
            const std::string bound = TextOf(FMaxValue);
            accept = !(v > FMaxValue || v < 0 || bytes.size() > bound.size()
                || (bytes.size() == bound.size() && UpperCase1251(bytes) > bound));
        }
        if (accept) {
            FValue = v;
            FLastText = current;
        } else {
            // The text put back is read like a change of its own (raising Change for it)
            // before the caret goes back.
            const bool putsBack = current != FLastText;
            setText(FLastText);
            if (putsBack)
                EditChanged();
            setCursorPosition(std::min<int>(FLastSelStart, static_cast<int>(text().size())));
            deselect();
        }
    }
    emit Change();
}

void TumNumberEdit::keyPressEvent(QKeyEvent *event)
{
    // A key that types no character (arrows, Home, Delete) is no character message.
    if (event->text().isEmpty() || event->key() == Qt::Key_Delete) {
        TumEdit::keyPressEvent(event);
        return;
    }
    FLastText = text();
    FLastSelStart = hasSelectedText() ? selectionStart() : cursorPosition();
    // Only the Windows-1251 code counts: a character without one becomes '?', which no radix
    // allows.
    const std::string codes = Utf8ToCp1251(event->text().toStdString());
    bool allowed = !codes.empty();
    for (const char code : codes)
        if (code != '\b' && FAllowedChars.find(code) == std::string::npos)
            allowed = false;
    if (allowed) {
        TumEdit::keyPressEvent(event);
        return;
    }
    // Dropped without a sound. The window may still use the key (Enter, Escape in a dialog).
    event->ignore();
}

void TumNumberEdit::inputMethodEvent(QInputMethodEvent *event)
{
    FeedCommittedText(event, [this](QKeyEvent *key) { keyPressEvent(key); });
}
