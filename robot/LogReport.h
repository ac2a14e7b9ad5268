// SPDX-License-Identifier: MIT
#pragma once

#include "check/CheckOptions.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One thing wrong with a log: its line (0: the log as a whole), its class (a record's class
// as vestrel-check names it, or header, category, call, band, rejected) and a text (UTF-8, not
// yet escaped).
struct TReportProblem
{
    std::uint32_t Line = 0;
    std::string Class, Text;
};

// One QSO record with its points.
struct TReportQso
{
    std::uint32_t Line = 0;
    std::string Call, Locator, Class; // as logged (bytes); the class as vestrel-check names it
    std::optional<std::int64_t> Claimed;
    std::int64_t Computed = 0;
    std::optional<double> Km;
};

// What the cross-check can say of one log by itself, read and scored by the same code as
// vestrel-check (TContestReader, TMatcher): the header, the category the PSect names under the
// rules, each record's class and points, the faults with their lines, the warnings.
struct TLogReport
{
    bool Accepted = false; // false: no log the contest can count (Reason says why)
    std::string Reason;
    std::string Call, CallKey, Wwl, PBand, PSect; // header texts (UTF-8)
    std::string Contest, Dates, Club, Operators;
    int Band = 0;
    std::string BandName; // "144 MHz"
    std::string Category; // the rules' category, else the PSect upper-cased
    bool CategoryFound = false; // the rules have a category for the PSect and band
    bool Checklog = false, Ranked = true;
    std::uint32_t Records = 0;
    std::int64_t Claimed = 0, Computed = 0;
    std::vector<TReportProblem> Problems;
    std::vector<std::string> Warnings;
    std::vector<TReportQso> Qsos;
};

// Reads and scores single logs against the contest's rules.
class TLogChecker
{
public:
    // rulesPath: the rules file, read once; throws EUsageError.
    explicit TLogChecker(const std::string &rulesPath);
    // The report of the log of bytes into report, read once and never written to a disk;
    // returns 0, or the error number when no room could be had for the bytes.
    int Check(std::string_view bytes, TLogReport &report) const;
    const TCheckOptions &Options() const { return FOptions; }

private:
    TCheckOptions FOptions;
};
