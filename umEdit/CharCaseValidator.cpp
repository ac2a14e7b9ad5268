// SPDX-License-Identifier: MIT
#include "umEdit/CharCaseValidator.h"

#include "platform/Cp1251Text.h"

CharCaseValidator::CharCaseValidator(TEditCharCase charCase, QObject *parent)
    : QValidator(parent)
    , FCharCase(charCase)
{ }

QValidator::State CharCaseValidator::validate(QString &input, int &pos) const
{
    if (FCharCase == ecUpperCase)
        input = UpperCaseText(input);
    else if (FCharCase == ecLowerCase)
        input = input.toLower();
    // A conversion may change the length ("ß" becomes "SS").
    pos = std::min(pos, static_cast<int>(input.size()));
    return Acceptable;
}
