// SPDX-License-Identifier: MIT
#pragma once

#include "check/ContestRules.h"
#include "check/Stamp.h"
#include "check/UsageError.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

enum class TPointsRule {
    Iaru, // (whole km + 1) x the band's multiplier
    Vestrel, // whole km x the band's points per km
};

// What vestrel-check is asked to do.
struct TCheckOptions
{
    std::vector<std::string> Paths; // EDI files and folders, as given
    std::optional<std::string> OutDir;
    int WaitSeconds = 60; // --wait: how long to wait for another run into OutDir
    bool Force = false; // --force: replace an OutDir that holds no earlier result set
    std::string RulesPath; // --rules, as given
    int WindowMinutes = 180; // records further apart are never paired
    int ToleranceMinutes = 5; // paired records further apart are both "time"
    std::optional<std::int64_t> Start, End; // minutes since 1970-01-01 00:00 UTC; End excluded
    std::optional<TContestRules> Rules; // --rules FILE
    std::vector<TPeriod> Periods; // --start/--end, else the rules' periods; empty: Start/End
    std::vector<std::string> ChecklogPaths; // --checklog: files and folders of checklogs
    std::vector<std::string> UseFiles; // --use: the file that counts for its (call, band)
    bool CheckRst = false, CheckMode = false, IgnoreSuffix = false;
    bool UniqueDrop = false, NologDrop = false;
    // --call-filter ranking: the rules' callregexp decides only who is ranked; by default
    // (qsos) a QSO with a call it does not match scores nothing too.
    bool CallFilterRanksOnly = false;
    TPointsRule Rule = TPointsRule::Iaru;
    std::map<int, std::int32_t> Multiplier; // band key -> multiplier (iaru), default 1
    std::map<int, std::int32_t> Ppk; // band key -> points per km (vestrel), default 1

    std::int32_t BandFigure(int band) const;
    // The period (1, 2, ...) that a time of a band's record falls in; 0 when it falls in none.
    int PeriodOf(std::int64_t minute, int band) const;
};

// Reads the options and paths (argv[1..]); throws EUsageError. --help and --version are the
// caller's.
TCheckOptions ParseCheckOptions(const std::vector<std::string> &args);
