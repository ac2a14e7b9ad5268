// SPDX-License-Identifier: MIT
#include "locator/Locator.h"

#include "locator/ExtendedTrig.h"

#include <cmath>
#include <cstdlib>
#include <limits>

// The displayed seconds and the last digits of the distance depend on every intermediate
// being rounded to a 64-bit significand; a build with a plain-double long double would show
// other seconds, so it must not compile.
static_assert(std::numeric_limits<long double>::digits == 64,
    "long double must be the 80-bit extended format (64-bit significand)");

namespace {

// The nearest 64-bit-significand values to pi/180, 180/pi and 111.13 (the literals carry more
// digits than needed so that the compiler's rounding to nearest picks them).
constexpr long double DegToRad = 0.0174532925199432957692369076848861271L;
constexpr long double RadToDeg = 57.2957795130823208767981548141051703L;
constexpr long double KmPerDegree = 111.13L;
constexpr long double IaruKmPerDegree = 111.2L;

// The character code as an unsigned byte: texts are Windows-1251, codes 0..255.
int Code(char c) { return static_cast<unsigned char>(c); }

// Whole part plus subsquare fraction first, offset last; each step rounded to the 64-bit
// significand (long double arithmetic on x87 does exactly that), one rounding to double at the end.
double Coordinate(std::int32_t whole, int letter, long double parts, long double offset)
{
    const long double fraction = (static_cast<long double>(letter - 'A') + 0.5L) / parts;
    long double value = static_cast<long double>(whole) + fraction;
    value = value - offset;
    return static_cast<double>(value);
}

} // namespace

std::optional<LocatorPosition> DecodeLocator(std::string_view text)
{
    if (text.size() < 6)
        return std::nullopt;
    const int c1 = Code(text[0]), c2 = Code(text[1]), c3 = Code(text[2]);
    const int c4 = Code(text[3]), c5 = Code(text[4]), c6 = Code(text[5]);
    const std::int32_t lonWhole = (c1 - 'A') * 20 + (c3 - '0') * 2;
    const std::int32_t latWhole = (c2 - 'A') * 10 + (c4 - '0');
    LocatorPosition p;
    p.Lon = Coordinate(lonWhole, c5, 12.0L, 180.0L);
    p.Lat = Coordinate(latWhole, c6, 24.0L, 90.0L);
    return p;
}

namespace {

// Whole degrees, minutes (stored as double) and seconds of one angle, all truncated toward zero.
void Split(double angle, std::int32_t &deg, double &minutes, std::int32_t &min, std::int32_t &sec)
{
    deg = static_cast<std::int32_t>(angle);
    minutes = static_cast<double>((static_cast<long double>(angle) - deg) * 60.0L);
    min = static_cast<std::int32_t>(minutes);
    // Truncated from the extended product, as the design writes it. Rounding it to double
    // first would give the same seconds for every locator (each of the six characters any of
    // the 256 codes): nothing shown depends on this step's precision.
    sec = static_cast<std::int32_t>((static_cast<long double>(minutes) - min) * 60.0L);
}

} // namespace

SplitAngles SplitToDMS(double lat, double lon)
{
    SplitAngles s;
    Split(lat, s.LatDeg, s.LatMinutes, s.LatMin, s.LatSec);
    Split(lon, s.LonDeg, s.LonMinutes, s.LonMin, s.LonSec);
    return s;
}

QRBOrigin MakeQRBOrigin(long double lon1, long double lat1)
{
    const long double lat1r = lat1 * DegToRad;
    return QRBOrigin { lon1 * DegToRad, SinL(lat1r), CosL(lat1r) };
}

namespace {

// The central angle between the origin and the second position, in radians (0 to pi).
long double CentralAngle(const QRBOrigin &origin, long double lon2, long double lat2)
{
    const long double lon2r = lon2 * DegToRad;
    const long double lat2r = lat2 * DegToRad;
    const long double a = SinL(lat2r) * origin.SinLat1;
    const long double b = CosL(lat2r) * origin.CosLat1;
    const long double d = CosL(origin.Lon1Rad - lon2r);
    long double x = d * b + a;
    // Rounding can carry x just past 1 (equal positions) or -1 (antipodes); the arc cosine
    // below would then be a NaN instead of 0 or pi.
    if (x > 1.0L)
        x = 1.0L;
    else if (x < -1.0L)
        x = -1.0L;
    return atan2l(sqrtl(1.0L - x * x), x);
}

} // namespace

long double CalcQRB(const QRBOrigin &origin, long double lon2, long double lat2)
{
    return CentralAngle(origin, lon2, lat2) * RadToDeg * KmPerDegree;
}

long double CalcQRB(long double lon1, long double lat1, long double lon2, long double lat2)
{
    return CalcQRB(MakeQRBOrigin(lon1, lat1), lon2, lat2);
}

const char *LatLabel(double lat) { return lat < 0 ? "ю.ш." : "с.ш."; }

const char *LonLabel(double lon) { return lon < 0 ? "з.д." : "в.д."; }

bool IsMaidenheadLocator(std::string_view text)
{
    if (text.size() < 6)
        return false;
    auto in = [](char c, char first, char last) { return c >= first && c <= last; };
    return in(text[0], 'A', 'R') && in(text[1], 'A', 'R') && in(text[2], '0', '9')
        && in(text[3], '0', '9') && in(text[4], 'A', 'X') && in(text[5], 'A', 'X');
}

long double CalcIaruQRB(const QRBOrigin &origin, long double lon2, long double lat2)
{
    return CentralAngle(origin, lon2, lat2) * RadToDeg * IaruKmPerDegree;
}

std::int32_t IaruPoints(long double km) { return static_cast<std::int32_t>(km) + 1; }

std::optional<std::int32_t> IaruExactWholeKm(const LocatorPosition &a, const LocatorPosition &b)
{
    // Subsquare centres are odd multiples of 1/24 degree of longitude and 1/48 of latitude; the
    // doubles lie far closer to them than half a step, so rounding recovers them exactly.
    const long long lonA = std::llround(a.Lon * 24.0), lonB = std::llround(b.Lon * 24.0);
    const long long latA = std::llround(a.Lat * 48.0), latB = std::llround(b.Lat * 48.0);
    constexpr long long HalfTurn = 180 * 24, Pole = 90 * 48;
    if (std::llabs(lonA) > HalfTurn || std::llabs(lonB) > HalfTurn || std::llabs(latA) > Pole
        || std::llabs(latB) > Pole)
        return std::nullopt;
    const long long dLon = std::llabs(lonA - lonB);
    long long arc; // the central angle in 1/48 degree
    if (dLon == 0)
        arc = std::llabs(latA - latB);
    else if (dLon == HalfTurn)
        arc = 2 * Pole - std::llabs(latA + latB);
    else
        return std::nullopt;
    // km = arc / 48 * 111.2 = arc * 1112 / 480
    if (arc * 1112 % 480 != 0)
        return std::nullopt;
    return static_cast<std::int32_t>(arc * 1112 / 480);
}

std::optional<long double> CalcBearing(const QRBOrigin &origin, long double lon2, long double lat2)
{
    const long double lat2r = lat2 * DegToRad;
    const long double dLon = lon2 * DegToRad - origin.Lon1Rad;
    const long double cosLat2 = CosL(lat2r);
    // East and north components of the direction to the second position; their length is the
    // sine of the central angle, which vanishes for equal and for antipodal positions.
    const long double east = SinL(dLon) * cosLat2;
    const long double north = origin.CosLat1 * SinL(lat2r) - origin.SinLat1 * cosLat2 * CosL(dLon);
    if (sqrtl(east * east + north * north) < 1e-12L)
        return std::nullopt;
    long double bearing = atan2l(east, north) * RadToDeg;
    if (bearing < 0.0L)
        bearing += 360.0L;
    if (bearing >= 360.0L) // a tiny negative angle plus 360 can round up to 360
        bearing -= 360.0L;
    return bearing;
}
