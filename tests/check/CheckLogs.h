// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

// One EDI log: the header, then the records (one REG1TEST line each).
inline QByteArray Log(const QByteArray &call, const QByteArray &wwl,
    const QList<QByteArray> &records, const QByteArray &band = "144 MHz",
    const QByteArray &sect = "Single", const QByteArray &section = "[REG1TEST;1]")
{
    QByteArray text = section + "\nTName=Test\nTDate=20260704;20260705\nPCall=" + call
        + "\nPWWLo=" + wwl + "\nPSect=" + sect + "\nPBand=" + band + "\n[QSORecords;"
        + QByteArray::number(records.size()) + "]\n";
    for (const QByteArray &r : records)
        text += r + "\n";
    return text;
}

// A record: time HHMM on 4 July 2026, the call, serials sent and received, the locator.
inline QByteArray Qso(const char *time, const char *call, const char *sent, const char *received,
    const char *wwl, const char *rst = "59")
{
    return QByteArray("260704;") + time + ";" + call + ";1;59;" + sent + ";" + rst + ";" + received
        + ";;" + wwl + ";;;;;";
}

// A log saved as UTF-16 with its byte-order mark, or as UTF-8 with one.
inline QByteArray Utf16Le(const QByteArray &utf8)
{
    const QString text = QString::fromUtf8(utf8);
    return QByteArray("\xFF\xFE")
        + QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

inline QByteArray Utf16Be(const QByteArray &utf8)
{
    QByteArray le = Utf16Le(utf8);
    for (qsizetype i = 0; i + 1 < le.size(); i += 2)
        std::swap(le[i], le[i + 1]);
    return le;
}
