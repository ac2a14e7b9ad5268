// SPDX-License-Identifier: MIT
#include "check/Reports.h"

#include "check/ReportName.h"
#include "core/SafeText.h"
#include "core/TextConv.h"

#include <algorithm>
#include <climits>
#include <map>
#include <optional>

namespace {

constexpr TQsoClass ErrorClasses[]
    = { TQsoClass::BadLoc, TQsoClass::BustedLoc, TQsoClass::BustedExch, TQsoClass::Time,
          TQsoClass::BustedCall, TQsoClass::Band, TQsoClass::Nil };

std::size_t Index(TQsoClass c) { return static_cast<std::size_t>(c); }

// A field for a plain-text report: safe, "-" when empty.
std::string Field(std::string_view text) { return text.empty() ? "-" : SafeField(text); }

// A field for a TAB-separated file: safe, never read as a formula, "-" when empty.
std::string Cell(std::string_view text) { return text.empty() ? "-" : SafeCell(text); }

void AppendCell(std::string &out, std::string_view text)
{
    if (text.empty())
        out += '-';
    else
        AppendSafeCell(out, text);
}

// A path's last part, the file's own name (either separator, for Windows' paths too).
std::string FileName(std::string_view path)
{
    const std::size_t sep = path.find_last_of("/\\");
    return std::string(sep == path.npos ? path : path.substr(sep + 1));
}

std::string StatusText(const TLog &log)
{
    switch (log.Status) {
    case TLogStatus::Ranked:
        return "ranked";
    case TLogStatus::Checklog:
        return "checklog";
    case TLogStatus::Unranked: // "unranked:WHY"
        return log.Reason.empty() ? "unranked" : "unranked:" + SafeField(log.Reason);
    case TLogStatus::Superseded: // "superseded:by FILE", the file that counts
        return "superseded:" + SafeField(std::string_view(log.Reason).substr(11));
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

std::string Clock(std::int64_t minute)
{
    const auto m = static_cast<std::int32_t>(((minute % 1440) + 1440) % 1440);
    char buf[8];
    buf[0] = static_cast<char>('0' + m / 600);
    buf[1] = static_cast<char>('0' + m / 60 % 10);
    buf[2] = ':';
    buf[3] = static_cast<char>('0' + m % 60 / 10);
    buf[4] = static_cast<char>('0' + m % 10);
    return std::string(buf, 5);
}

// The UTC date of a minute since 1970-01-01 00:00, as 2026-07-04.
std::string DateOf(std::int64_t minute)
{
    // The civil date from the day number (proleptic Gregorian calendar).
    const std::int64_t z = (minute >= 0 ? minute : minute - 1439) / 1440 + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    auto two = [](std::int64_t v) {
        return std::string(1, static_cast<char>('0' + v / 10)) + static_cast<char>('0' + v % 10);
    };
    return std::to_string(year) + '-' + two(month) + '-' + two(day);
}

} // namespace

std::string BandName(int band) { return std::to_string(band) + " MHz"; }

TReports::TReports(const TCheckOptions &options, const TContest &contest, const TMatcher &matcher)
    : FOpt(options)
    , FC(contest)
    , FM(matcher)
{
    // Each record's place names its log's file: made safe once a log, not once a line.
    FPathCells.reserve(FC.Logs.size());
    for (const TLog &log : FC.Logs)
        FPathCells.push_back(SafePathCell(log.Path));
}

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

std::string TReports::CallFilterText() const
{
    if (!FOpt.Rules || !FOpt.Rules->CallPattern)
        return {};
    return "callregexp '" + FOpt.Rules->CallPatternText + "' of " + FOpt.Rules->Path
        + (FOpt.CallFilterRanksOnly
                ? ": only the calls it matches are ranked; QSOs with other calls count "
                  "(--call-filter ranking)"
                : ": only the calls it matches are ranked, and QSOs with other calls score "
                  "nothing (filtered)");
}

std::string TReports::Results() const
{
    std::string out;
    // Which meaning of the call filter applies, above the column names.
    if (const std::string filter = CallFilterText(); !filter.empty())
        out += "#" + SafeField(filter) + "\n";
    out += "#BAND\tCATEGORY\tRANK\tCALL\tWWL\tSTATUS\tRECORDS\tCONFIRMED\tPOINTS\tCLAIMED"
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
        out += Cell(log.Category);
        out += '\t';
        out += log.Rank ? std::to_string(log.Rank) : "-";
        out += '\t';
        out += Cell(FC.Pool.Text(log.Call));
        out += '\t';
        out += Cell(log.Wwl);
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
            out += Cell(FC.Pool.Text(FC.Records[log.OdxRecord].Worked));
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
        out += SafePathCell(log.Path);
        out += '\n';
    }
    return out;
}

std::string TReports::Warnings() const
{
    std::string out;
    for (const TLog &log : FC.Logs)
        for (const std::string &w : log.Warnings)
            out += "vestrel-check: " + SafePath(log.Path) + ": warning: " + SafeField(w) + "\n";
    return out;
}

std::string TReports::RecordPlace(std::uint32_t record) const
{
    const TRecord &r = FC.Records[record];
    return SafePath(FC.Logs[r.Log].Path) + ':' + std::to_string(r.Line);
}

// RecordPlace() appended in place: a line of qso.tsv names two places, and a million lines
// should not make a million temporary strings.
void TReports::AppendRecordPlace(std::string &out, std::uint32_t record) const
{
    const TRecord &r = FC.Records[record];
    out += FPathCells[r.Log];
    out += ':';
    out += std::to_string(r.Line);
}

void TReports::QsoHeading(std::string &out)
{
    out += "#FILE:LINE\tBAND\tLOGCALL\tWORKED\tWWL\tKM\tPOINTS\tCLASS\tDETAIL\tPARTNER\tDATE"
           "\tTIME\n";
}

void TReports::QsoLines(std::string &out, std::uint32_t first, std::uint32_t end) const
{
    for (std::uint32_t i = first; i < end; ++i)
        QsoLine(out, i);
}

void TReports::QsoLine(std::string &out, std::uint32_t i) const
{
    const TRecord &r = FC.Records[i];
    const TLog &log = FC.Logs[r.Log];
    AppendRecordPlace(out, i);
    out += '\t';
    out += log.Band ? std::to_string(log.Band) : "-";
    out += '\t';
    AppendCell(out, FC.Pool.Text(log.Call));
    out += '\t';
    AppendCell(out, FC.Pool.Text(r.Worked));
    out += '\t';
    AppendCell(out, FC.Pool.Text(r.Locator));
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
    if (r.Partner != NoRecord)
        AppendRecordPlace(out, r.Partner);
    else
        out += '-';
    out += '\t';
    if (r.Facts & RecordFact::Timed) {
        const std::int32_t logged = FC.Active(log) ? FM.LoggedMinute(i) : r.Minute;
        out += DateOf(logged);
        out += '\t';
        out += Clock(logged);
    } else {
        out += "-\t-";
    }
    out += '\n';
}

std::string TReports::ReportName(std::uint32_t l) const
{
    return ReportFileName(FC.Pool.Text(FC.Logs[l].Call), FC.Logs[l].Band);
}

std::string TReports::Report(std::uint32_t l) const
{
    std::string out;
    Report(l, out, [] {});
    return out;
}

void TReports::Report(std::uint32_t l, std::string &out, const std::function<void()> &flush) const
{
    constexpr std::size_t Block = 1 << 20;
    const TLog &log = FC.Logs[l];
    const std::string call = SafeField(FC.Pool.Text(log.Call));
    out += "Contest report for " + call + ", " + BandName(log.Band) + ", category "
        + Field(log.Category) + "\n";
    // Published beside the page: the file's own name, not the server's folders.
    out += "Log: " + SafeField(FileName(log.Path)) + "\n\n";
    out += "QSO records: " + std::to_string(log.Count)
        + ", confirmed: " + std::to_string(log.ByClass[Index(TQsoClass::Ok)]) + ", points: "
        + std::to_string(log.Points) + " (claimed " + std::to_string(log.Claimed) + ")\n";
    for (const std::string &w : log.Warnings)
        out += "Warning: " + SafeField(w) + "\n";
    if (log.Status == TLogStatus::Checklog)
        out += "A checklog: its QSOs confirm the other logs; it is not ranked.\n";
    else if (log.Status == TLogStatus::Unranked)
        out += "Not ranked: " + SafeField(log.Reason) + "; its QSOs confirm the other logs.\n";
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
        std::string Title;
    };
    // The titles say what the options in force make of each class.
    const std::string tolerance = std::to_string(FOpt.ToleranceMinutes)
        + (FOpt.ToleranceMinutes == 1 ? " minute" : " minutes");
    const TSectionText Sections[] = {
        { TQsoClass::Unique,
            FOpt.UniqueDrop
                ? "Unique calls (no log, worked by no other station): they earn no points "
                  "(--unique drop)"
                : "Unique calls (no log, worked by no other station): they count, but nobody "
                  "confirms them" },
        { TQsoClass::Nolog,
            FOpt.NologDrop ? "Calls that sent no log (worked by other stations too): they earn "
                             "no points (--nolog drop)"
                           : "Calls that sent no log (worked by other stations too): they count, "
                             "unconfirmed" },
        { TQsoClass::BustedCall,
            "Busted calls (you logged a call that the station you worked "
            "does not have)" },
        { TQsoClass::BustedLoc, "Busted locators (what you logged against what was sent)" },
        { TQsoClass::BustedExch,
            std::string("Busted exchanges (what you logged against what was sent: the serial")
                + (FOpt.CheckRst ? ", the report" : "") + (FOpt.CheckMode ? ", the mode" : "")
                + ")" },
        { TQsoClass::Nil, "Not in log (the station's log has no record of you)" },
        { TQsoClass::Band,
            "Wrong band (the station logged you on another band, or the QSO is another "
            "band's)" },
        { TQsoClass::Time, "Time (the station logged you more than " + tolerance + " apart)" },
        { TQsoClass::Dupe, "Dupes (another QSO with the same call counts)" },
        { TQsoClass::BadLoc, "Locators that are no locator" },
        { TQsoClass::Filtered,
            "Calls the contest's rules do not score (callregexp '"
                + (FOpt.Rules ? SafeField(FOpt.Rules->CallPatternText) : std::string()) + "')" },
        { TQsoClass::Self, "Your own call" },
        { TQsoClass::Outside,
            FOpt.Periods.size() > 1 ? "Outside the contest's periods"
                                    : "Outside the contest period" },
        { TQsoClass::Malformed, "Records that cannot be read" },
    };
    for (const TSectionText &section : Sections) {
        const std::uint32_t n = log.ByClass[Index(section.Class)];
        if (n == 0)
            continue;
        out += "\n" + section.Title + ": " + std::to_string(n) + "\n";
        for (std::uint32_t i = log.First; i < log.First + log.Count; ++i) {
            const TRecord &r = FC.Records[i];
            if (r.Class != section.Class)
                continue;
            out += "  line " + std::to_string(r.Line) + "  " + Clock(FM.LoggedMinute(i)) + "  "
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
            if (out.size() >= Block)
                flush();
        }
    }

    std::uint32_t sharing = 0, pairs = 0;
    if (const int hours = FM.ClockOffset(l, sharing, pairs))
        out += "\nClock: " + std::to_string(sharing) + " of your " + std::to_string(pairs)
            + " paired QSOs are logged " + std::to_string(hours > 0 ? hours : -hours)
            + (hours == 1 || hours == -1 ? " hour " : " hours ") + (hours > 0 ? "later" : "earlier")
            + " than your partners logged them.\n";

    // The QSOs whose verdict rests on reading the partner's log as its partners saw it.
    bool ruled = false;
    for (std::uint32_t i = log.First; i < log.First + log.Count; ++i) {
        const std::string rule = FM.PartnerRule(i);
        if (rule.empty())
            continue;
        if (!ruled)
            out += "\nQSOs judged by reading the partner's log as its partners saw it:\n";
        ruled = true;
        const TRecord &r = FC.Records[i];
        out += "  line " + std::to_string(r.Line) + "  " + Clock(FM.LoggedMinute(i)) + "  "
            + Field(FC.Pool.Text(r.Worked)) + "  " + std::string(ClassName(r.Class)) + ": "
            + SafeField(rule) + "\n";
        if (out.size() >= Block)
            flush();
    }

    bool heading = false;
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
        if (!heading)
            out += "\nErrors your partners made that cost you nothing:\n";
        heading = true;
        out += "  line " + std::to_string(r.Line) + "  " + Clock(r.Minute) + "  "
            + Field(FC.Pool.Text(r.Worked)) + " logged " + std::string(ClassName(p.Class)) + ": "
            + FM.Detail(r.Partner) + "\n";
        if (out.size() >= Block)
            flush();
    }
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
        out += std::to_string(r.Band) + '\t' + Cell(r.Call) + '\t' + std::to_string(r.Worked.Logs)
            + '\t' + std::to_string(r.Worked.Qsos) + '\n';
    return out;
}

namespace {

// The text most logs give (the first in byte order among equals); empty when none gives one.
std::string MostCommon(const std::map<std::string, std::uint32_t> &counts)
{
    std::string best;
    std::uint32_t most = 0;
    for (const auto &[text, n] : counts)
        if (!text.empty() && n > most) {
            best = text;
            most = n;
        }
    return best;
}

// "20260704;20260705" as "2026-07-04 to 2026-07-05"; other texts as they are.
std::string DatesText(std::string_view dates)
{
    auto day = [](std::string_view d) {
        return d.size() == 8 && d.find_first_not_of("0123456789") == d.npos
            ? std::string(d.substr(0, 4)) + '-' + std::string(d.substr(4, 2)) + '-'
                + std::string(d.substr(6, 2))
            : std::string();
    };
    const std::size_t semi = dates.find(';');
    const std::string first = day(dates.substr(0, semi));
    const std::string last = semi == dates.npos ? first : day(dates.substr(semi + 1));
    if (first.empty() || last.empty())
        return std::string(dates);
    return first == last ? first : first + " to " + last;
}

// Sorting by a column's heading, for a page that stays whole without it.
constexpr std::string_view SortScript = R"(<script>//<![CDATA[
(function () {
  function key(cell) {
    var t = cell.textContent.trim();
    return /^-?[0-9]+(\.[0-9]+)?$/.test(t) ? parseFloat(t) : t.toLowerCase();
  }
  var each = function (list, f) { Array.prototype.forEach.call(list, f); };
  each(document.querySelectorAll('table.sortable'), function (table) {
    var heads = table.querySelectorAll('th');
    each(heads, function (th, column) {
      th.tabIndex = 0;
      var sort = function () {
        var body = table.tBodies[0];
        var rows = Array.prototype.slice.call(body.rows);
        var up = th.getAttribute('aria-sort') !== 'ascending';
        each(heads, function (h) { h.removeAttribute('aria-sort'); });
        th.setAttribute('aria-sort', up ? 'ascending' : 'descending');
        rows.sort(function (a, b) {
          var x = key(a.cells[column]), y = key(b.cells[column]);
          if (typeof x !== typeof y) { x = String(x); y = String(y); }
          return (x < y ? -1 : x > y ? 1 : 0) * (up ? 1 : -1);
        });
        rows.forEach(function (r) { body.appendChild(r); });
      };
      th.addEventListener('click', sort);
      th.addEventListener('keydown', function (e) {
        if (e.key === 'Enter' || e.keyCode === 13) { sort(); }
      });
    });
  });
})();
//]]></script>
)";

} // namespace

std::string TReports::HtmlRow(std::uint32_t l, std::uint32_t rank, bool overall) const
{
    const TLog &log = FC.Logs[l];
    // Classes: n a number, x a column a phone leaves out, t a text that may wrap anywhere.
    auto cell = [](const std::string &text, const char *classes = nullptr) {
        return std::string(classes ? "<td class=\"" + std::string(classes) + "\">" : "<td>")
            + (text.empty() ? "-" : text) + "</td>";
    };
    std::uint32_t errors = 0;
    for (const TQsoClass c : ErrorClasses)
        errors += log.ByClass[Index(c)];
    const bool odx = log.OdxRecord != NoRecord;
    std::string out = "<tr>" + cell(rank ? std::to_string(rank) : "", "n") + "<td><a href=\"ubn/"
        + Xml(ReportName(l)) + "\">" + Xml(FC.Pool.Text(log.Call)) + "</a></td>"
        + cell(Xml(log.Wwl), "x");
    if (overall || log.Status != TLogStatus::Ranked)
        out += cell(Xml(log.Status == TLogStatus::Unranked ? log.Reason : log.Category), "x");
    out += cell(Xml(log.Operators), "x t") + cell(Xml(log.Club), "x t")
        + cell(std::to_string(log.Count), "n x")
        + cell(std::to_string(log.ByClass[Index(TQsoClass::Ok)]), "n x")
        + cell(std::to_string(log.Claimed), "n x") + cell(std::to_string(log.Points), "n")
        + cell(Percent(errors, log.Count), "n x")
        + cell(odx ? Xml(FC.Pool.Text(FC.Records[log.OdxRecord].Worked)) : "", "x")
        + cell(odx ? Xml(FC.Pool.Text(FC.Records[log.OdxRecord].Locator)) : "", "x")
        + cell(odx ? DistanceText(log.OdxKm, ".") : "", "n x") + "</tr>\n";
    return out;
}

std::string TReports::Html() const
{
    // The contest's name and period: the rules', else what most logs say; never the clock, so
    // that a run gives the same page again.
    std::string name = FOpt.Rules ? FOpt.Rules->Name : "";
    std::map<std::string, std::uint32_t> names, dateTexts;
    for (const TLog &log : FC.Logs)
        if (FC.Active(log)) {
            ++names[log.Contest];
            ++dateTexts[log.Dates];
        }
    if (name.empty())
        name = MostCommon(names);
    const std::string title = name.empty() ? std::string("Contest results") : name;
    // The period checked (--start and --end, else the rules' periods), not the rules' window
    // for the logs' dates; the last minute shown is the last one inside.
    std::optional<std::int64_t> from = FOpt.Start, to = FOpt.End;
    if (!from && !to && !FOpt.Periods.empty()) {
        from = FOpt.Periods.front().Start;
        to = FOpt.Periods.front().End;
        for (const TPeriod &p : FOpt.Periods) {
            from = std::min(*from, p.Start);
            to = std::max(*to, p.End);
        }
    }
    auto stamp = [](std::int64_t minute) { return DateOf(minute) + ' ' + Clock(minute); };
    std::string dates;
    if (from && *from != INT64_MIN && to && *to != INT64_MAX)
        dates = stamp(*from) + " to " + stamp(*to - 1) + " UTC";
    else if (from && *from != INT64_MIN)
        dates = "from " + stamp(*from) + " UTC";
    else if (to && *to != INT64_MAX)
        dates = "to " + stamp(*to - 1) + " UTC";
    else
        dates = DatesText(MostCommon(dateTexts));

    std::string out
        = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\"/>\n"
          "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"/>\n<title>"
        + Xml(title)
        + "</title>\n<style>\n"
          "body { font-family: sans-serif; margin: 1.5em; }\n"
          "table { border-collapse: collapse; margin-bottom: 2em; font-size: 0.9em; }\n"
          "th, td { border: 1px solid #999; padding: 0.2em 0.4em; }\n"
          "td.n { text-align: right; }\n"
          "td.t, h1, h2, h3, p, li { overflow-wrap: anywhere; }\n"
          "th { background: #eee; cursor: pointer; }\n"
          "th[aria-sort=ascending]::after { content: \" \\25B2\"; }\n"
          "th[aria-sort=descending]::after { content: \" \\25BC\"; }\n"
          // A phone: rank, call and points.
          "@media (max-width: 40em) { body { margin: 0.5em; } .x { display: none; }"
          " table { font-size: 1em; } }\n"
          // Paper: A4, every column on the page, a heading never alone at a page's foot, the
          // column headings again on each page.
          "@page { size: A4; margin: 10mm; }\n"
          "@media print { body { margin: 0; font-size: 7.5pt; } table { font-size: 1em; }"
          " th, td { padding: 0.15em 0.3em; } td.t { overflow-wrap: break-word; }"
          " th { background: none; cursor: auto; } a { color: inherit; text-decoration: none; }"
          " h1, h2, h3 { break-after: avoid; page-break-after: avoid; }"
          " thead { display: table-header-group; } tr { break-inside: avoid;"
          " page-break-inside: avoid; } }\n"
          "</style>\n</head>\n<body>\n<h1>"
        + Xml(title) + "</h1>\n";
    if (!dates.empty())
        out += "<p>" + Xml(dates) + "</p>\n";
    if (const std::string filter = CallFilterText(); !filter.empty())
        out += "<p>" + Xml(filter) + "</p>\n";

    auto table = [&](const std::string &heading, bool withCategory) {
        return heading + "<table class=\"sortable\">\n<thead><tr><th>Rank</th><th>Call</th>"
            + "<th class=\"x\">Locator</th>" + (withCategory ? "<th class=\"x\">Category</th>" : "")
            + "<th class=\"x\">Operators</th><th class=\"x\">Club</th><th class=\"x\">QSOs</th>"
              "<th class=\"x\">Confirmed</th><th class=\"x\">Claimed</th><th>Points</th>"
              "<th class=\"x\">Errors %</th><th class=\"x\">ODX</th><th class=\"x\">ODX "
              "locator</th><th class=\"x\">km</th></tr></thead>\n<tbody>\n";
    };
    const std::string tableEnd = "</tbody>\n</table>\n";
    const std::vector<std::uint32_t> order = Order();
    const std::vector<int> bands = FC.ActiveBands();

    for (const int band : bands) {
        out += "<h2>" + BandName(band) + "</h2>\n";
        // All ranked logs of the band, by points.
        std::vector<std::uint32_t> all;
        for (const std::uint32_t l : order)
            if (FC.Logs[l].Band == band && FC.Logs[l].Status == TLogStatus::Ranked)
                all.push_back(l);
        std::stable_sort(all.begin(), all.end(), [&](std::uint32_t a, std::uint32_t b) {
            return FC.Logs[a].Points > FC.Logs[b].Points;
        });
        if (!all.empty()) {
            out += table("<h3>All categories</h3>\n", true);
            std::uint32_t rank = 0;
            for (std::size_t k = 0; k < all.size(); ++k) {
                if (k == 0 || FC.Logs[all[k - 1]].Points != FC.Logs[all[k]].Points)
                    rank = static_cast<std::uint32_t>(k + 1);
                out += HtmlRow(all[k], rank, true);
            }
            out += tableEnd;
        }
        // One table per category of this band alone, in the results' order.
        std::string current;
        bool open = false;
        for (const std::uint32_t l : order) {
            const TLog &log = FC.Logs[l];
            if (log.Band != band || log.Status != TLogStatus::Ranked || !log.CategoryBands.empty())
                continue;
            if (!open || log.Category != current) {
                if (open)
                    out += tableEnd;
                out += table(
                    "<h3>" + Xml(log.Category.empty() ? "-" : log.Category) + "</h3>\n", false);
                current = log.Category;
                open = true;
            }
            out += HtmlRow(l, log.Rank, false);
        }
        if (open)
            out += tableEnd;
    }

    // Categories over several bands: a station's logs summed.
    std::map<std::string, std::vector<std::uint32_t>> multi;
    for (const std::uint32_t l : order)
        if (FC.Logs[l].Status == TLogStatus::Ranked && !FC.Logs[l].CategoryBands.empty())
            multi[FC.Logs[l].Category].push_back(l);
    for (auto &[category, logs] : multi) {
        std::stable_sort(logs.begin(), logs.end(), [&](std::uint32_t a, std::uint32_t b) {
            const TLog &x = FC.Logs[a], &y = FC.Logs[b];
            if (x.Rank != y.Rank)
                return x.Rank < y.Rank;
            if (x.CallKey != y.CallKey)
                return FC.Pool.Text(x.Call) < FC.Pool.Text(y.Call);
            return x.Band < y.Band;
        });
        out += "<h2>" + Xml(category)
            + "</h2>\n<table class=\"sortable\">\n<thead><tr><th>Rank</th><th>Call</th>"
              "<th class=\"x\">Locator</th><th>Bands</th><th>Points</th></tr></thead>\n"
              "<tbody>\n";
        for (std::size_t k = 0; k < logs.size();) {
            const TLog &first = FC.Logs[logs[k]];
            std::string byBand;
            std::size_t e = k;
            for (; e < logs.size() && FC.Logs[logs[e]].CallKey == first.CallKey; ++e) {
                const TLog &log = FC.Logs[logs[e]];
                byBand += std::string(byBand.empty() ? "" : ", ") + "<a href=\"ubn/"
                    + Xml(ReportName(logs[e])) + "\">" + BandName(log.Band)
                    + "</a>: " + std::to_string(log.Points);
            }
            // The call links to the report of its first band, each band to its own.
            out += "<tr><td class=\"n\">" + std::to_string(first.Rank) + "</td><td><a href=\"ubn/"
                + Xml(ReportName(logs[k])) + "\">" + Xml(FC.Pool.Text(first.Call))
                + "</a></td><td class=\"x\">" + Xml(first.Wwl) + "</td><td>" + byBand
                + "</td><td class=\"n\">" + std::to_string(first.Total) + "</td></tr>\n";
            k = e;
        }
        out += tableEnd;
    }

    // Logs that confirm and are not ranked: other calls than the rules rank, then checklogs.
    for (const TLogStatus status : { TLogStatus::Unranked, TLogStatus::Checklog }) {
        bool any = false;
        for (const std::uint32_t l : order) {
            if (FC.Logs[l].Status != status)
                continue;
            if (!any)
                out += table(status == TLogStatus::Checklog
                        ? "<h2>Checklogs</h2>\n"
                        : "<h2>Not ranked (the reason in the category's column)</h2>\n",
                    true);
            any = true;
            out += HtmlRow(l, 0, false);
        }
        if (any)
            out += tableEnd;
    }

    std::string other;
    for (const std::uint32_t l : order) {
        const TLog &log = FC.Logs[l];
        if (FC.Active(log))
            continue;
        // The file's own name: the page never shows the folders of the server.
        std::string why = "rejected: " + log.Reason;
        if (log.Status == TLogStatus::Superseded) {
            const auto winner
                = FC.LogIndex.find(std::uint64_t(log.CallKey) << 32 | std::uint32_t(log.Band));
            why = winner == FC.LogIndex.end()
                ? std::string("superseded")
                : "superseded by " + FileName(FC.Logs[winner->second].Path)
                    + (FC.Logs[winner->second].Used ? " (--use)" : "");
        }
        other += "<li>" + Xml(FileName(log.Path)) + ": " + Xml(why) + "</li>\n";
    }
    if (!other.empty())
        out += "<h2>Files not ranked</h2>\n<ul>\n" + other + "</ul>\n";
    out += std::string(SortScript) + "</body>\n</html>\n";
    return out;
}
