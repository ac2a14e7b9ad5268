// SPDX-License-Identifier: MIT
#include "check/Reports.h"

#include "check/ReportName.h"
#include "core/SafeText.h"
#include "core/TextConv.h"

#include <algorithm>
#include <map>

namespace {

constexpr TQsoClass ErrorClasses[]
    = { TQsoClass::BadLoc, TQsoClass::BustedLoc, TQsoClass::BustedExch, TQsoClass::Time,
          TQsoClass::BustedCall, TQsoClass::Band, TQsoClass::Nil };

std::size_t Index(TQsoClass c) { return static_cast<std::size_t>(c); }

// A field for a TAB-separated line: safe, "-" when empty.
std::string Field(std::string_view text) { return text.empty() ? "-" : SafeField(text); }

std::string StatusText(const TLog &log)
{
    switch (log.Status) {
    case TLogStatus::Ranked:
        return "ranked";
    case TLogStatus::Checklog:
        return "checklog";
    case TLogStatus::Unranked:
        return "unranked";
    case TLogStatus::Superseded:
        return "superseded";
    case TLogStatus::Rejected:
        break;
    }
    return "rejected:" + SafeField(log.Reason);
}

// Tenths of a per cent, as "12.5".
std::string Percent(std::uint32_t part, std::uint32_t whole)
{
    const std::uint64_t tenths = whole ? (std::uint64_t(part) * 2000 + whole) / (2 * whole) : 0;
    return std::to_string(tenths / 10) + '.' + static_cast<char>('0' + tenths % 10);
}

std::string Xml(std::string_view text)
{
    std::string out;
    for (const char c : SafeField(text)) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string Clock(std::int32_t minute)
{
    const std::int32_t m = ((minute % 1440) + 1440) % 1440;
    char buf[8];
    buf[0] = static_cast<char>('0' + m / 600);
    buf[1] = static_cast<char>('0' + m / 60 % 10);
    buf[2] = ':';
    buf[3] = static_cast<char>('0' + m % 60 / 10);
    buf[4] = static_cast<char>('0' + m % 10);
    return std::string(buf, 5);
}

} // namespace

std::string BandName(int band) { return std::to_string(band) + " MHz"; }

TReports::TReports(const TCheckOptions &options, const TContest &contest, const TMatcher &matcher)
    : FOpt(options)
    , FC(contest)
    , FM(matcher)
{ }

std::vector<std::uint32_t> TReports::Order() const
{
    std::vector<std::uint32_t> order(FC.Logs.size());
    for (std::uint32_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Band, category, rank, call; a file without a band or rank comes after those with one.
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        const TLog &x = FC.Logs[a], &y = FC.Logs[b];
        const auto bandOf = [](const TLog &l) { return l.Band ? l.Band : 0x7FFFFFFF; };
        const auto rankOf = [](const TLog &l) { return l.Rank ? l.Rank : 0xFFFFFFFFu; };
        if (bandOf(x) != bandOf(y))
            return bandOf(x) < bandOf(y);
        // The categories, then the logs not ranked, then the checklogs.
        const auto groupOf = [](const TLog &l) {
            return l.Status == TLogStatus::Unranked ? 1 : l.Status == TLogStatus::Checklog ? 2 : 0;
        };
        if (groupOf(x) != groupOf(y))
            return groupOf(x) < groupOf(y);
        if (x.Category != y.Category)
            return x.Category < y.Category;
        if (rankOf(x) != rankOf(y))
            return rankOf(x) < rankOf(y);
        const std::string_view cx = FC.Pool.Text(x.Call), cy = FC.Pool.Text(y.Call);
        if (cx != cy)
            return cx < cy;
        return x.Path < y.Path;
    });
    return order;
}

std::string TReports::Results() const
{
    std::string out
        = "#BAND\tCATEGORY\tRANK\tCALL\tWWL\tSTATUS\tRECORDS\tCONFIRMED\tPOINTS\tCLAIMED"
          "\tODX\tODX_KM\tERROR_PCT";
    for (std::size_t c = 0; c < ClassCount; ++c) {
        out += '\t';
        out += ClassName(static_cast<TQsoClass>(c));
    }
    out += "\tWARNINGS\tFILE\n";
    for (const std::uint32_t l : Order()) {
        const TLog &log = FC.Logs[l];
        out += log.Band ? std::to_string(log.Band) : "-";
        out += '\t';
        out += Field(log.Category);
        out += '\t';
        out += log.Rank ? std::to_string(log.Rank) : "-";
        out += '\t';
        out += Field(FC.Pool.Text(log.Call));
        out += '\t';
        out += Field(log.Wwl);
        out += '\t';
        out += StatusText(log);
        out += '\t';
        out += std::to_string(log.Count);
        out += '\t';
        const bool checked = FC.Active(log);
        std::uint32_t errors = 0;
        for (const TQsoClass c : ErrorClasses)
            errors += log.ByClass[Index(c)];
        if (checked) {
            out += std::to_string(log.ByClass[Index(TQsoClass::Ok)]) + '\t'
                + std::to_string(log.Points);
        } else {
            out += "-\t-";
        }
        out += '\t' + std::to_string(log.Claimed) + '\t';
        if (log.OdxRecord != NoRecord) {
            out += Field(FC.Pool.Text(FC.Records[log.OdxRecord].Worked));
            out += '\t';
            out += DistanceText(log.OdxKm, ".");
        } else {
            out += "-\t-";
        }
        out += '\t';
        out += checked ? Percent(errors, log.Count) : "-";
        for (std::size_t c = 0; c < ClassCount; ++c) {
            out += '\t';
            out += checked ? std::to_string(log.ByClass[c]) : "-";
        }
        out += '\t';
        for (std::size_t w = 0; w < log.Warnings.size(); ++w) {
            if (w)
                out += "; ";
            out += SafeField(log.Warnings[w]);
        }
        if (log.Warnings.empty())
            out += '-';
        out += '\t';
        out += SafeField(log.Path);
        out += '\n';
    }
    return out;
}

std::string TReports::Warnings() const
{
    std::string out;
    for (const TLog &log : FC.Logs)
        for (const std::string &w : log.Warnings)
            out += "vestrel-check: " + SafeField(log.Path) + ": warning: " + SafeField(w) + "\n";
    return out;
}

std::string TReports::RecordPlace(std::uint32_t record) const
{
    const TRecord &r = FC.Records[record];
    return SafeField(FC.Logs[r.Log].Path) + ':' + std::to_string(r.Line);
}

void TReports::QsoLine(std::string &out, std::uint32_t i) const
{
    const TRecord &r = FC.Records[i];
    const TLog &log = FC.Logs[r.Log];
    out += RecordPlace(i);
    out += '\t';
    out += log.Band ? std::to_string(log.Band) : "-";
    out += '\t';
    out += Field(FC.Pool.Text(log.Call));
    out += '\t';
    out += Field(FC.Pool.Text(r.Worked));
    out += '\t';
    out += Field(FC.Pool.Text(r.Locator));
    out += '\t';
    double km = 0;
    std::int64_t points = 0;
    if (FM.Score(i, km, points))
        out += DistanceText(km, ".");
    else
        out += '-';
    out += '\t';
    out += FC.Active(log) ? std::to_string(points) : "0";
    out += '\t';
    if (FC.Active(log))
        out += ClassName(r.Class);
    else
        out += log.Status == TLogStatus::Superseded ? "superseded" : "rejected";
    out += '\t';
    if (FC.Active(log))
        FM.AppendDetail(out, i);
    else
        out += '-';
    out += '\t';
    out += r.Partner != NoRecord ? RecordPlace(r.Partner) : "-";
    out += '\n';
}

std::string TReports::ReportName(std::uint32_t l) const
{
    return ReportFileName(FC.Pool.Text(FC.Logs[l].Call), FC.Logs[l].Band);
}

std::string TReports::Report(std::uint32_t l) const
{
    const TLog &log = FC.Logs[l];
    const std::string call = SafeField(FC.Pool.Text(log.Call));
    std::string out = "Contest report for " + call + ", " + BandName(log.Band) + ", category "
        + Field(log.Category) + "\n";
    out += "Log: " + SafeField(log.Path) + "\n\n";
    out += "QSO records: " + std::to_string(log.Count)
        + ", confirmed: " + std::to_string(log.ByClass[Index(TQsoClass::Ok)]) + ", points: "
        + std::to_string(log.Points) + " (claimed " + std::to_string(log.Claimed) + ")\n";
    for (const std::string &w : log.Warnings)
        out += "Warning: " + SafeField(w) + "\n";
    if (log.Status == TLogStatus::Checklog)
        out += "A checklog: its QSOs confirm the other logs; it is not ranked.\n";
    else if (log.Status == TLogStatus::Unranked)
        out += "Not ranked: the contest's rules rank other calls; its QSOs confirm the other "
               "logs.\n";
    else if (!log.CategoryBands.empty()) {
        out += "Rank: " + std::to_string(log.Rank) + " of " + std::to_string(log.RankOf) + " in "
            + Field(log.Category) + ", by the sum over its bands (";
        for (std::size_t b = 0; b < log.CategoryBands.size(); ++b)
            out += (b ? ", " : "") + BandName(log.CategoryBands[b]);
        out += "): " + std::to_string(log.Total) + " points\n";
    } else
        out += "Rank: " + std::to_string(log.Rank) + " of " + std::to_string(log.RankOf) + " in "
            + Field(log.Category) + ", " + BandName(log.Band) + "\n";
    if (log.OdxRecord != NoRecord)
        out += "Longest confirmed QSO: " + SafeField(FC.Pool.Text(FC.Records[log.OdxRecord].Worked))
            + ", " + DistanceText(log.OdxKm, ".") + " km\n";

    struct TSectionText
    {
        TQsoClass Class;
        const char *Title;
    };
    static constexpr TSectionText Sections[] = {
        { TQsoClass::Unique,
            "Unique calls (no log, worked by no other station): they count, "
            "but nobody confirms them" },
        { TQsoClass::Nolog, "Calls that sent no log (worked by other stations too)" },
        { TQsoClass::BustedCall,
            "Busted calls (you logged a call that the station you worked "
            "does not have)" },
        { TQsoClass::BustedLoc, "Busted locators (what you logged against what was sent)" },
        { TQsoClass::BustedExch, "Busted exchanges (what you logged against what was sent)" },
        { TQsoClass::Nil, "Not in log (the station's log has no record of you)" },
        { TQsoClass::Band, "Wrong band (the station logged you on another band)" },
        { TQsoClass::Time, "Time (the station logged you more than the tolerance apart)" },
        { TQsoClass::Dupe, "Dupes (another QSO with the same call counts)" },
        { TQsoClass::BadLoc, "Locators that are no locator" },
        { TQsoClass::Self, "Your own call" },
        { TQsoClass::Outside, "Outside the contest period" },
        { TQsoClass::Malformed, "Records that cannot be read" },
    };
    for (const TSectionText &section : Sections) {
        const std::uint32_t n = log.ByClass[Index(section.Class)];
        if (n == 0)
            continue;
        out += "\n" + std::string(section.Title) + ": " + std::to_string(n) + "\n";
        for (std::uint32_t i = log.First; i < log.First + log.Count; ++i) {
            const TRecord &r = FC.Records[i];
            if (r.Class != section.Class)
                continue;
            out += "  line " + std::to_string(r.Line) + "  " + Clock(r.Minute) + "  "
                + Field(FC.Pool.Text(r.Worked)) + "  " + Field(FC.Pool.Text(r.Locator));
            double km = 0;
            std::int64_t points = 0;
            FM.Score(i, km, points);
            if (points)
                out += "  " + std::to_string(points) + " points";
            const std::string detail = FM.Detail(i);
            if (detail != "-")
                out += "  " + detail;
            out += '\n';
        }
    }

    std::uint32_t sharing = 0, pairs = 0;
    if (const int hours = FM.ClockOffset(l, sharing, pairs))
        out += "\nClock: " + std::to_string(sharing) + " of your " + std::to_string(pairs)
            + " paired QSOs are logged " + std::to_string(hours > 0 ? hours : -hours)
            + (hours == 1 || hours == -1 ? " hour " : " hours ") + (hours > 0 ? "later" : "earlier")
            + " than your partners logged them.\n";

    std::string partners;
    for (std::uint32_t i = log.First; i < log.First + log.Count; ++i) {
        const TRecord &r = FC.Records[i];
        if (r.Partner == NoRecord)
            continue;
        const TRecord &p = FC.Records[r.Partner];
        if ((p.Class != TQsoClass::BustedCall && p.Class != TQsoClass::BustedLoc
                && p.Class != TQsoClass::BustedExch && p.Class != TQsoClass::BadLoc
                && p.Class != TQsoClass::Outside && p.Class != TQsoClass::Malformed)
            || r.Class != TQsoClass::Ok)
            continue;
        partners += "  line " + std::to_string(r.Line) + "  " + Clock(r.Minute) + "  "
            + Field(FC.Pool.Text(r.Worked)) + " logged " + std::string(ClassName(p.Class)) + ": "
            + FM.Detail(r.Partner) + "\n";
    }
    if (!partners.empty())
        out += "\nErrors your partners made that cost you nothing:\n" + partners;
    return out;
}

std::string TReports::Missing() const
{
    struct TRow
    {
        int Band;
        std::string_view Call;
        TMatcher::TWorked Worked;
    };
    std::vector<TRow> rows;
    for (const auto &[key, worked] : FM.WorkedBy()) {
        const auto call = static_cast<std::uint32_t>(key >> 32);
        const auto band = static_cast<int>(key & 0xFFFFFFFF);
        if (worked.Logs >= 2 && FC.LogOf(call, band) == NoRecord)
            rows.push_back({ band, FC.Pool.Text(call), worked });
    }
    std::sort(rows.begin(), rows.end(), [](const TRow &a, const TRow &b) {
        if (a.Worked.Logs != b.Worked.Logs)
            return a.Worked.Logs > b.Worked.Logs;
        if (a.Band != b.Band)
            return a.Band < b.Band;
        return a.Call < b.Call;
    });
    std::string out = "#BAND\tCALL\tLOGS\tQSOS\n";
    for (const TRow &r : rows)
        out += std::to_string(r.Band) + '\t' + Field(r.Call) + '\t' + std::to_string(r.Worked.Logs)
            + '\t' + std::to_string(r.Worked.Qsos) + '\n';
    return out;
}

std::string TReports::Html() const
{
    std::string out = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\"/>\n"
                      "<title>Contest results</title>\n<style>\n"
                      "body { font-family: sans-serif; margin: 2em; }\n"
                      "table { border-collapse: collapse; margin-bottom: 2em; }\n"
                      "th, td { border: 1px solid #999; padding: 0.2em 0.6em; }\n"
                      "td.n { text-align: right; }\n"
                      "th { background: #eee; }\n"
                      "</style>\n</head>\n<body>\n<h1>Contest results</h1>\n";
    const std::vector<std::uint32_t> order = Order();
    std::string current;
    bool open = false;
    for (const std::uint32_t l : order) {
        const TLog &log = FC.Logs[l];
        if (!FC.Active(log))
            continue;
        const std::string heading = BandName(log.Band) + ", "
            + (log.Status == TLogStatus::Checklog        ? std::string("checklogs")
                    : log.Status == TLogStatus::Unranked ? std::string("not ranked")
                    : log.Category.empty()               ? std::string("-")
                                                         : log.Category);
        if (heading != current || !open) {
            if (open)
                out += "</tbody>\n</table>\n";
            out += "<h2>" + Xml(heading)
                + "</h2>\n<table>\n<thead><tr><th>Rank</th><th>Call</th>"
                  "<th>Locator</th><th>QSOs</th><th>Confirmed</th><th>Points</th>"
                  "<th>Claimed</th><th>ODX</th><th>km</th></tr></thead>\n<tbody>\n";
            current = heading;
            open = true;
        }
        out += "<tr><td class=\"n\">" + (log.Rank ? std::to_string(log.Rank) : "-")
            + "</td><td><a href=\"ubn/" + Xml(ReportName(l)) + "\">" + Xml(FC.Pool.Text(log.Call))
            + "</a></td><td>" + Xml(log.Wwl) + "</td><td class=\"n\">" + std::to_string(log.Count)
            + "</td><td class=\"n\">" + std::to_string(log.ByClass[Index(TQsoClass::Ok)])
            + "</td><td class=\"n\">" + std::to_string(log.Points) + "</td><td class=\"n\">"
            + std::to_string(log.Claimed) + "</td><td>"
            + (log.OdxRecord != NoRecord ? Xml(FC.Pool.Text(FC.Records[log.OdxRecord].Worked))
                                         : std::string("-"))
            + "</td><td class=\"n\">"
            + (log.OdxRecord != NoRecord ? DistanceText(log.OdxKm, ".") : std::string("-"))
            + "</td></tr>\n";
    }
    if (open)
        out += "</tbody>\n</table>\n";
    std::string other;
    for (const std::uint32_t l : order) {
        const TLog &log = FC.Logs[l];
        if (FC.Active(log))
            continue;
        other += "<li>" + Xml(log.Path) + ": "
            + Xml(log.Status == TLogStatus::Superseded ? log.Reason : "rejected: " + log.Reason)
            + "</li>\n";
    }
    if (!other.empty())
        out += "<h2>Files not ranked</h2>\n<ul>\n" + other + "</ul>\n";
    out += "</body>\n</html>\n";
    return out;
}
