// SPDX-License-Identifier: MIT
#include "edi/EdiReader.h"

#include <cstdint>

namespace {

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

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

TEdiReader::TKind TEdiReader::Next(
    std::string_view line, std::string_view &key, std::string_view &value)
{
    if (FFirst) {
        FFirst = false;
        if (line.substr(0, 3) == "\xEF\xBB\xBF") // UTF-8 byte-order mark
            line.remove_prefix(3);
    }
    const std::string_view t = EdiTrim(line);
    if (t.empty())
        return TKind::Blank;
    if (t[0] == '[') {
        if (StartsNoCase(t, "[QSORecords")) {
            FSection = TSection::Records;
            FRecordsSeen = true;
        } else if (StartsNoCase(t, "[REG1TEST") || StartsNoCase(t, "[REGITEST")) {
            FSection = TSection::Header;
        } else if (FRecordsSeen) {
            FSection = TSection::Other;
        }
        return TKind::Section;
    }
    if (FSection == TSection::Records)
        return TKind::Record;
    if (FSection == TSection::Header) {
        const std::size_t eq = t.find('=');
        if (eq == t.npos)
            return TKind::Other;
        key = EdiTrim(t.substr(0, eq));
        value = EdiTrim(t.substr(eq + 1));
        return TKind::Header;
    }
    return TKind::Other;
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
