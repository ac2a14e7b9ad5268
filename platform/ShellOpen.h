// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// Asks the desktop to open a URL (a mailto: address, a web page) with the user's program for
// it. The outcome is not examined: nothing is reported when no program answers.
void ShellOpen(const QString &url);
