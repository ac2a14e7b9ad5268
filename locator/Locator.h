// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// Maidenhead ("WW-Locator") arithmetic. Every intermediate is held in the x87 80-bit
// extended format (long double with a 64-bit significand); a value is rounded to double only
// where the program stores a double. The displayed seconds depend on these roundings.

struct LocatorPosition
{
    double Lon; // degrees, east positive
    double Lat; // degrees, north positive
};

// Centre of the subsquare named by the first six bytes of text. The arithmetic works on the
// byte codes themselves (offsets from 'A' and '0'), so any byte gives the position its code
// works out to: a caller that wants upper case folds before calling, and one that wants only
// real locators asks IsMaidenheadLocator first. Bytes past the sixth are not read; fewer than
// six give no position (std::nullopt).
std::optional<LocatorPosition> DecodeLocator(std::string_view text);

struct SplitAngles
{
    std::int32_t LatDeg, LatMin, LatSec; // truncated, with the sign of the latitude
    std::int32_t LonDeg, LonMin, LonSec; // truncated, with the sign of the longitude
    double LatMinutes, LonMinutes; // part beyond the whole degrees, in minutes
};

// Splits a latitude and a longitude (degrees, within the 32-bit integer range) into whole
// degrees, minutes and seconds, each truncated toward zero.
SplitAngles SplitToDMS(double lat, double lon);

// Great-circle distance in kilometres (one degree of arc is 111.13 km) between two positions
// given in degrees, longitude before latitude in each pair. The cosine argument is held
// within -1..1, so equal positions give 0 or a few millionths of a km (never a NaN) and
// antipodes 20003.4.
long double CalcQRB(long double lon1, long double lat1, long double lon2, long double lat2);

// The part of CalcQRB that depends on the first position only (radians, sine and cosine of the
// latitude, with the same roundings), for scoring many correspondents against one own position:
// CalcQRB(MakeQRBOrigin(lon1, lat1), lon2, lat2) == CalcQRB(lon1, lat1, lon2, lat2), bit for bit.
struct QRBOrigin
{
    long double Lon1Rad, SinLat1, CosLat1;
};
QRBOrigin MakeQRBOrigin(long double lon1, long double lat1);
long double CalcQRB(const QRBOrigin &origin, long double lon2, long double lat2);

// Hemisphere labels (UTF-8), chosen by the sign of the angle.
const char *LatLabel(double lat); // "с.ш." or "ю.ш."
const char *LonLabel(double lon); // "в.д." or "з.д."

// True when the first six bytes of text, compared as they are (a lower-case letter fails), name a
// Maidenhead subsquare from AA00AA to RR99XX: field letters A to R, square digits, subsquare
// letters A to X. Characters past the sixth are not read; a shorter text is no locator.
bool IsMaidenheadLocator(std::string_view text);

// Great-circle distance in kilometres by the IARU Region 1 VHF rule: the same spherical
// arithmetic as CalcQRB, but with 111.2 km per degree of arc. 0 to 20016.
long double CalcIaruQRB(const QRBOrigin &origin, long double lon2, long double lat2);

// The QSO's points by the IARU Region 1 VHF rule: the distance in kilometres truncated to a
// whole number, plus 1 (km >= 0).
std::int32_t IaruPoints(long double km);

// The IARU distance in whole kilometres when it is exactly a whole number, worked out in exact
// arithmetic from the two subsquare centres (positions as DecodeLocator gives them, within
// -180..180 and -90..90): on one meridian, or on opposite meridians over a pole, the arc is a
// whole multiple of 1/48 degree and the distance a rational number of km. No result for any
// other pair, or when the exact distance is not whole: the floating-point value then stands,
// a hair below a whole number or not. The 80-bit arithmetic can land just below an exact whole
// distance (KN12KR to KN13KX is 1.25 degrees, exactly 139 km, computed as 138.99999...).
std::optional<std::int32_t> IaruExactWholeKm(const LocatorPosition &a, const LocatorPosition &b);

// Short-path initial bearing from the origin to the second position (degrees), on the sphere,
// in degrees clockwise from true north, 0 <= result < 360. No result (std::nullopt) when the
// two positions coincide or are antipodal, where every heading leads there.
std::optional<long double> CalcBearing(const QRBOrigin &origin, long double lon2, long double lat2);
