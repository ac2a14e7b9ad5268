// SPDX-License-Identifier: MIT
#include "robot/LogReport.h"

#include "check/Contest.h"
#include "check/ContestReader.h"
#include "check/ContestRules.h"
#include "check/Matcher.h"
#include "check/Reports.h"
#include "core/Cp1251.h"
#include "core/File.h"
#include "core/SafeText.h"
#include "core/WriteAll.h"
#include "edi/EdiReader.h"
#include "robot/Database.h"

#include <cerrno>
#include <map>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// The per-record facts that the contest keeps only as totals: each record's claim and the
// reason a record cannot be read, and the header as written; read with the same EDI reader.
class TRecordFacts : public TEdiSink
{
public:
    struct TFact
    {
        std::optional<std::int64_t> Claim;
        std::string Fault, Date, Time;
    };
    // Keyed by the record's line in the log, by which Check finds the facts again for each record
    // of the contest.
    std::map<std::uint32_t, TFact> Facts;
    TEdiHeader Head;
    std::vector<TReportProblem> HeaderProblems;

    void Header(const TEdiHeader &header) override { Head = header; }
    void Record(const TEdiRecord &r) override
    {
        // A new entry is made on first use; a second record with the same line number would
        // overwrite the first one's facts.
        TFact &f = Facts[static_cast<std::uint32_t>(r.Line)];
        f.Claim = r.Claim;
        f.Fault = r.Fault;
        f.Date = r.Fields[EdiField::Date];
        f.Time = r.Fields[EdiField::Time];
    }
    void Problem(TEdiProblem problem, std::size_t line, std::string_view text) override
    {
        // Other kinds of problem are not collected by this sink.
        if (problem == TEdiProblem::OverlongHeader)
            HeaderProblems.push_back({ static_cast<std::uint32_t>(line), "header",
                std::string(text) + " (the line is skipped)" });
    }
};

// A header text as the log writes it, in UTF-8: kept when it is UTF-8, else read as
// Windows-1251 (as the reader reads such texts), trimmed.
std::string AsWritten(std::string_view value)
{
    const std::string_view t = EdiTrim(value);
    // The choice is made for the text as a whole: if SafeField would change anything in it, all of
    // it is decoded as Windows-1251.
    return SafeField(t) == t ? std::string(t) : Cp1251ToUtf8(t);
}

// A minute since 1970 as "2026-05-02 14:00".
std::string Stamp(std::int32_t minute)
{
    // Widened before the multiplication, since 32-bit seconds overflow in 2038. The first 16
    // characters of "2026-05-02T14:00:00Z" end with the minutes, and position 10 is the "T".
    return IsoTime(std::int64_t(minute) * 60).substr(0, 16).replace(10, 1, " ");
}

} // namespace

TLogChecker::TLogChecker(const std::string &rulesPath)
    : FOptions(ParseCheckOptions({ "--rules", rulesPath, "-" }))
{
    // The "-" only filled the place of a log's path for the option parser; Check gets its logs as
    // bytes, so no path is kept.
    FOptions.Paths.clear();
}

// Until the reading has succeeded r is left untouched, both on an error return and on an
// exception. A rejected log also returns 0: the refusal is told by Accepted and Reason.
int TLogChecker::Check(std::string_view bytes, TLogReport &r) const
{
    // The bytes are read as a file of the robot's own in memory, which no other process can
    // open and nothing is left of (memfd): the reader reads descriptors, not texts.
    const int fd = ::memfd_create("upload", MFD_CLOEXEC);
    if (fd < 0)
        return errno;
    // Writing leaves the file offset at the end, so without the seek the reader would find
    // nothing.
    if (const int err = WriteAll(fd, bytes); err || ::lseek(fd, 0, SEEK_SET) != 0) {
        // Saved before close, which may change errno.
        const int e = err ? err : errno;
        ::close(fd);
        return e;
    }
    TContest contest;
    TRecordFacts facts;
    try {
        TContestReader reader(FOptions, contest);
        // One pass fills both: the contest with the log, and facts with what the contest does not
        // keep for each record.
        reader.ReadOne(fd, "upload", facts);
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
    // The contest holds this one log only, so there is no other log to compare its QSOs with. Run
    // comes before the Score calls below.
    TMatcher matcher(FOptions, contest);
    matcher.Run();

    r = TLogReport();
    const TLog &log = contest.Logs.front();
    const TEdiHeader &h = facts.Head;
    r.Call = std::string(contest.Pool.Text(log.Call));
    r.CallKey = std::string(contest.Pool.Text(log.CallKey));
    r.Wwl = log.Wwl;
    r.PBand = AsWritten(h.Band);
    r.PSect = AsWritten(h.Sect);
    r.Contest = log.Contest;
    r.Dates = log.Dates;
    r.Club = log.Club;
    r.Operators = log.Operators;
    r.Band = log.Band;
    // Band 0 means that no band is known, and its name stays empty.
    r.BandName = log.Band ? BandName(log.Band) : std::string();
    r.Category = log.Category;
    r.Problems = facts.HeaderProblems;
    r.Records = log.Count;
    r.Claimed = log.Claimed;
    r.Warnings = log.Warnings;
    // A rejected log ends here with Accepted still false, no QSOs and no computed points, but with
    // its header fields and the reason filled in.
    if (log.Status == TLogStatus::Rejected) {
        r.Reason = log.Reason;
        std::uint32_t line = 0;
        if (const std::size_t at = log.Reason.rfind("(line "); at != std::string::npos)
            line = static_cast<std::uint32_t>(
                std::strtoul(log.Reason.c_str() + at + 6, nullptr, 10));
        r.Problems.push_back(
            { line, log.Reason.rfind("band:", 0) == 0 ? "band" : "rejected", log.Reason });
        return 0;
    }
    r.Accepted = true;
    r.Checklog = log.Status == TLogStatus::Checklog;
    r.Ranked = log.Status == TLogStatus::Ranked;
    // The category and the call filter as the reader decides them (a log may miss both).
    const TContestRules &rules = *FOptions.Rules;
    // A checklog needs no category, and rules without categories cannot lack one, so neither is
    // reported below.
    r.CategoryFound
        = r.Checklog || rules.Categories.empty() || rules.CategoryOf(log.Sect, log.Band) != nullptr;
    if (log.Category.empty())
        r.Category = log.Sect;
    if (!r.CategoryFound)
        r.Problems.push_back({ 0, "category",
            (r.PSect.empty() ? std::string("no PSect") : "PSect '" + r.PSect + "'")
                + " names no category of the rules on " + r.BandName
                + ": the log confirms the others' QSOs but is not ranked" });
    // Like the category problem, this one does not refuse the log: Accepted stays true, and Ranked
    // keeps what the log's status gave.
    if (!rules.Ranked(h.Call))
        r.Problems.push_back({ 0, "call",
            "callregexp '" + rules.CallPatternText + "' does not match PCall " + r.Call
                + ": the log confirms the others' QSOs but is not ranked" });

    r.Computed = log.Points;
    // The log's records lie together in contest.Records; i indexes that whole array, and it is
    // this index that Score takes, not the position within the log.
    for (std::uint32_t i = log.First; i < log.First + log.Count; ++i) {
        const TRecord &rec = contest.Records[i];
        TReportQso q;
        q.Line = rec.Line;
        q.Call = std::string(contest.Pool.Text(rec.Worked));
        q.Locator = std::string(contest.Pool.Text(rec.Locator));
        q.Class = std::string(ClassName(rec.Class));
        const auto fact = facts.Facts.find(rec.Line);
        // Claimed stays empty when the record states no claim, which is not the same as a claim of
        // 0.
        if (fact != facts.Facts.end())
            q.Claimed = fact->second.Claim;
        double km = 0;
        std::int64_t points = 0;
        // When Score returns false the QSO keeps 0 points and an empty Km, so that no distance is
        // told apart from a distance of 0.
        if (matcher.Score(i, km, points)) {
            q.Km = km;
            q.Computed = points;
        }
        // Left empty for a class that is no fault, and then no problem is added.
        std::string text;
        switch (rec.Class) {
        case TQsoClass::Malformed:
            // The most exact explanation comes first: the reader's own fault, then a missing call,
            // and only then the date and time, quoted as logged.
            if (fact != facts.Facts.end() && !fact->second.Fault.empty())
                text = fact->second.Fault;
            else if (q.Call.empty())
                text = "the record has no call";
            else
                text = "the date or time is none ('"
                    + (fact != facts.Facts.end() ? fact->second.Date : std::string()) + "' '"
                    + (fact != facts.Facts.end() ? fact->second.Time : std::string()) + "')";
            break;
        case TQsoClass::Outside:
            text = q.Call + " logged at " + Stamp(rec.Minute)
                + " UTC, outside the contest's periods";
            break;
        case TQsoClass::Self:
            text = "the log's own call";
            break;
        case TQsoClass::BadLoc:
            text = "the locator '" + q.Locator + "' is no locator";
            break;
        case TQsoClass::Dupe:
            text = q.Call + " worked again in the same period";
            break;
        case TQsoClass::Filtered:
            text = "callregexp '" + rules.CallPatternText + "' does not match " + q.Call
                + ": the QSO scores nothing";
            break;
        default:
            break;
        }
        if (!text.empty())
            r.Problems.push_back({ rec.Line, q.Class, text });
        // Moved only now, since the texts and the problem above still use the call, locator and
        // class of q.
        r.Qsos.push_back(std::move(q));
    }
    return 0;
}
