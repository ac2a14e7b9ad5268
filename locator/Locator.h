#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// Maidenhead ("WW-Locator") arithmetic. Every intermediate is held in the x87 80-bit
// extended format (long double with a 64-bit significand); a value is rounded to double only
// where the program stores a double. The displayed seconds depend on these roundings.

struct LocatorPosition
{
    double Lon; // degrees, east positive (LocLon)
    double Lat; // degrees, north positive (LocLat)
};

// Centre of the subsquare named by the first six characters of text (Windows-1251 bytes,
// read by their codes, no case folding, no alphabet check). Characters past the sixth are
// not read. A text shorter than six characters gives no position (std::nullopt).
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

// Display rule: hemisphere labels by the sign of the angle itself (UTF-8 texts).
const char *LatLabel(double lat); // "с.ш." or "ю.ш."
const char *LonLabel(double lon); // "в.д." or "з.д."
