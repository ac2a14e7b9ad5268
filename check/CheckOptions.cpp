// SPDX-License-Identifier: MIT
#include "check/CheckOptions.h"

#include "edi/EdiReader.h"

#include <algorithm>
#include <charconv>
#include <set>

namespace {

std::optional<long long> Number(std::string_view text, long long lo, long long hi)
{
    long long v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size() || v < lo
        || v > hi)
        return std::nullopt;
    return v;
}

// "144=2,432=8,1296=20": a figure per band, the band as PBand names it.
std::map<int, std::int32_t> BandFigures(const std::string &option, std::string_view text)
{
    std::map<int, std::int32_t> out;
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        text = comma == text.npos ? std::string_view() : text.substr(comma + 1);
        const std::size_t eq = item.find('=');
        const int band = eq == item.npos ? 0 : EdiBandKey(item.substr(0, eq));
        const std::optional<long long> figure
            = eq == item.npos ? std::nullopt : Number(item.substr(eq + 1), 0, 9999);
        if (band == 0 || !figure)
            throw EUsageError(option + ": '" + std::string(item)
                + "' is not BAND=N (a band such as 144, 432 or 1296 and a whole number 0 to 9999)");
        out[band] = static_cast<std::int32_t>(*figure);
    }
    return out;
}

} // namespace

std::int32_t TCheckOptions::BandFigure(int band) const
{
    const auto &figures = Rule == TPointsRule::Iaru ? Multiplier : Ppk;
    const auto it = figures.find(band);
    return it == figures.end() ? 1 : it->second;
}

int TCheckOptions::PeriodOf(std::int64_t minute, int band) const
{
    if (Periods.empty())
        return (Start && minute < *Start) || (End && minute >= *End) ? 0 : 1;
    for (std::size_t i = 0; i < Periods.size(); ++i) {
        const TPeriod &p = Periods[i];
        if (minute >= p.Start && minute < p.End
            && (p.Bands.empty()
                || std::find(p.Bands.begin(), p.Bands.end(), band) != p.Bands.end()))
            return static_cast<int>(std::min<std::size_t>(i + 1, 255));
    }
    return 0;
}

TCheckOptions ParseCheckOptions(const std::vector<std::string> &args)
{
    TCheckOptions o;
    bool optionsEnded = false, multiplierGiven = false, callFilterGiven = false;
    std::string &rulesPath = o.RulesPath;
    std::set<std::string> given;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            o.Paths.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "--force") {
            o.Force = true;
            continue;
        }
        if (arg == "--check-rst" || arg == "--check-mode" || arg == "--ignore-suffix") {
            (arg == "--check-rst"           ? o.CheckRst
                    : arg == "--check-mode" ? o.CheckMode
                                            : o.IgnoreSuffix)
                = true;
            continue;
        }
        std::string name = arg, value;
        if (const std::size_t eq = arg.find('='); eq != arg.npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
        } else {
            static const char *const Valued[] = { "--out", "--window", "--tolerance", "--start",
                "--end", "--unique", "--nolog", "--rule", "--multiplier", "--ppk", "--rules",
                "--checklog", "--use", "--call-filter", "--wait" };
            bool known = false;
            for (const char *v : Valued)
                known = known || name == v;
            if (!known)
                throw EUsageError("unknown option '" + arg + "'; see vestrel-check --help");
            if (i + 1 >= args.size())
                throw EUsageError("option " + name + " needs a value; see vestrel-check --help");
            value = args[++i];
        }
        // One value each, but --checklog and --use: a second one is refused, never taken
        // silently (a file named "--out=x" among the logs would move the results).
        if (name != "--checklog" && name != "--use" && !given.insert(name).second)
            throw EUsageError(name + " is given twice; give it once");
        if (name == "--out") {
            if (value.empty())
                throw EUsageError("--out needs a folder");
            o.OutDir = value;
        } else if (name == "--window" || name == "--tolerance") {
            const std::optional<long long> n = Number(value, 0, 1440);
            if (!n)
                throw EUsageError(
                    name + " '" + value + "' is not a whole number of minutes 0 to 1440");
            (name == "--window" ? o.WindowMinutes : o.ToleranceMinutes) = static_cast<int>(*n);
        } else if (name == "--start" || name == "--end") {
            const std::optional<std::int64_t> t = ParseStamp(value);
            if (!t)
                throw EUsageError(name + " '" + value + "' is not a time YYYYMMDDhhmm (UTC)");
            (name == "--start" ? o.Start : o.End) = t;
        } else if (name == "--unique" || name == "--nolog") {
            if (value != "drop" && value != "keep")
                throw EUsageError(name + " '" + value + "': give drop or keep");
            (name == "--unique" ? o.UniqueDrop : o.NologDrop) = value == "drop";
        } else if (name == "--call-filter") {
            if (value != "qsos" && value != "ranking")
                throw EUsageError("--call-filter '" + value + "': give qsos or ranking");
            o.CallFilterRanksOnly = value == "ranking";
            callFilterGiven = true;
        } else if (name == "--rule") {
            if (value != "iaru" && value != "vestrel")
                throw EUsageError(
                    "unknown rule '" + value + "'; give --rule iaru or --rule vestrel");
            o.Rule = value == "iaru" ? TPointsRule::Iaru : TPointsRule::Vestrel;
        } else if (name == "--multiplier") {
            o.Multiplier = BandFigures(name, value);
            multiplierGiven = true;
        } else if (name == "--rules") {
            if (value.empty())
                throw EUsageError("--rules needs a file");
            rulesPath = value;
        } else if (name == "--checklog") {
            if (value.empty())
                throw EUsageError("--checklog needs a file or folder");
            o.ChecklogPaths.push_back(value);
        } else if (name == "--use") {
            if (value.empty())
                throw EUsageError("--use needs a file");
            o.UseFiles.push_back(value);
        } else if (name == "--wait") {
            const std::optional<long long> n = Number(value, 0, 86400);
            if (!n)
                throw EUsageError(
                    "--wait '" + value + "' is not a whole number of seconds 0 to 86400");
            o.WaitSeconds = static_cast<int>(*n);
        } else if (name == "--ppk") {
            o.Ppk = BandFigures(name, value);
        } else {
            throw EUsageError("unknown option '" + arg + "'; see vestrel-check --help");
        }
    }
    if (o.Paths.empty() && o.ChecklogPaths.empty())
        throw EUsageError("give the EDI files or folders of the contest; see vestrel-check --help");
    if (o.ToleranceMinutes > o.WindowMinutes)
        throw EUsageError("--tolerance is longer than --window");
    if (o.Start && o.End && *o.End <= *o.Start)
        throw EUsageError("--end is not after --start");
    if (callFilterGiven && rulesPath.empty())
        throw EUsageError("--call-filter says what the callregexp of --rules FILE decides; give "
                          "--rules");
    // The rules file says what the options do not.
    if (!rulesPath.empty()) {
        o.Rules = LoadContestRules(rulesPath);
        if (!o.Start && !o.End)
            o.Periods = o.Rules->Periods;
        if (!multiplierGiven)
            for (const TContestRules::TBand &band : o.Rules->Bands)
                if (band.Multiplier)
                    o.Multiplier[band.Key] = *band.Multiplier;
    }
    return o;
}
