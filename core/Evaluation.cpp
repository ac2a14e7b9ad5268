// SPDX-License-Identifier: MIT
#include "Evaluation.h"

#include <charconv>

namespace {

std::string AbsText(std::int32_t v)
{
    const std::int64_t a = v < 0 ? -static_cast<std::int64_t>(v) : v;
    char buf[24];
    return std::string(buf, std::to_chars(buf, buf + sizeof buf, a).ptr);
}

TAngleTexts Texts(std::int32_t deg, std::int32_t min, std::int32_t sec, const char *label)
{
    return { AbsText(deg), AbsText(min), AbsText(sec), label };
}

} // namespace

std::optional<TEvaluation> Evaluate(
    std::string_view locator, const TQsoRules *rules, bool withBearing)
{
    const std::optional<LocatorPosition> position = DecodeLocator(locator);
    if (!position)
        return std::nullopt;
    TEvaluation e { *position, SplitToDMS(position->Lat, position->Lon), {}, {}, std::nullopt };
    e.Lat = Texts(e.Split.LatDeg, e.Split.LatMin, e.Split.LatSec, LatLabel(position->Lat));
    e.Lon = Texts(e.Split.LonDeg, e.Split.LonMin, e.Split.LonSec, LonLabel(position->Lon));
    if (rules)
        e.Score = rules->Score(*position, withBearing);
    return e;
}
