// SPDX-License-Identifier: MIT
#include "QsoRules.h"

#include <cmath>

TQsoRules::TQsoRules(
    const LocatorPosition &own, TRule rule, std::optional<std::int32_t> pointsPerKm)
    : FOrigin(MakeQRBOrigin(own.Lon, own.Lat))
    , FRule(rule)
    , FPointsPerKm(pointsPerKm)
{ }

TQsoScore TQsoRules::Score(const LocatorPosition &pos, bool withBearing) const
{
    TQsoScore s {};
    if (FRule == TRule::Iaru) {
        const long double km = CalcIaruQRB(FOrigin, pos.Lon, pos.Lat);
        s.Km = static_cast<double>(km);
        s.Points = IaruPoints(km);
    } else {
        s.Km = static_cast<double>(CalcQRB(FOrigin, pos.Lon, pos.Lat));
        if (FPointsPerKm)
            s.Points = ContestPoints(s.Km, *FPointsPerKm);
    }
    if (withBearing)
        s.Bearing = CalcBearing(FOrigin, pos.Lon, pos.Lat);
    return s;
}

std::int32_t ContestPoints(double km, std::int32_t pointsPerKm)
{
    const auto whole = static_cast<std::int32_t>(km);
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(whole) * static_cast<std::uint32_t>(pointsPerKm));
}

std::string BearingText(const std::optional<long double> &bearing)
{
    if (!bearing)
        return "-";
    auto tenths = static_cast<long>(roundl(*bearing * 10.0L));
    if (tenths >= 3600)
        tenths -= 3600;
    return std::to_string(tenths / 10) + '.' + static_cast<char>('0' + tenths % 10);
}
