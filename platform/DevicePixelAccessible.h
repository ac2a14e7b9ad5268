// SPDX-License-Identifier: MIT
#pragma once

// Tells screen readers where the program's widgets are in the screen's own pixels. Qt's
// AT-SPI bridge reports each accessible's rectangle as Qt's device-independent pixels, which
// at a scale factor other than 1 (QT_SCALE_FACTOR, or a screen's own factor) is not where the
// widget lies on the screen. Installed once at start-up; changes nothing while every screen has
// a factor of 1, and nothing off X.
void ReportDevicePixelGeometry();
