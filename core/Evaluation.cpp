// SPDX-License-Identifier: MIT
#include "core/Evaluation.h"

#include <charconv>

void TNumberText::Assign(std::int32_t value)
{
    const std::int64_t magnitude = value < 0 ? -static_cast<std::int64_t>(value) : value;
    FLength = static_cast<std::size_t>(
        std::to_chars(FDigits, FDigits + sizeof FDigits, magnitude).ptr - FDigits);
}

std::optional<TEvaluation> Evaluate(
    std::string_view locator, const TQsoRules *rules, bool withBearing)
{
    const std::optional<LocatorPosition> position = DecodeLocator(locator);
    // Filled in place and returned as it stands: a record copied right after its fields were
    // written costs the scorer a tenth of its speed (the copy's wide loads wait for the
    // narrow stores).
    std::optional<TEvaluation> result;
    if (!position)
        return result;
    TEvaluation &e = result.emplace();
    e.Position = *position;
    e.Split = SplitToDMS(position->Lat, position->Lon);
    e.Lat.Deg.Assign(e.Split.LatDeg);
    e.Lat.Min.Assign(e.Split.LatMin);
    e.Lat.Sec.Assign(e.Split.LatSec);
    e.Lat.Label = LatLabel(position->Lat);
    e.Lon.Deg.Assign(e.Split.LonDeg);
    e.Lon.Min.Assign(e.Split.LonMin);
    e.Lon.Sec.Assign(e.Split.LonSec);
    e.Lon.Label = LonLabel(position->Lon);
    if (rules)
        e.Score.emplace(rules->Score(*position, withBearing));
    return result;
}
