// SPDX-License-Identifier: MIT
#include "ShellOpen.h"

#include <QDesktopServices>
#include <QUrl>

void ShellOpen(const QString &url) { QDesktopServices::openUrl(QUrl(url, QUrl::TolerantMode)); }
