// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The fields of a QSO record (0-based), in REG1TEST order.
namespace EdiField {
constexpr std::size_t Date = 0, Time = 1, Call = 2, Mode = 3, SentRst = 4, SentNumber = 5,
                      ReceivedRst = 6, ReceivedNumber = 7, Exchange = 8, Locator = 9, Points = 10,
                      Dupe = 14, Count = 15;
}

// The header values of a log, trimmed of blanks, as written (bytes of any code page).
struct TEdiHeader
{
    std::string Call; // PCall
    std::string Wwl; // PWWLo
    std::string Band; // PBand
    std::string Sect; // PSect
    std::string Contest, Dates; // TName, TDate (20260704;20260705)
    std::string Club, Operators; // PClub; MOpe1 and MOpe2 (else RCall)
};

// One line of the QSO records section, split into its fields.
struct TEdiRecord
{
    std::size_t Line = 0; // the line's number in the file, from 1
    std::array<std::string_view, EdiField::Count> Fields {}; // trimmed; past Count empty
    std::size_t Count = 0; // the fields the line has (may be more than Fields holds)
    // Why the record cannot be read ("a QSO record needs at least 10 fields, this one has 5",
    // "longer than 65536 bytes"); empty when it can. Such a record has no claim.
    std::string_view Fault;
    std::optional<std::int64_t> Claim; // the points claimed (field 11), see EdiClaim
    bool Dupe = false; // field 15 is "D"
};

// What can be wrong with a log file as a whole.
enum class TEdiProblem {
    OverlongHeader, // a header line too long to read: it is skipped, the rest is read
    SecondHeader, // a header after the QSO records: two logs in one file; nothing more is read
    // PCall, PWWLo, PBand or PSect twice with different values: which log the file is cannot be
    // told; nothing more is read
    ConflictingHeader,
    RepeatedHeader, // a second header line before the QSO records: read as one header
    NotEdi, // the file ended without a QSO records section
    ReadError, // a read failed; nothing more is read
};

// What TEdiReader hands on, in file order: problems, the header (once, before the first
// record), the records.
class TEdiSink
{
public:
    virtual ~TEdiSink() = default;
    // The header as read before the first record, or at the end of a log without records. Not
    // called for a file that is no EDI log, nor after a fatal problem.
    virtual void Header(const TEdiHeader &header) = 0;
    virtual void Record(const TEdiRecord &record) = 0;
    // text is the message (UTF-8, not yet made safe); line is 0 for the file as a whole.
    virtual void Problem(TEdiProblem problem, std::size_t line, std::string_view text) = 0;
};

// The reading of EDI (REG1TEST) contest logs that vestrel-qrb --edi and vestrel-check share, fed
// line by line. The header is every KEY=VALUE line before "[QSORecords", whatever the section
// line above it says ("[REG1TEST;1]", the misspelt "[REGITEST;1]", another one or none); a
// UTF-8 byte-order mark before the first line is skipped (ReadEdiFile reads a file with a
// UTF-16 byte-order mark, little or big endian, as its UTF-8); keys are matched in any case. A
// record needs its first MinFields fields (up to the locator). A "[REG1TEST" line after the
// records starts a second log: the file is two logs, and nothing after it is read.
class TEdiReader
{
public:
    static constexpr std::size_t MinFields = EdiField::Locator + 1;

    explicit TEdiReader(TEdiSink &sink);
    // The next line, without its line end.
    void Line(std::string_view line);
    // The next line was longer than the line reader's limit.
    void OverlongLine();
    // Reading the file failed after the lines fed so far (why: UTF-8).
    void ReadFailed(std::string_view why);
    // The end of the file.
    void Finish();
    // True once nothing more is read (after a fatal problem or the end).
    bool Stopped() const { return FStopped; }

private:
    enum class TSection { Header, Records, Other };
    void SendHeader();
    void Stop(TEdiProblem problem, std::size_t line, std::string_view text);

    TEdiSink &FSink;
    TSection FSection = TSection::Header;
    TEdiHeader FHeader;
    TEdiRecord FRecord;
    std::string FFault;
    std::size_t FLineNo = 0;
    std::string FRCall; // RCall, the operator when no MOpe line names one
    std::size_t FHeaderLine = 0; // the line of the first "[REG1TEST" line
    std::array<std::size_t, 4> FKeyLine {}; // where PCall, PWWLo, PBand, PSect were given
    bool FRecordsSeen = false, FHeaderSent = false, FStopped = false;
};

// Reads a log from fd to its end (LF, CR LF or a lone CR ends a line, lines longer than the
// line reader's limit are named) into reader, and finishes it. beforeRead runs before every
// read that may wait for input; afterLine after every line and at the end.
void ReadEdiFile(TEdiReader &reader, int fd, std::function<void()> beforeRead = {},
    const std::function<void()> &afterLine = {});

// Splits a record at its ';' into at most max views stored in fields; returns the number of
// fields the line has, which may be more than max.
std::size_t SplitEdiRecord(std::string_view line, std::string_view *fields, std::size_t max);

// s without its leading and trailing blanks (space, TAB).
std::string_view EdiTrim(std::string_view s);

// A claimed points text as a number: a whole decimal number from -1000000000 to 1000000000,
// with '+' or '-' in front or none ("+741" is 741), blanks around ignored; none for any other
// text (empty, "12.5", "12 pts").
std::optional<std::int64_t> EdiClaim(std::string_view text);

// A header text as UTF-8, upper-cased (Latin letters; Cyrillic ones too in Windows-1251) and
// trimmed: kept when it is well-formed UTF-8, else read as Windows-1251, the code page of
// many loggers.
std::string EdiUpperText(std::string_view value);

// The band a PBand text names, as its key in MHz: 50, 70, 144, 432, 1296, 2320, 3400, 5760,
// 10368, 24048, 47088, 76032, 122250, 134928, 241920; 0 for a text that names no band. Read
// as loggers write it, any case, blanks ignored: a frequency in MHz or GHz within the band
// ("144", "145 MHz", "432", "435", "1.3 GHz", "1,3 GHz", "1296 MHz", "10 GHz", "24GHz") or a
// wavelength ("2m", "70cm", "23cm", "3cm").
int EdiBandKey(std::string_view pband);
