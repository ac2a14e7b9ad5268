// SPDX-License-Identifier: MIT
#include "check/ContestReader.h"

#include "check/ContestRules.h"
#include "core/Cp1251.h"
#include "core/Errors.h"
#include "core/File.h"
#include "core/SafeText.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

namespace {

bool AllDigits(std::string_view s)
{
    return !s.empty() && s.find_first_not_of("0123456789") == s.npos;
}

int Digits(std::string_view s)
{
    int v = 0;
    for (const char c : s)
        v = v * 10 + (c - '0');
    return v;
}

// A serial as compared: "007" and "7" are the same number, and so are "010/" and "10": the
// digits count when the rest is punctuation.
std::string SerialText(std::string_view field)
{
    std::string s = UpperTrim(field);
    std::string digits;
    bool onlyPunct = true;
    for (const char c : s) {
        if (c >= '0' && c <= '9')
            digits += c;
        else if (!((c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`')
                     || (c >= '{' && c <= '~')))
            onlyPunct = false;
    }
    if (onlyPunct && !digits.empty())
        s = digits;
    if (AllDigits(s)) {
        const std::size_t nz = s.find_first_not_of('0');
        s.erase(0, nz == s.npos ? s.size() - 1 : nz);
    }
    return s;
}

// A header text as UTF-8: kept when it is UTF-8, else read as Windows-1251.
std::string Utf8Text(std::string_view value)
{
    const std::string_view t = EdiTrim(value);
    return IsUtf8(t) ? std::string(t) : Cp1251ToUtf8(t);
}

} // namespace

TContestReader::TContestReader(const TCheckOptions &options, TContest &contest)
    : FOpt(options)
    , FContest(contest)
{ }

std::vector<TContestReader::TFound> TContestReader::ExpandPaths()
{
    std::vector<TFound> files;
    std::vector<std::string> unreadable;
    auto expand = [&](const std::string &path, bool checklog) {
        // A folder is opened as one, under the rule for links the user names; anything else is
        // opened as a file when it is read, which names its fault.
        if (!IsFolder(path)) {
            files.push_back({ path, -1, {}, checklog });
            return;
        }
        TInput folder = OpenInput(path, true);
        if (folder.Kind == TInput::TKind::File) {
            CloseInput(folder); // a folder no more: read as the file it is now
            files.push_back({ path, -1, {}, checklog });
            return;
        }
        int err = 0;
        const std::vector<std::string> names = folder.Kind == TInput::TKind::Folder
            ? InputFolderNames(folder, err)
            : std::vector<std::string>();
        if (folder.Kind != TInput::TKind::Folder || err) {
            unreadable.push_back(SafePath(path)
                + ": cannot read the folder: " + (err ? SystemErrorText(err) : folder.Why));
            CloseInput(folder);
            return;
        }
        const int index = static_cast<int>(FFolders.size());
        for (const std::string &name : names)
            files.push_back({ InputPathIn(folder, name), index, name, checklog });
        FFolders.push_back(std::move(folder));
    };
    for (const std::string &path : FOpt.Paths)
        expand(path, false);
    for (const std::string &path : FOpt.ChecklogPaths)
        expand(path, true);
    // Byte order, whatever the order of the arguments or of the folder; a file named twice is
    // read once, as a checklog when a --checklog path names it.
    std::stable_sort(files.begin(), files.end());
    std::vector<TFound> unique;
    for (TFound &f : files) {
        if (!unique.empty() && unique.back().Path == f.Path)
            unique.back().Checklog = unique.back().Checklog || f.Checklog;
        else
            unique.push_back(std::move(f));
    }
    std::sort(unreadable.begin(), unreadable.end());
    for (const std::string &dir : unreadable)
        FErrors += "vestrel-check: " + dir + "\n";
    if (unique.empty() && unreadable.empty())
        FErrors += "vestrel-check: no files to read in the paths given\n";
    return unique;
}

void TContestReader::Read()
{
    for (const TFound &file : ExpandPaths()) {
        const std::size_t before = FContest.Logs.size();
        ReadFile(file);
        if (FContest.Logs.size() > before) // not a file read already under another name
            FContest.Logs.back().ChecklogFile = file.Checklog;
    }
    for (TInput &folder : FFolders)
        CloseInput(folder);
    FFolders.clear();
    Settle();
}

void TContestReader::ReadFile(const TFound &file)
{
    // Never through a link found in a folder, never blocking on a FIFO or a device.
    TInput in = file.Folder >= 0 ? OpenInputIn(FFolders[file.Folder], file.Name)
                                 : OpenInput(file.Path, false);
    if (in.Kind == TInput::TKind::Folder)
        return; // a folder in a folder: not read (not recursive)
    const int fd = in.Fd;
    TFileIdentity id;
    // The same file under a second name (a.edi and ./a.edi, a link) is read once.
    if (fd >= 0 && IdentityOf(fd, id) && !FFilesRead.insert(id).second) {
        CloseInput(in);
        return;
    }
    FContest.Logs.emplace_back();
    FLog = static_cast<std::uint32_t>(FContest.Logs.size() - 1);
    TLog &log = Current();
    log.Path = file.Path;
    log.First = static_cast<std::uint32_t>(FContest.Records.size());
    if (fd < 0) {
        log.Status = TLogStatus::Rejected;
        log.Reason = "cannot read: " + in.Why;
        return;
    }
    // --use names a file as the user wrote it: compared as the same file, not the same text.
    for (const std::string &use : FOpt.UseFiles) {
        TFileIdentity usedId;
        if (IdentityOfPath(use, usedId) && usedId == id) {
            log.Used = true;
            FUsedFound.insert(use);
        }
    }
    ReadOpen(fd);
    CloseInput(in);
}

void TContestReader::ReadOne(int fd, const std::string &name, TEdiSink &tee)
{
    FContest.Logs.emplace_back();
    FLog = static_cast<std::uint32_t>(FContest.Logs.size() - 1);
    Current().Path = name;
    Current().First = static_cast<std::uint32_t>(FContest.Records.size());
    FTee = &tee;
    ReadOpen(fd);
    FTee = nullptr;
    Settle();
}

void TContestReader::ReadOpen(int fd)
{
    TEdiReader reader(*this);
    ReadEdiFile(reader, fd);
    Current().Count = static_cast<std::uint32_t>(FContest.Records.size()) - Current().First;
}

void TContestReader::Header(const TEdiHeader &header)
{
    if (FTee)
        FTee->Header(header);
    TLog &log = Current();
    log.Call = FContest.Pool.Intern(UpperTrim(header.Call));
    log.CallKey = FContest.Pool.Intern(CallKeyText(header.Call, FOpt.IgnoreSuffix));
    log.Wwl = UpperTrim(header.Wwl);
    log.WwlId = FContest.Pool.Intern(log.Wwl);
    log.PBand = header.Band;
    log.Contest = Utf8Text(header.Contest);
    log.Dates = Utf8Text(header.Dates);
    log.Club = Utf8Text(header.Club);
    log.Operators = Utf8Text(header.Operators);
    log.Band = FOpt.Rules ? FOpt.Rules->BandOf(header.Band) : EdiBandKey(header.Band);
    // Cyrillic in UTF-8 upper-cased as in Windows-1251: one category whatever the code page.
    log.Sect = FoldCyrillic(EdiUpperText(header.Sect));
    log.Category = log.Sect;
    if (FOpt.Rules && log.Band && !FOpt.Rules->Categories.empty()) {
        std::vector<const TContestRules::TCategory *> others;
        if (const TContestRules::TCategory *c
            = FOpt.Rules->CategoryOf(log.Category, log.Band, &others)) {
            if (!others.empty()) {
                std::string names;
                for (const TContestRules::TCategory *o : others)
                    names += (names.empty() ? "'" : ", '") + o->Name + "'";
                log.Warnings.push_back("PSect '" + log.Sect + "' matches the categories '" + c->Name
                    + "' and " + names + ": counted in the most specific, '" + c->Name + "'");
            }
            log.Category = c->Name;
            if (c->Bands.size() > 1)
                log.CategoryBands = c->Bands;
        } else if (log.Status == TLogStatus::Ranked) {
            // Never ranked under a category the rules do not have.
            log.Status = TLogStatus::Unranked;
            log.Reason = "PSect '" + log.Sect + "' matches no category of the rules on "
                + std::to_string(log.Band) + " MHz";
            log.Category.clear();
        }
    }
    if (FOpt.Rules && log.Status == TLogStatus::Ranked && !FOpt.Rules->Ranked(header.Call)) {
        log.Status = TLogStatus::Unranked;
        log.Reason = "callregexp '" + FOpt.Rules->CallPatternText + "' does not match PCall "
            + UpperTrim(header.Call);
    }
}

void TContestReader::Problem(TEdiProblem problem, std::size_t line, std::string_view text)
{
    if (FTee)
        FTee->Problem(problem, line, text);
    TLog &log = Current();
    if (problem == TEdiProblem::OverlongHeader) {
        FErrors += "vestrel-check: " + SafePath(log.Path) + ":" + std::to_string(line) + ": "
            + SafeField(text) + "\n";
        return;
    }
    if (problem == TEdiProblem::RepeatedHeader) {
        log.Warnings.push_back("line " + std::to_string(line) + ": " + std::string(text));
        return;
    }
    log.Status = TLogStatus::Rejected;
    log.Reason = text;
    if (line)
        log.Reason += " (line " + std::to_string(line) + ")";
}

void TContestReader::Record(const TEdiRecord &record)
{
    if (FTee)
        FTee->Record(record);
    TLog &log = Current();
    TRecord rec;
    rec.Line = static_cast<std::uint32_t>(record.Line);
    rec.Log = FLog;
    const auto &f = record.Fields;
    TTextPool &pool = FContest.Pool;
    if (!record.Fault.empty())
        rec.Facts |= RecordFact::Malformed;
    FScratch = record.Count > EdiField::Call ? UpperTrim(f[EdiField::Call]) : std::string();
    rec.Worked = pool.Intern(FScratch);
    rec.WorkedKey = FOpt.IgnoreSuffix ? pool.Intern(CallKeyText(FScratch, true)) : rec.Worked;
    // A record that lacks fields keeps what it has: with a call and a time it is still paired,
    // so that the partner keeps the QSO.
    if (record.Fault.empty()) {
        rec.Locator = pool.Intern(UpperTrim(f[EdiField::Locator]));
        rec.SentNumber = pool.Intern(SerialText(f[EdiField::SentNumber]));
        rec.ReceivedNumber = pool.Intern(SerialText(f[EdiField::ReceivedNumber]));
        rec.SentRst = pool.Intern(UpperTrim(f[EdiField::SentRst]));
        rec.ReceivedRst = pool.Intern(UpperTrim(f[EdiField::ReceivedRst]));
        const std::string_view mode = f[EdiField::Mode];
        rec.Mode = mode.empty() ? 0 : static_cast<std::uint8_t>(mode[0]);
        log.Claimed += record.Claim.value_or(0);
    }

    // YYMMDD (the format) or YYYYMMDD (some loggers), and HHMM; the period is the log's band's.
    const std::string_view date = f[EdiField::Date], time = f[EdiField::Time];
    bool valid = AllDigits(date) && (date.size() == 6 || date.size() == 8) && AllDigits(time)
        && time.size() == 4;
    if (valid) {
        const std::size_t y = date.size() - 6;
        const int year = y ? Digits(date.substr(0, 4)) : 2000 + Digits(date.substr(0, 2));
        const int month = Digits(date.substr(2 + y, 2)), day = Digits(date.substr(4 + y, 2));
        const int hour = Digits(time.substr(0, 2)), minute = Digits(time.substr(2, 2));
        // Years 1900 to 2099: a minute count that stays far within 32 bits, differences too
        // (9999-12-31 was shown as 1833).
        valid = year >= 1900 && year <= 2099 && ValidDate(year, month, day) && hour < 24
            && minute < 60;
        if (valid)
            rec.Minute = static_cast<std::int32_t>(MinutesOf(year, month, day, hour, minute));
    }
    if (valid && !FScratch.empty())
        rec.Facts |= RecordFact::Timed;
    else
        rec.Facts |= RecordFact::Malformed;
    FContest.Records.push_back(rec);
}

void TContestReader::Settle()
{
    std::map<std::uint64_t, std::vector<std::uint32_t>> copies; // (call, band) -> its files
    for (std::uint32_t i = 0; i < FContest.Logs.size(); ++i) {
        TLog &log = FContest.Logs[i];
        if (log.Status == TLogStatus::Rejected)
            continue;
        const std::string_view call = FContest.Pool.Text(log.Call);
        std::string why; // a fault of the whole log: it is rejected
        if (call.empty())
            why = "no PCall";
        else if (log.Wwl.size() != 6 || !IsMaidenheadLocator(log.Wwl))
            why = log.Wwl.empty() ? "no PWWLo" : "PWWLo '" + log.Wwl + "' is not AA00AA..RR99XX";
        else if (log.Band == 0 && FOpt.Rules && !log.PBand.empty())
            why = "band: PBand '" + log.PBand + "' is none of the bands of the rules";
        else if (log.Band == 0)
            why = log.PBand.empty() ? "no PBand" : "PBand '" + log.PBand + "' names no band";
        if (!why.empty()) {
            log.Status = TLogStatus::Rejected;
            log.Reason = why;
            continue;
        }
        log.Own = *DecodeLocator(log.Wwl);
        if (log.ChecklogFile || log.Sect.find("CHECK") != std::string::npos) {
            log.Status = TLogStatus::Checklog;
            log.Reason.clear();
        }
        // Each record's period, by the log's band: outside when it falls in none.
        for (std::uint32_t r = log.First; r < log.First + log.Count; ++r) {
            TRecord &rec = FContest.Records[r];
            if (!(rec.Facts & RecordFact::Timed))
                continue;
            rec.Period = static_cast<std::uint8_t>(FOpt.PeriodOf(rec.Minute, log.Band));
            if (rec.Period == 0)
                rec.Facts |= RecordFact::Outside;
        }
        copies[std::uint64_t(log.CallKey) << 32 | std::uint32_t(log.Band)].push_back(i);
    }
    // Of several files of one log, the one --use names counts, else the one whose path sorts
    // last (the files are in path order); the others are superseded by it.
    for (const auto &[key, logs] : copies) {
        std::uint32_t counts = logs.back();
        for (const std::uint32_t l : logs)
            if (FContest.Logs[l].Used) {
                counts = l;
                break;
            }
        const TLog &winner = FContest.Logs[counts];
        for (const std::uint32_t l : logs) {
            if (l == counts)
                continue;
            TLog &old = FContest.Logs[l];
            old.Status = TLogStatus::Superseded;
            old.Reason = "superseded by " + winner.Path + (winner.Used ? " (--use)" : "");
        }
        FContest.LogIndex.emplace(key, counts);
    }
    // One station in two categories on two bands (single on 144 MHz, multi on 432 MHz): each
    // log is ranked in its own, and the committee is told.
    std::map<std::uint32_t, std::vector<std::uint32_t>> byCall;
    for (std::uint32_t i = 0; i < FContest.Logs.size(); ++i)
        if (FContest.Logs[i].Status == TLogStatus::Ranked)
            byCall[FContest.Logs[i].Call].push_back(i);
    for (const auto &[call, logs] : byCall) {
        for (const std::uint32_t l : logs) {
            TLog &log = FContest.Logs[l];
            std::string others;
            for (const std::uint32_t o : logs) {
                const TLog &other = FContest.Logs[o];
                if (other.Category != log.Category)
                    others += (others.empty() ? "" : ", ") + std::string("'") + other.Category
                        + "' on " + std::to_string(other.Band) + " MHz";
            }
            if (!others.empty())
                log.Warnings.push_back(std::string(FContest.Pool.Text(call)) + " is in category '"
                    + log.Category + "' on " + std::to_string(log.Band) + " MHz and in " + others
                    + ": each log is ranked in its own category");
        }
    }
    for (const TLog &log : FContest.Logs) {
        if (log.Status == TLogStatus::Rejected)
            FErrors += "vestrel-check: " + SafePath(log.Path)
                + ": rejected: " + SafeField(log.Reason) + "\n";
        else if (log.Status == TLogStatus::Superseded)
            FErrors += "vestrel-check: " + SafePath(log.Path) + ": " + SafeField(log.Reason) + "\n";
    }
    for (const std::string &use : FOpt.UseFiles)
        if (!FUsedFound.count(use))
            FErrors += "vestrel-check: --use " + SafeField(use) + ": not among the logs read\n";
}
