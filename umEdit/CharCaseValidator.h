// SPDX-License-Identifier: MIT
#pragma once

#include "platform/PlatformTypes.h"

#include <QValidator>

// Turns an edit's text into capitals or small letters. As a validator it sees every change of
// the text, typed, pasted or set by the program, before the edit takes it.
class CharCaseValidator : public QValidator
{
    Q_OBJECT
public:
    CharCaseValidator(TEditCharCase charCase, QObject *parent);

    // Converts input in place; every text is acceptable.
    State validate(QString &input, int &pos) const override;

private:
    TEditCharCase FCharCase;
};
