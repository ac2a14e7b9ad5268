// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QtGlobal>

#include <array>

class QLabel;
class QWidget;
class TumNumberEdit;
struct TAngleTexts;

// What the main window (TForm1) shows in its boxes, apart from the window itself, which uses
// them. The settings values' capacities: the own locator, and the points per kilometre texts for
// 144, 432 and 1296 MHz.
inline constexpr qsizetype LocatorLength = 6;
inline constexpr qsizetype PointsLength = 4;

// A cue that something is off with what a box shows, without a modal box: with a non-empty
// why, the box's text turns yellow, its tooltip and accessible description say why, and the
// desktop beeps; an empty why puts the box's own look and tooltip back.
void ShowWarning(QWidget *box, const QString &why);

// The display rule of an angle: the absolute values of its degrees, minutes and seconds in the
// three boxes, the hemisphere in the label.
void ShowAngle(
    const std::array<TumNumberEdit *, 3> &boxes, QLabel *label, const TAngleTexts &texts);

// The cue of a locator box: empty for a locator from AA00AA to RR99XX.
QString NotALocator(const QString &shown);
