// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

// A time window of the contest: [Start, End) in minutes since 1970-01-01 00:00 UTC, for the
// bands listed (band keys; empty: every band). A station may be worked again in each.
struct TPeriod
{
    std::int64_t Start = INT64_MIN, End = INT64_MAX;
    std::vector<int> Bands;
};

// A contest's rules as organisers write them for the public cross-checker: an INI file with
// [contest] (name, begindate, enddate, beginhour, endhour), [band1].. (band, regexp,
// multiplier), [period1].. (dates, hours, bands), [category1].. (name, regexp, bands) and
// [extra] (callregexp). Regular expressions match case-blind from the start of the header text.
struct TContestRules
{
    struct TBand
    {
        std::string Section; // "band1"
        int Key = 0; // band key (144, 432, ...)
        std::regex Pattern;
        std::optional<std::int32_t> Multiplier;
    };
    struct TCategory
    {
        std::string Name; // as the results show it
        std::regex Pattern;
        std::vector<int> Bands; // band keys; more than one: ranked by the sum of the bands
    };

    std::string Path; // the file, for messages
    std::string Name; // the contest's name; empty when not given
    std::string Dates; // "20260502;20260503" (as TDate writes it); empty when not given
    std::vector<TBand> Bands;
    std::vector<TPeriod> Periods; // [periodN], else the [contest] dates; empty: no limit
    std::vector<TCategory> Categories;
    std::optional<std::regex> CallPattern; // [extra] callregexp
    std::string CallPatternText; // as written

    // The band key of a PBand text: the first band whose regexp matches from its start; 0 when
    // none does.
    int BandOf(std::string_view pband) const;
    // The category that a PSect text (trimmed) names for a log of band: of those that cover the
    // band and whose regexp matches from its start, the most specific (one that matches the
    // whole text, else the longest match, else the first); none when no category does. The
    // others that match are added to others, when given.
    const TCategory *CategoryOf(
        std::string_view psect, int band, std::vector<const TCategory *> *others = nullptr) const;
    // Whether the call filter lets PCall be ranked (true when there is no filter).
    bool Ranked(std::string_view pcall) const;
};

// Reads a rules file; throws EUsageError naming the file, the line or the section and key at
// fault.
TContestRules LoadContestRules(const std::string &path);

// Text as regular expressions compare it case-blind: ASCII letters by the expression's own
// case-blindness, Cyrillic letters (in UTF-8) upper-cased here, so that a PSect in any case
// and in Windows-1251 or UTF-8 names the same category.
std::string FoldCyrillic(std::string_view utf8);
