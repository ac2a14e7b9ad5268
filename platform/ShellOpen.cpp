// SPDX-License-Identifier: MIT
#include "platform/ShellOpen.h"

#include <QDesktopServices>
#include <QUrl>

void ShellOpen(const QString &url) { QDesktopServices::openUrl(QUrl(url, QUrl::TolerantMode)); }
