// SPDX-License-Identifier: MIT
// On Windows the system and Qt agree on where a window is: there is no separate server to ask.
#include "platform/ServerPosition.h"

std::optional<QPoint> ServerPosition(const QWidget *) { return std::nullopt; }
