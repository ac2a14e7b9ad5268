// SPDX-License-Identifier: MIT
#pragma once

#include "Locator.h"
#include "SettingsFile.h"

#include <QString>
#include <cstdint>

class TForm1;
class QLineEdit;
class QWidget;

// What the main window remembers between events. All of it starts out zero or empty, except
// the own position (NaN until a whole own locator has been shown). The settings values alone
// are kept on disk, written by the settings button's prompts.

extern TForm1 *Form1; // the main window
// The settings values: the own locator (at most LocatorLength characters) and the points per
// kilometre texts for 144, 432 and 1296 MHz (at most PointsLength characters each).
inline constexpr qsizetype LocatorLength = 6;
inline constexpr qsizetype PointsLength = 4;
extern QString MyLocator;
extern QString Points144;
extern QString Points432;
extern QString Points1296;
extern TSettingsFile SettingsFile; // handle of the settings file
extern double LocLon, LocLat; // position from the last decoding
extern double MyLat, MyLon; // own position; NaN until a full own locator has been shown
extern double QRB; // last distance in kilometres
extern std::int32_t PointsPerKm; // the picked band's figure, as a number
extern SplitAngles LastSplit; // the last split: LatDeg, LatMin, LatSec, LonDeg, ... (signed)

// Sets every variable above to its value at program start (Form1 included).
void ResetMainFormState();

// A cue that something is off with what a box shows, without a modal box: with a non-empty
// why, the box's text turns yellow, its tooltip and accessible description say why, and the
// desktop beeps; an empty why puts the box's own look and tooltip back.
void ShowWarning(QWidget *box, const QString &why);

// Reads the four settings values from the settings file. False, with nothing changed, when
// the file cannot be opened. Throws EInOutError when a read fails, keeping what was read up
// to there.
bool LoadSettings();

// Writes four settings values to the settings file (see TSettingsFile::Save).
void SaveSettings(const QString &myLocator, const QString &points144, const QString &points432,
    const QString &points1296);

// Shows MyLocator in the own-locator box and its position in degrees, minutes and seconds
// with hemisphere labels, and makes it the own position for distances. A locator shorter than
// six characters has no position: the boxes show 0, the labels are empty, MyLat/MyLon NaN.
void ShowMyPosition();

// Writes the contest points of QRB with PointsPerKm into the points box.
void ShowPoints();

// Shows the correspondent's position for locator (its first six characters), the distance
// from the own position (an empty distance box and QRB 0 without one) and the text as the
// last correspondent. A text shorter than six characters shows nothing and returns false.
bool EvaluateCorrespondent(const QString &locator);

// Evaluates the correspondent's locator in box (as EvaluateCorrespondent), then empties box
// and focuses it. A text shorter than six characters evaluates nothing and returns false.
bool ProcessCorrespondent(QLineEdit *box);
