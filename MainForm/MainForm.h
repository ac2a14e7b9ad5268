// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

class QString;
class QWidget;

// The settings values' capacities: the own locator, and the points per kilometre texts for
// 144, 432 and 1296 MHz.
inline constexpr qsizetype LocatorLength = 6;
inline constexpr qsizetype PointsLength = 4;

// A cue that something is off with what a box shows, without a modal box: with a non-empty
// why, the box's text turns yellow, its tooltip and accessible description say why, and the
// desktop beeps; an empty why puts the box's own look and tooltip back.
void ShowWarning(QWidget *box, const QString &why);
