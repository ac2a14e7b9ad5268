// SPDX-License-Identifier: MIT
#include "core/QsoRules.h"

#include <cmath>

TQsoRules::TQsoRules(
    const LocatorPosition &own, TRule rule, std::optional<std::int32_t> pointsPerKm)
    : FOwn(own)
    , FOrigin(MakeQRBOrigin(own.Lon, own.Lat))
    , FRule(rule)
    , FPointsPerKm(pointsPerKm)
{ }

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
