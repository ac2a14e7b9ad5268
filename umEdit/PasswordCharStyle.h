// SPDX-License-Identifier: MIT
#pragma once

#include <QChar>
#include <QProxyStyle>

// The application's style with one change: QLineEdit masks a password with the given
// character. QLineEdit has no setter for its mask character; it asks the style.
class PasswordCharStyle : public QProxyStyle
{
    Q_OBJECT
public:
    explicit PasswordCharStyle(QChar passwordChar);

    int styleHint(StyleHint hint, const QStyleOption *option = nullptr,
        const QWidget *widget = nullptr, QStyleHintReturn *returnData = nullptr) const override;

private:
    QChar FPasswordChar;
};
