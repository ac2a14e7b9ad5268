// SPDX-License-Identifier: MIT
#include "widgets/TLMDEdit.h"

#include "platform/Cp1251Text.h"
#include "platform/InputMethodKeys.h"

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
    if (!TypeLatinAtKeyPlace(event, [this](QKeyEvent *latin) { QLineEdit::keyPressEvent(latin); }))
        QLineEdit::keyPressEvent(event);
}
