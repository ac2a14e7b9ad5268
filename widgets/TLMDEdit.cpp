// SPDX-License-Identifier: MIT
#include "widgets/TLMDEdit.h"

#include "platform/Cp1251Text.h"
#include "platform/KeyboardLayout.h"

#include <QKeyEvent>
#include <QValidator>

namespace {

// The one insertion path's filter. QLineEdit hands it the whole text after every change; the
// text held before was filtered already, so filtering all of it filters what was inserted.
class InsertionFilter : public QValidator
{
public:
    explicit InsertionFilter(TLMDEdit *edit)
        : QValidator(edit)
        , FEdit(edit)
    { }

    State validate(QString &input, int &pos) const override
    {
        QString kept;
        int keptBeforeCaret = 0;
        for (qsizetype i = 0; i < input.size(); ++i) {
            const QChar c = input[i];
            if (c.unicode() < 32 || c.unicode() == 0x7F || !FEdit->Accepts(c))
                continue;
            const QString shown = FEdit->CharCase() == ecUpperCase ? UpperCaseText(QString(c))
                : FEdit->CharCase() == ecLowerCase                 ? QString(c).toLower()
                                                                   : QString(c);
            kept += shown;
            if (i < pos)
                keptBeforeCaret += static_cast<int>(shown.size());
        }
        input = kept;
        pos = keptBeforeCaret;
        return Acceptable;
    }

private:
    const TLMDEdit *FEdit;
};

} // namespace

TLMDEdit::TLMDEdit(QWidget *parent)
    : QLineEdit(parent)
{
    setValidator(new InsertionFilter(this));
}

void TLMDEdit::SetCharFilter(TCharFilter accepts)
{
    FAccepts = std::move(accepts);
    Refilter();
}

void TLMDEdit::SetCharCase(TEditCharCase value)
{
    FCharCase = value;
    Refilter();
}

void TLMDEdit::Refilter()
{
    // setText goes through the validator.
    const QString held = text();
    setText(QString());
    setText(held);
}

void TLMDEdit::keyPressEvent(QKeyEvent *event)
{
    const QString typed = event->text();
    const bool plain
        = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (plain && typed.size() == 1 && typed.front().unicode() > 127 && typed.front().isLetter()) {
        const QChar latin = LatinLetterAtKey(event->nativeScanCode());
        if (!latin.isNull()) {
            QKeyEvent latinKey(event->type(), Qt::Key_A + (latin.unicode() - u'a'),
                event->modifiers(), event->nativeScanCode(), event->nativeVirtualKey(),
                event->nativeModifiers(), QString(latin), event->isAutoRepeat(),
                static_cast<quint16>(event->count()));
            QLineEdit::keyPressEvent(&latinKey);
            event->setAccepted(latinKey.isAccepted());
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}
