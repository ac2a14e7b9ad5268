// SPDX-License-Identifier: MIT
#include "umEdit/PasswordCharStyle.h"

PasswordCharStyle::PasswordCharStyle(QChar passwordChar)
    : FPasswordChar(passwordChar)
{ }

int PasswordCharStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
    QStyleHintReturn *returnData) const
{
    if (hint == SH_LineEdit_PasswordCharacter)
        return FPasswordChar.unicode();
    // Typed characters are masked at once, as the caption shows them.
    if (hint == SH_LineEdit_PasswordMaskDelay)
        return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}
