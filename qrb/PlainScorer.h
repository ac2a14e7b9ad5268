// SPDX-License-Identifier: MIT
#pragma once

#include "core/QsoRules.h"

#include <string>
#include <string_view>

// Scores correspondents typed as text against one own position, with the window's steps:
// upper-casing as the Enter key does, decoding of the first six characters, splitting, the
// distance stored as a double, its text, and the points.
class TPlainScorer
{
public:
    TPlainScorer(const TQsoRules &rules, bool azimuth, std::string decimalSeparator);

    enum class TResult {
        Done, // the line was appended
        Short, // fewer than six characters: nothing appended
        NotLocator, // appended, but the text is not AA00AA..RR99XX (computed as given)
    };

    // Appends the result line for one correspondent (UTF-8 text) to out:
    //   TEXT<TAB>LAT<TAB>LON<TAB>KM[<TAB>POINTS][<TAB>BEARING]
    // TEXT is the upper-cased text made safe by SafeField.
    TResult Score(std::string_view utf8, std::string &out) const;

private:
    const TQsoRules &FRules;
    bool FAzimuth;
    std::string FSeparator;
};
