// SPDX-License-Identifier: MIT
#include "platform/Cp1251Text.h"

#include "core/Cp1251.h"

std::string ToCp1251(const QString &text) { return Utf8ToCp1251(text.toStdString()); }

QString FromCp1251(std::string_view bytes) { return QString::fromStdString(Cp1251ToUtf8(bytes)); }

QString UpperCaseText(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            result.append(c.isLower() ? QChar(c.unicode() - 0x20) : c);
            continue;
        }
        const std::string bytes = Utf8ToCp1251(QString(c).toStdString());
        // No Windows-1251 form (or half of a surrogate pair): left as it is.
        if (c.isSurrogate() || bytes == "?") {
            result.append(c);
            continue;
        }
        result.append(QString::fromStdString(Cp1251ToUtf8(UpperCase1251(bytes))));
    }
    return result;
}
