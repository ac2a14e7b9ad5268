// SPDX-License-Identifier: MIT
#include "check/ContestRules.h"

#include "check/Stamp.h"
#include "check/UsageError.h"
#include "core/Cp1251.h"
#include "core/Errors.h"
#include "core/SafeText.h"
#include "edi/EdiReader.h"

#include "core/File.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <map>

namespace {

constexpr std::size_t MaxRulesFile = std::size_t(16) << 20;

using TSection = std::map<std::string, std::pair<std::string, int>>; // key -> value, line

std::string Lower(std::string_view text)
{
    std::string out(text);
    for (char &c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    return out;
}

// A text of the file as UTF-8: kept when it is UTF-8, else read as Windows-1251.
std::string Utf8Text(std::string_view text)
{
    return IsUtf8(text) ? std::string(text) : Cp1251ToUtf8(text);
}

class TRulesFile
{
public:
    explicit TRulesFile(const std::string &path)
        : FPath(path)
    { }

    [[noreturn]] void Fail(const std::string &what) const
    {
        throw EUsageError("--rules " + FPath + ": " + what);
    }

    void Read()
    {
        // Never through another user's link, never blocking on a FIFO or a device.
        TInput in = OpenInput(FPath, false);
        if (in.Kind != TInput::TKind::File)
            Fail("cannot read the file: " + in.Why);
        std::string text;
        const int err = ReadAll(in.Fd, text, MaxRulesFile);
        CloseInput(in);
        if (err == EFBIG)
            Fail("cannot read the file: larger than " + std::to_string(MaxRulesFile >> 20)
                + " MiB, not a rules file");
        if (err)
            Fail(std::string("cannot read the file: ") + SystemErrorText(err));
        if (text.rfind("\xEF\xBB\xBF", 0) == 0)
            text.erase(0, 3);
        TSection *section = nullptr;
        int lineNo = 0;
        std::size_t at = 0;
        while (at < text.size()) {
            std::size_t end = text.find_first_of("\r\n", at);
            if (end == text.npos)
                end = text.size();
            const std::string_view line = EdiTrim(std::string_view(text).substr(at, end - at));
            at = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
            ++lineNo;
            if (line.empty() || line[0] == '#' || line[0] == ';')
                continue;
            if (line.front() == '[' && line.back() == ']') {
                section = &FSections[Lower(EdiTrim(line.substr(1, line.size() - 2)))];
                continue;
            }
            const std::size_t eq = line.find_first_of("=:");
            if (eq == line.npos || !section)
                Fail("line " + std::to_string(lineNo) + " is no 'key=value' in a [section]");
            (*section)[Lower(EdiTrim(line.substr(0, eq)))]
                = { Utf8Text(EdiTrim(line.substr(eq + 1))), lineNo };
        }
    }

    const TSection *Section(const std::string &name) const
    {
        const auto it = FSections.find(name);
        return it == FSections.end() ? nullptr : &it->second;
    }

    std::string Value(const std::string &section, const std::string &key) const
    {
        const TSection *s = Section(section);
        if (!s)
            return {};
        const auto it = s->find(key);
        return it == s->end() ? std::string() : it->second.first;
    }

    // The sections PREFIX1, PREFIX2, ... in order: as many as [contest] counts, else as many
    // as follow one another.
    std::vector<std::string> Numbered(const std::string &prefix, const std::string &countKey) const
    {
        std::vector<std::string> out;
        const std::string count = Value("contest", countKey);
        int n = 0;
        if (!count.empty()) {
            const auto r = std::from_chars(count.data(), count.data() + count.size(), n);
            if (r.ec != std::errc() || r.ptr != count.data() + count.size() || n < 0 || n > 255)
                Fail("[contest] " + countKey + " '" + count + "' is not a number 0 to 255");
        }
        for (int i = 1; count.empty() ? Section(prefix + std::to_string(i)) != nullptr : i <= n;
             ++i) {
            if (!Section(prefix + std::to_string(i)))
                Fail("[" + prefix + std::to_string(i) + "] is missing");
            out.push_back(prefix + std::to_string(i));
        }
        return out;
    }

    std::regex Pattern(const std::string &section, const std::string &key) const
    {
        const std::string text = Value(section, key);
        try {
            return std::regex(FoldCyrillic(text), std::regex::ECMAScript | std::regex::icase);
        } catch (const std::regex_error &) {
            Fail("[" + section + "] " + key + " '" + text + "' is not a regular expression");
        }
    }

    // YYYYMMDD and HHMM as minutes since 1970; none when either is not given.
    std::optional<std::int64_t> Time(
        const std::string &section, const std::string &dateKey, const std::string &hourKey) const
    {
        const std::string date = Value(section, dateKey), hour = Value(section, hourKey);
        if (date.empty() && hour.empty())
            return std::nullopt;
        const std::optional<std::int64_t> t = ParseStamp(date + hour);
        if (!t)
            Fail("[" + section + "] " + dateKey + " '" + date + "' and " + hourKey + " '" + hour
                + "' are no date YYYYMMDD and time HHMM");
        return t;
    }

    // "band1,band2": the band keys of those sections.
    std::vector<int> BandList(
        const std::string &section, const std::map<std::string, int> &bandKeys) const
    {
        std::vector<int> out;
        const std::string text = Value(section, "bands");
        std::string_view list = text;
        while (!list.empty()) {
            const std::size_t comma = list.find(',');
            const std::string name = Lower(EdiTrim(list.substr(0, comma)));
            list = comma == list.npos ? std::string_view() : list.substr(comma + 1);
            const auto it = bandKeys.find(name);
            if (it == bandKeys.end())
                Fail("[" + section + "] bands names '" + name + "', which is no [bandN] section");
            out.push_back(it->second);
        }
        return out;
    }

private:
    std::string FPath;
    std::map<std::string, TSection> FSections;
};

bool MatchesFromStart(const std::regex &pattern, std::string_view text)
{
    return std::regex_search(
        text.begin(), text.end(), pattern, std::regex_constants::match_continuous);
}

} // namespace

std::string FoldCyrillic(std::string_view utf8)
{
    if (SafeField(utf8) != utf8)
        return std::string(utf8);
    std::string bytes = Utf8ToCp1251(utf8);
    if (Cp1251ToUtf8(bytes) != utf8)
        return std::string(utf8); // not all of it has a Windows-1251 form: left as it is
    for (char &c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            c = UpperCase1251(std::string_view(&c, 1))[0];
    return Cp1251ToUtf8(bytes);
}

int TContestRules::BandOf(std::string_view pband) const
{
    for (const TBand &band : Bands)
        if (MatchesFromStart(band.Pattern, EdiTrim(pband)))
            return band.Key;
    return 0;
}

const TContestRules::TCategory *TContestRules::CategoryOf(
    std::string_view psect, int band, std::vector<const TCategory *> *others) const
{
    const std::string folded = FoldCyrillic(EdiTrim(psect));
    const TCategory *best = nullptr;
    bool bestWhole = false;
    std::size_t bestLength = 0;
    std::vector<const TCategory *> matching;
    for (const TCategory &category : Categories) {
        if (!category.Bands.empty()
            && std::find(category.Bands.begin(), category.Bands.end(), band)
                == category.Bands.end())
            continue;
        std::smatch m;
        if (!std::regex_search(folded, m, category.Pattern, std::regex_constants::match_continuous))
            continue;
        matching.push_back(&category);
        const bool whole = std::regex_match(folded, category.Pattern);
        const auto length = static_cast<std::size_t>(m.length(0));
        if (!best || (whole && !bestWhole) || (whole == bestWhole && length > bestLength)) {
            best = &category;
            bestWhole = whole;
            bestLength = length;
        }
    }
    if (others)
        for (const TCategory *c : matching)
            if (c != best)
                others->push_back(c);
    return best;
}

bool TContestRules::Ranked(std::string_view pcall) const
{
    return !CallPattern || MatchesFromStart(*CallPattern, EdiTrim(pcall));
}

TContestRules LoadContestRules(const std::string &path)
{
    TRulesFile file(path);
    file.Read();
    TContestRules rules;
    rules.Path = path;
    rules.Name = file.Value("contest", "name");
    const std::string begin = file.Value("contest", "begindate"),
                      end = file.Value("contest", "enddate");
    if (!begin.empty())
        rules.Dates = end.empty() || end == begin ? begin : begin + ";" + end;

    std::map<std::string, int> bandKeys; // section -> band key
    for (const std::string &section : file.Numbered("band", "bands")) {
        TContestRules::TBand band;
        band.Section = section;
        const std::string name = file.Value(section, "band");
        band.Key = EdiBandKey(name);
        if (band.Key == 0)
            file.Fail("[" + section + "] band '" + name + "' names no band (144, 432, 1296 ...)");
        if (file.Value(section, "regexp").empty())
            file.Fail("[" + section + "] has no regexp");
        band.Pattern = file.Pattern(section, "regexp");
        const std::string multiplier = file.Value(section, "multiplier");
        if (!multiplier.empty()) {
            int m = 0;
            const auto r
                = std::from_chars(multiplier.data(), multiplier.data() + multiplier.size(), m);
            if (r.ec != std::errc() || r.ptr != multiplier.data() + multiplier.size() || m < 0
                || m > 9999)
                file.Fail("[" + section + "] multiplier '" + multiplier
                    + "' is not a whole number 0 to 9999");
            band.Multiplier = m;
        }
        bandKeys[section] = band.Key;
        rules.Bands.push_back(std::move(band));
    }

    // The end hour is the last minute of the contest (1159): the period ends a minute later.
    auto period = [&](const std::string &section) {
        TPeriod p;
        if (const auto t = file.Time(section, "begindate", "beginhour"))
            p.Start = *t;
        if (const auto t = file.Time(section, "enddate", "endhour"))
            p.End = *t + 1;
        if (p.End <= p.Start)
            file.Fail("[" + section + "] ends before it begins");
        return p;
    };
    for (const std::string &section : file.Numbered("period", "periods")) {
        TPeriod p = period(section);
        p.Bands = file.BandList(section, bandKeys);
        rules.Periods.push_back(std::move(p));
    }
    if (rules.Periods.empty()) {
        const TPeriod p = period("contest");
        if (p.Start != INT64_MIN || p.End != INT64_MAX)
            rules.Periods.push_back(p);
    }

    for (const std::string &section : file.Numbered("category", "categories")) {
        TContestRules::TCategory category;
        category.Name = file.Value(section, "name");
        if (category.Name.empty())
            file.Fail("[" + section + "] has no name");
        category.Pattern = file.Pattern(section, "regexp");
        category.Bands = file.BandList(section, bandKeys);
        rules.Categories.push_back(std::move(category));
    }
    if (!file.Value("extra", "callregexp").empty()) {
        rules.CallPattern = file.Pattern("extra", "callregexp");
        rules.CallPatternText = file.Value("extra", "callregexp");
    }
    return rules;
}
