// SPDX-License-Identifier: MIT
#pragma once

#include <QFont>

// The windows' fonts by pixel height (character height at 96 dpi). "MS Sans Serif" and
// "Arial" are Windows faces; each family list ends in the closest faces a Linux desktop has
// (Liberation Sans is metric-compatible with Arial), so the layout does not depend on luck.
namespace Fonts {
QFont MSSansSerif(int pixelHeight, bool bold = false);
QFont Arial(int pixelHeight, bool bold = false);
} // namespace Fonts
