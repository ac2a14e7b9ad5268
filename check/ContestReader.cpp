// SPDX-License-Identifier: MIT
#include "check/ContestReader.h"

#include "core/Cp1251.h"
#include "core/File.h"
#include "core/SafeText.h"
#include "edi/EdiReader.h"
#include "edi/LineReader.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <dirent.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const char x = a[i] >= 'a' && a[i] <= 'z' ? static_cast<char>(a[i] - 32) : a[i];
        const char y = b[i] >= 'a' && b[i] <= 'z' ? static_cast<char>(b[i] - 32) : b[i];
        if (x != y)
            return false;
    }
    return true;
}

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

// A serial as compared: "007" and "7" are the same number.
std::string SerialText(std::string_view field)
{
    std::string s = UpperTrim(field);
    if (AllDigits(s)) {
        const std::size_t nz = s.find_first_not_of('0');
        s.erase(0, nz == s.npos ? s.size() - 1 : nz);
    }
    return s;
}

// A header text as UTF-8: kept when it is well-formed UTF-8, else read as Windows-1251 (the
// code page of many loggers), upper-cased either way.
std::string HeaderUpper(std::string_view value)
{
    const std::string_view t = EdiTrim(value);
    if (SafeField(t) == t)
        return UpperTrim(t);
    return Cp1251ToUtf8(UpperCase1251(t));
}

} // namespace

TContestReader::TContestReader(const TCheckOptions &options, TContest &contest)
    : FOpt(options)
    , FContest(contest)
{ }

std::vector<std::string> TContestReader::ExpandPaths(
    const std::vector<std::string> &paths, std::vector<std::string> &unreadable)
{
    std::vector<std::string> files;
    for (const std::string &path : paths) {
        struct stat st
        {
        };
        if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            files.push_back(path); // a file, or a path whose opening names the fault
            continue;
        }
        DIR *dir = ::opendir(path.c_str());
        if (!dir) {
            unreadable.push_back(
                SafeField(path) + ": cannot read the folder: " + std::strerror(errno));
            continue;
        }
        const std::string prefix = path.back() == '/' ? path : path + '/';
        while (const dirent *e = ::readdir(dir)) {
            const std::string name = e->d_name;
            if (name == "." || name == "..")
                continue;
            struct stat fs
            {
            };
            if (::stat((prefix + name).c_str(), &fs) == 0 && S_ISREG(fs.st_mode))
                files.push_back(prefix + name);
        }
        ::closedir(dir);
    }
    // Byte order, whatever the order of the arguments or of the folder.
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());
    std::sort(unreadable.begin(), unreadable.end());
    return files;
}

void TContestReader::Read()
{
    std::vector<std::string> unreadableDirs;
    const std::vector<std::string> files = ExpandPaths(FOpt.Paths, unreadableDirs);
    for (const std::string &dir : unreadableDirs)
        FErrors += "vestrel-check: " + dir + "\n";
    for (const std::string &path : files)
        ReadFile(path);
    Settle();
}

void TContestReader::ReadFile(const std::string &path)
{
    FContest.Logs.emplace_back();
    const auto logIndex = static_cast<std::uint32_t>(FContest.Logs.size() - 1);
    TLog *log = &FContest.Logs.back();
    log->Path = path;
    log->First = static_cast<std::uint32_t>(FContest.Records.size());
    const int fd = OpenForReading(path);
    if (fd < 0) {
        log->Status = TLogStatus::Rejected;
        log->Reason = std::string("cannot read: ") + std::strerror(errno);
        return;
    }
    std::string call, wwl, band, sect;
    // Line ends as vestrel-qrb --edi reads them: CR LF, LF or a lone CR.
    LineReader in(fd, {}, LineReader::TLineEnd::CrToo);
    TEdiReader reader;
    std::uint32_t lineNo = 0;
    for (;;) {
        std::string_view line;
        const LineReader::Result r = in.Next(line);
        if (r == LineReader::Result::End)
            break;
        if (r == LineReader::Result::Error) {
            log->Status = TLogStatus::Rejected;
            log->Reason = std::string("cannot read: ") + std::strerror(in.ErrorNumber());
            break;
        }
        ++lineNo;
        if (r == LineReader::Result::Overlong) {
            if (reader.InRecords()) {
                TRecord rec;
                rec.Line = lineNo;
                rec.Log = logIndex;
                rec.Class = TQsoClass::Malformed;
                FContest.Records.push_back(rec);
            }
            continue;
        }
        std::string_view key, value;
        switch (reader.Next(line, key, value)) {
        case TEdiReader::TKind::Header:
            if (reader.RecordsSeen()) // a second header changes nothing
                break;
            if (EqualNoCase(key, "PCall"))
                call = value;
            else if (EqualNoCase(key, "PWWLo"))
                wwl = value;
            else if (EqualNoCase(key, "PBand"))
                band = value;
            else if (EqualNoCase(key, "PSect"))
                sect = value;
            break;
        case TEdiReader::TKind::Record:
            Record(*log, lineNo, line);
            break;
        default:
            break;
        }
    }
    ::close(fd);
    log->Call = FContest.Pool.Intern(UpperTrim(call));
    log->CallKey = FContest.Pool.Intern(CallKeyText(call, FOpt.IgnoreSuffix));
    log->Wwl = UpperTrim(wwl);
    log->WwlId = FContest.Pool.Intern(log->Wwl);
    log->PBand = band;
    log->Band = EdiBandKey(band);
    log->Category = HeaderUpper(sect);
    log->Count = static_cast<std::uint32_t>(FContest.Records.size()) - log->First;
}

void TContestReader::Record(TLog &log, std::uint32_t lineNo, std::string_view line)
{
    TRecord rec;
    rec.Line = lineNo;
    rec.Log = static_cast<std::uint32_t>(&log - FContest.Logs.data());
    std::string_view f[EdiField::Points + 1];
    const std::size_t count = SplitEdiRecord(line, f, std::size(f));
    TTextPool &pool = FContest.Pool;
    if (count <= EdiField::Locator) {
        rec.Class = TQsoClass::Malformed;
        if (count > EdiField::Call)
            rec.Worked = rec.WorkedKey = pool.Intern(UpperTrim(f[EdiField::Call]));
        FContest.Records.push_back(rec);
        return;
    }
    FScratch = UpperTrim(f[EdiField::Call]);
    rec.Worked = pool.Intern(FScratch);
    rec.WorkedKey = FOpt.IgnoreSuffix ? pool.Intern(CallKeyText(FScratch, true)) : rec.Worked;
    rec.Locator = pool.Intern(UpperTrim(f[EdiField::Locator]));
    rec.SentNumber = pool.Intern(SerialText(f[EdiField::SentNumber]));
    rec.ReceivedNumber = pool.Intern(SerialText(f[EdiField::ReceivedNumber]));
    rec.SentRst = pool.Intern(UpperTrim(f[EdiField::SentRst]));
    rec.ReceivedRst = pool.Intern(UpperTrim(f[EdiField::ReceivedRst]));
    const std::string_view mode = EdiTrim(f[EdiField::Mode]);
    rec.Mode = mode.empty() ? 0 : static_cast<std::uint8_t>(mode[0]);
    if (count > EdiField::Points) {
        const std::string_view claim = EdiTrim(f[EdiField::Points]);
        long long v = 0;
        const auto r = std::from_chars(claim.data(), claim.data() + claim.size(), v);
        if (r.ec == std::errc() && r.ptr == claim.data() + claim.size() && v >= 0
            && v <= 1000000000)
            log.Claimed += v;
    }

    // YYMMDD (the format) or YYYYMMDD (some loggers), and HHMM.
    const std::string_view date = EdiTrim(f[EdiField::Date]), time = EdiTrim(f[EdiField::Time]);
    bool valid = AllDigits(date) && (date.size() == 6 || date.size() == 8) && AllDigits(time)
        && time.size() == 4 && !FScratch.empty();
    if (valid) {
        const std::size_t y = date.size() - 6;
        const int year = y ? Digits(date.substr(0, 4)) : 2000 + Digits(date.substr(0, 2));
        const int month = Digits(date.substr(2 + y, 2)), day = Digits(date.substr(4 + y, 2));
        const int hour = Digits(time.substr(0, 2)), minute = Digits(time.substr(2, 2));
        valid = ValidDate(year, month, day) && hour < 24 && minute < 60;
        if (valid) {
            const std::int64_t t = MinutesOf(year, month, day, hour, minute);
            rec.Minute = static_cast<std::int32_t>(t);
            if ((FOpt.Start && t < *FOpt.Start) || (FOpt.End && t >= *FOpt.End))
                rec.Class = TQsoClass::Outside;
        }
    }
    if (!valid)
        rec.Class = TQsoClass::Malformed;
    FContest.Records.push_back(rec);
}

void TContestReader::Settle()
{
    std::map<std::uint64_t, std::uint32_t> last; // (call, band) -> the log that counts
    for (std::uint32_t i = 0; i < FContest.Logs.size(); ++i) {
        TLog &log = FContest.Logs[i];
        if (log.Status == TLogStatus::Rejected)
            continue;
        const std::string_view call = FContest.Pool.Text(log.Call);
        if (call.empty())
            log.Reason = "no PCall";
        else if (log.Wwl.size() != 6 || !IsMaidenheadLocator(log.Wwl))
            log.Reason
                = log.Wwl.empty() ? "no PWWLo" : "PWWLo '" + log.Wwl + "' is not AA00AA..RR99XX";
        else if (log.Band == 0)
            log.Reason = log.PBand.empty() ? "no PBand" : "PBand '" + log.PBand + "' names no band";
        if (!log.Reason.empty()) {
            log.Status = TLogStatus::Rejected;
            continue;
        }
        log.Own = *DecodeLocator(log.Wwl);
        if (log.Category.find("CHECK") != std::string::npos)
            log.Status = TLogStatus::Checklog;
        const std::uint64_t key = std::uint64_t(log.CallKey) << 32 | std::uint32_t(log.Band);
        // The files are in path order: a later one supersedes the one before.
        if (const auto it = last.find(key); it != last.end()) {
            TLog &old = FContest.Logs[it->second];
            old.Status = TLogStatus::Superseded;
            old.Reason = "superseded by " + log.Path;
        }
        last[key] = i;
    }
    for (const auto &[key, index] : last)
        FContest.LogIndex.emplace(key, index);
    for (const TLog &log : FContest.Logs) {
        if (log.Status == TLogStatus::Rejected)
            FErrors += "vestrel-check: " + SafeField(log.Path)
                + ": rejected: " + SafeField(log.Reason) + "\n";
        else if (log.Status == TLogStatus::Superseded)
            FErrors
                += "vestrel-check: " + SafeField(log.Path) + ": " + SafeField(log.Reason) + "\n";
    }
}
