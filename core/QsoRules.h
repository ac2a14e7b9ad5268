// SPDX-License-Identifier: MIT
#pragma once

#include "locator/Locator.h"

#include <cstdint>
#include <optional>
#include <string>

// How a QSO's distance and points are computed.
enum class TRule {
    Vestrel, // the window's distance (111.13 km per degree); whole km x points per km
    Iaru, // IARU Region 1 VHF: 111.2 km per degree; whole km + 1
};

// One QSO's result.
struct TQsoScore
{
    double Km; // the distance as stored for display (rounded to double)
    std::int32_t Points; // only meaningful when the rule has points (see TQsoRules::HasPoints)
    std::optional<long double> Bearing; // degrees from true north; none for equal or antipodal
};

// Scores correspondents' positions against one own position by one rule, with the window's
// roundings: the distance is stored as a double before its whole kilometres are taken.
class TQsoRules
{
public:
    // pointsPerKm is used by TRule::Vestrel only; without it that rule gives no points.
    TQsoRules(const LocatorPosition &own, TRule rule, std::optional<std::int32_t> pointsPerKm);

    bool HasPoints() const { return FRule == TRule::Iaru || FPointsPerKm.has_value(); }
    TQsoScore Score(const LocatorPosition &pos, bool withBearing) const;

private:
    LocatorPosition FOwn;
    QRBOrigin FOrigin;
    TRule FRule;
    std::optional<std::int32_t> FPointsPerKm;
};

// The bearing as shown: rounded to the nearest tenth of a degree, "0.0" to "359.9" (360.0 is
// shown as 0.0), "." as the separator whatever the locale; "-" when there is no bearing.
std::string BearingText(const std::optional<long double> &bearing);

// The contest points of a distance by our rule: its whole kilometres (truncated) times the
// points per kilometre, in 32-bit arithmetic that wraps as the window's integers do (with a
// figure of four characters and at most 20004 km it never wraps).
std::int32_t ContestPoints(double km, std::int32_t pointsPerKm);

// Defined here so that a caller's copy of the result is built in place: a scorer runs this
// millions of times, and a returned record copied through memory slows it by a tenth.
inline TQsoScore TQsoRules::Score(const LocatorPosition &pos, bool withBearing) const
{
    TQsoScore s {};
    if (FRule == TRule::Iaru) {
        const long double km = CalcIaruQRB(FOrigin, pos.Lon, pos.Lat);
        s.Km = static_cast<double>(km);
        s.Points = IaruPoints(km);
        // A distance that is exactly whole counts as that number, not the hair below it.
        if (const std::optional<std::int32_t> whole = IaruExactWholeKm(FOwn, pos)) {
            s.Km = *whole;
            s.Points = *whole + 1;
        }
    } else {
        s.Km = static_cast<double>(CalcQRB(FOrigin, pos.Lon, pos.Lat));
        if (FPointsPerKm)
            s.Points = ContestPoints(s.Km, *FPointsPerKm);
    }
    if (withBearing)
        s.Bearing = CalcBearing(FOrigin, pos.Lon, pos.Lat);
    return s;
}

// The range of points per kilometre a band's figure of four characters can hold.
constexpr std::int32_t MinPointsPerKm = -999;
constexpr std::int32_t MaxPointsPerKm = 9999;
