// SPDX-License-Identifier: MIT
#include "edi/EdiReader.h"

#include "core/Cp1251.h"
#include "core/Errors.h"
#include "core/SafeText.h"
#include "edi/LineReader.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace {

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (UpperAscii(a[i]) != UpperAscii(b[i]))
            return false;
    return true;
}

bool StartsNoCase(std::string_view s, std::string_view prefix)
{
    if (s.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (UpperAscii(s[i]) != UpperAscii(prefix[i]))
            return false;
    return true;
}

struct TBandRange
{
    std::int64_t LowKhz, HighKhz;
    int Key;
};

// The amateur bands from 50 MHz up, wide enough for what loggers write ("1.3 GHz" names the
// 1296 MHz band, "10 GHz" the 10368 MHz one).
constexpr TBandRange Bands[] = {
    { 50000, 54000, 50 },
    { 70000, 71000, 70 },
    { 144000, 148000, 144 },
    { 430000, 440000, 432 },
    { 1200000, 1300000, 1296 },
    { 2300000, 2450000, 2320 },
    { 3300000, 3500000, 3400 },
    { 5650000, 5850000, 5760 },
    { 10000000, 10500000, 10368 },
    { 24000000, 24250000, 24048 },
    { 47000000, 47200000, 47088 },
    { 75500000, 81000000, 76032 },
    { 122000000, 123000000, 122250 },
    { 134000000, 141000000, 134928 },
    { 241000000, 250000000, 241920 },
};

struct TWavelength
{
    std::string_view Text;
    int Key;
};

constexpr TWavelength Wavelengths[] = {
    { "6M", 50 },
    { "4M", 70 },
    { "2M", 144 },
    { "70CM", 432 },
    { "23CM", 1296 },
    { "13CM", 2320 },
    { "9CM", 3400 },
    { "6CM", 5760 },
    { "3CM", 10368 },
    { "1.2CM", 24048 },
    { "1,2CM", 24048 },
};

} // namespace

std::string_view EdiTrim(std::string_view s)
{
    const std::size_t first = s.find_first_not_of(" \t");
    if (first == s.npos)
        return {};
    const std::size_t last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

TEdiReader::TEdiReader(TEdiSink &sink)
    : FSink(sink)
{ }

void TEdiReader::SendHeader()
{
    if (!FHeaderSent) {
        FHeaderSent = true;
        if (FHeader.Operators.empty())
            FHeader.Operators = FRCall;
        FSink.Header(FHeader);
    }
}

void TEdiReader::Stop(TEdiProblem problem, std::size_t line, std::string_view text)
{
    FStopped = true;
    FSink.Problem(problem, line, text);
}

void TEdiReader::Line(std::string_view line)
{
    if (FStopped)
        return;
    if (++FLineNo == 1 && line.substr(0, 3) == "\xEF\xBB\xBF") // UTF-8 byte-order mark
        line.remove_prefix(3);
    const std::string_view t = EdiTrim(line);
    if (t.empty())
        return;
    if (t[0] == '[') {
        if (StartsNoCase(t, "[QSORecords")) {
            FSection = TSection::Records;
            FRecordsSeen = true;
        } else if (StartsNoCase(t, "[REG1TEST") || StartsNoCase(t, "[REGITEST")) {
            // Two logs pasted into one file: their records must not be merged into one log.
            if (FRecordsSeen)
                Stop(TEdiProblem::SecondHeader, FLineNo,
                    "a second header after the QSO records: two logs in one file");
            else if (FHeaderLine)
                FSink.Problem(TEdiProblem::RepeatedHeader, FLineNo,
                    "a second header line before the QSO records (the first at line "
                        + std::to_string(FHeaderLine) + "); read as one header");
            else
                FHeaderLine = FLineNo;
            FSection = TSection::Header;
        } else if (FRecordsSeen) {
            FSection = TSection::Other;
        }
        return;
    }
    if (FSection == TSection::Header) {
        const std::size_t eq = t.find('=');
        if (eq == t.npos)
            return;
        const std::string_view key = EdiTrim(t.substr(0, eq)), value = EdiTrim(t.substr(eq + 1));
        // The values that say which log the file is and how it ranks may be given once; the
        // same value again is harmless, another one makes the file two logs in one.
        static constexpr std::string_view Defining[] = { "PCall", "PWWLo", "PBand", "PSect" };
        for (std::size_t k = 0; k < FKeyLine.size(); ++k) {
            if (!EqualNoCase(key, Defining[k]))
                continue;
            const std::string &before = k == 0 ? FHeader.Call
                : k == 1                       ? FHeader.Wwl
                : k == 2                       ? FHeader.Band
                                               : FHeader.Sect;
            if (FKeyLine[k] && !EqualNoCase(before, value)) {
                Stop(TEdiProblem::ConflictingHeader, FLineNo,
                    "two " + std::string(Defining[k]) + " lines, '" + before + "' (line "
                        + std::to_string(FKeyLine[k]) + ") and '" + std::string(value)
                        + "': which log the file is cannot be told");
                return;
            }
            if (!FKeyLine[k])
                FKeyLine[k] = FLineNo;
        }
        if (EqualNoCase(key, "PCall"))
            FHeader.Call = value;
        else if (EqualNoCase(key, "PWWLo"))
            FHeader.Wwl = value;
        else if (EqualNoCase(key, "PBand"))
            FHeader.Band = value;
        else if (EqualNoCase(key, "PSect"))
            FHeader.Sect = value;
        else if (EqualNoCase(key, "TName"))
            FHeader.Contest = value;
        else if (EqualNoCase(key, "TDate"))
            FHeader.Dates = value;
        else if (EqualNoCase(key, "PClub"))
            FHeader.Club = value;
        else if (EqualNoCase(key, "MOpe1") || EqualNoCase(key, "MOpe2")) {
            // Each operator once, whatever the lists repeat ("A;B", "A B", "A, B").
            std::string_view rest = value;
            while (!rest.empty()) {
                const std::size_t end = std::min(rest.find_first_of(" ,;\t"), rest.size());
                const std::string_view op = rest.substr(0, end);
                rest.remove_prefix(std::min(end + 1, rest.size()));
                bool known = op.empty();
                for (std::size_t at = 0; !known && at < FHeader.Operators.size();) {
                    const std::size_t next
                        = std::min(FHeader.Operators.find(' ', at), FHeader.Operators.size());
                    known = EqualNoCase(
                        std::string_view(FHeader.Operators).substr(at, next - at), op);
                    at = next + 1;
                }
                if (!known)
                    FHeader.Operators += (FHeader.Operators.empty() ? "" : " ") + std::string(op);
            }
        } else if (EqualNoCase(key, "RCall"))
            FRCall = value; // the operator when MOpe1 and MOpe2 name none, before or after it
        return;
    }
    if (FSection != TSection::Records)
        return;
    SendHeader();
    FRecord = TEdiRecord();
    FRecord.Line = FLineNo;
    FRecord.Count = SplitEdiRecord(line, FRecord.Fields.data(), FRecord.Fields.size());
    for (std::string_view &f : FRecord.Fields)
        f = EdiTrim(f);
    if (FRecord.Count < MinFields) {
        FFault = "a QSO record needs at least " + std::to_string(MinFields)
            + " fields, this one has " + std::to_string(FRecord.Count);
        FRecord.Fault = FFault;
    } else {
        FRecord.Claim = EdiClaim(FRecord.Fields[EdiField::Points]);
        FRecord.Dupe = EqualNoCase(FRecord.Fields[EdiField::Dupe], "D");
    }
    FSink.Record(FRecord);
}

void TEdiReader::OverlongLine()
{
    if (FStopped)
        return;
    ++FLineNo;
    const std::string limit = std::to_string(LineReader::MaxLine) + " bytes";
    if (FSection == TSection::Header) {
        // A header value lost (an own locator, a call) must not pass unnoticed.
        FSink.Problem(TEdiProblem::OverlongHeader, FLineNo,
            "a header line longer than " + limit + "; not read");
    } else if (FSection == TSection::Records) {
        SendHeader();
        FRecord = TEdiRecord();
        FRecord.Line = FLineNo;
        FFault = "longer than " + limit;
        FRecord.Fault = FFault;
        FSink.Record(FRecord);
    }
}

void TEdiReader::ReadFailed(std::string_view why)
{
    if (!FStopped)
        Stop(TEdiProblem::ReadError, 0, "cannot read: " + std::string(why));
}

void TEdiReader::Finish()
{
    if (FStopped)
        return;
    // A file without a records section (a text file, a binary file) is no log; reading it
    // as one would pass it as a log without QSOs.
    if (!FRecordsSeen) {
        Stop(TEdiProblem::NotEdi, 0, "not an EDI log (no [QSORecords section)");
        return;
    }
    SendHeader();
    FStopped = true;
}

void ReadEdiFile(TEdiReader &reader, int fd, std::function<void()> beforeRead,
    const std::function<void()> &afterLine)
{
    LineReader in(fd, std::move(beforeRead), LineReader::TLineEnd::CrToo);
    in.DetectUtf16();
    while (!reader.Stopped()) {
        std::string_view line;
        const LineReader::Result r = in.Next(line);
        if (r == LineReader::Result::End)
            break;
        if (r == LineReader::Result::Error)
            reader.ReadFailed(SystemErrorText(in.ErrorNumber()));
        else if (r == LineReader::Result::Overlong)
            reader.OverlongLine();
        else
            reader.Line(line);
        if (afterLine)
            afterLine();
    }
    reader.Finish();
    if (afterLine)
        afterLine();
}

std::optional<std::int64_t> EdiClaim(std::string_view text)
{
    text = EdiTrim(text);
    if (!text.empty() && text[0] == '+')
        text.remove_prefix(1);
    std::int64_t v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size())
        return std::nullopt;
    if (v < -1000000000 || v > 1000000000) // keeps a total far from overflow
        return std::nullopt;
    return v;
}

std::string EdiUpperText(std::string_view value)
{
    const std::string_view t = EdiTrim(value);
    if (IsUtf8(t)) {
        std::string out(t);
        for (char &c : out)
            c = UpperAscii(c);
        return out;
    }
    return Cp1251ToUtf8(UpperCase1251(t));
}

std::size_t SplitEdiRecord(std::string_view line, std::string_view *fields, std::size_t max)
{
    std::size_t count = 0;
    for (std::size_t start = 0;;) {
        const std::size_t semi = line.find(';', start);
        if (count < max)
            fields[count] = line.substr(start, semi == line.npos ? line.npos : semi - start);
        ++count;
        if (semi == line.npos)
            return count;
        start = semi + 1;
    }
}

int EdiBandKey(std::string_view pband)
{
    char compact[32];
    std::size_t n = 0;
    for (const char c : pband) {
        if (c == ' ' || c == '\t')
            continue;
        if (n == sizeof compact)
            return 0;
        compact[n++] = UpperAscii(c);
    }
    const std::string_view t(compact, n);
    for (const TWavelength &w : Wavelengths)
        if (t == w.Text)
            return w.Key;
    // A number, '.' or ',' before its decimals, then MHZ, GHZ or nothing (MHz), in kHz.
    std::size_t i = 0;
    std::int64_t khz = 0;
    std::int64_t scale = 1000; // kHz per unit of the last digit read, for MHz
    bool digits = false, point = false;
    std::int64_t whole = 0, frac = 0, fracDiv = 1;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        if (c >= '0' && c <= '9') {
            digits = true;
            if (point) {
                if (fracDiv < 1000000) {
                    frac = frac * 10 + (c - '0');
                    fracDiv *= 10;
                }
            } else if (whole < 10000000) {
                whole = whole * 10 + (c - '0');
            } else {
                return 0;
            }
        } else if ((c == '.' || c == ',') && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!digits)
        return 0;
    const std::string_view unit = t.substr(i);
    if (unit == "GHZ")
        scale = 1000000;
    else if (!unit.empty() && unit != "MHZ")
        return 0;
    khz = whole * scale + frac * scale / fracDiv;
    for (const TBandRange &b : Bands)
        if (khz >= b.LowKhz && khz <= b.HighKhz)
            return b.Key;
    return 0;
}
