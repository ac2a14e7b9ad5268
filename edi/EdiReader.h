// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string_view>

// The reading of EDI (REG1TEST) contest logs that vestrel-qrb --edi and vestrel-check share:
// which lines are header lines, which are QSO records, how a record splits into its fields and
// which band a PBand text names. Bytes are taken as they come (any code page); nothing here
// allocates.
class TEdiReader
{
public:
    enum class TKind {
        Blank, // empty or blanks only
        Section, // a "[...]" line
        Header, // a KEY=VALUE line before the QSO records: key and value are set, trimmed
        Record, // a line of the QSO records section, as read (not trimmed)
        Other, // any other line (text of another section, a header line without '=')
    };

    // Classifies the next line (without its line end). The header is every KEY=VALUE line
    // before "[QSORecords", whatever the section line above it says ("[REG1TEST;1]", the
    // misspelt "[REGITEST;1]", another one or none); a UTF-8 byte-order mark before the first
    // line is skipped.
    TKind Next(std::string_view line, std::string_view &key, std::string_view &value);
    // True once the first "[QSORecords" line was read: later header lines are a second header.
    bool RecordsSeen() const { return FRecordsSeen; }
    // True while the lines read belong to the header (before the first "[QSORecords").
    bool InHeader() const { return FSection == TSection::Header; }
    // True while the lines read are QSO records.
    bool InRecords() const { return FSection == TSection::Records; }

private:
    enum class TSection { Header, Records, Other };
    TSection FSection = TSection::Header;
    bool FFirst = true;
    bool FRecordsSeen = false;
};

// The fields of a QSO record (0-based), in REG1TEST order.
namespace EdiField {
constexpr std::size_t Date = 0, Time = 1, Call = 2, Mode = 3, SentRst = 4, SentNumber = 5,
                      ReceivedRst = 6, ReceivedNumber = 7, Exchange = 8, Locator = 9, Points = 10,
                      Dupe = 14;
}

// Splits a record at its ';' into at most max views stored in fields; returns the number of
// fields the line has, which may be more than max.
std::size_t SplitEdiRecord(std::string_view line, std::string_view *fields, std::size_t max);

// s without its leading and trailing blanks (space, TAB).
std::string_view EdiTrim(std::string_view s);

// The band a PBand text names, as its key in MHz: 50, 70, 144, 432, 1296, 2320, 3400, 5760,
// 10368, 24048, 47088, 76032, 122250, 134928, 241920; 0 for a text that names no band. Read
// as loggers write it, any case, blanks ignored: a frequency in MHz or GHz within the band
// ("144", "145 MHz", "432", "435", "1.3 GHz", "1,3 GHz", "1296 MHz", "10 GHz", "24GHz") or a
// wavelength ("2m", "70cm", "23cm", "3cm").
int EdiBandKey(std::string_view pband);
