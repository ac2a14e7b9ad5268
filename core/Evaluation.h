// SPDX-License-Identifier: MIT
#pragma once

#include "core/QsoRules.h"
#include "locator/Locator.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The decimal text of a whole number's magnitude, held in place (a scorer evaluates millions
// of locators; no text of one needs the heap).
class TNumberText
{
public:
    void Assign(std::int32_t value);
    std::string_view View() const { return { FDigits, FLength }; }

private:
    char FDigits[12] {};
    std::size_t FLength = 0;
};

// A split angle ready to show: unsigned degrees, minutes and seconds as decimal texts, and
// the hemisphere label (UTF-8) that carries the sign.
struct TAngleTexts
{
    TNumberText Deg, Min, Sec;
    const char *Label = "";
};

// One locator evaluated: the centre of its subsquare, the position split into degrees,
// minutes and seconds, the texts of both angles, and the distance, points and bearing from
// the own position when there is one.
struct TEvaluation
{
    LocatorPosition Position; // degrees, east and north positive
    SplitAngles Split; // signed parts of the latitude and the longitude
    TAngleTexts Lat, Lon;
    std::optional<TQsoScore> Score; // none without rules (no own position)
};

// Evaluates the first six bytes of locator, handed to DecodeLocator as they are (the caller
// upper-cases what it wants upper-cased). With rules, the distance (stored as a double, as shown),
// the points and, when asked, the bearing from the rules' own position. A text shorter than six
// characters names no place: no result.
std::optional<TEvaluation> Evaluate(
    std::string_view locator, const TQsoRules *rules = nullptr, bool withBearing = false);
