// SPDX-License-Identifier: MIT
// On Windows a link goes to the Windows shell, which hands a mailto: link to the user's mail
// program as Explorer would.
#include "platform/ShellOpen.h"

#include <QUrl>

#include <windows.h>

#include <shellapi.h>

void ShellOpen(const QString &url)
{
    const QString encoded = QString::fromUtf8(QUrl(url, QUrl::TolerantMode).toEncoded());
    ::ShellExecuteW(nullptr, L"open", reinterpret_cast<const wchar_t *>(encoded.utf16()), nullptr,
        nullptr, SW_SHOWNORMAL);
}
