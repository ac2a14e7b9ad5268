// SPDX-License-Identifier: MIT
#pragma once

#include "core/QsoRules.h"
#include "edi/EdiReader.h"
#include "qrb/CallSet.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// What the scoring of EDI logs needs from the command line.
struct TEdiOptions
{
    TRule Rule = TRule::Vestrel;
    std::optional<std::int32_t> PointsPerKm; // --ppk: overrides the band's figure
    std::optional<int> Band; // --band (144, 432 or 1296): overrides the log's PBand
    std::optional<std::string> Own; // --own, upper-cased Windows-1251: overrides PWWLo
    bool Azimuth = false; // append the beam heading to each record's line
    bool SummaryOnly = false; // write the summary lines only
    std::string DecimalSeparator = ".";
    // The points per kilometre of a band (144, 432 or 1296) from the settings file; on failure
    // no value, with the reason (UTF-8) in why.
    std::function<std::optional<std::int32_t>(int band, std::string &why)> BandFigure;
};

// Scores one EDI (REG1TEST) log, fed line by line, as it streams by: the header's own locator
// (PWWLo), call (PCall) and band (PBand), then one result line per QSO record and a summary
// line at the end. Memory grows only with the number of distinct calls. Qt-free; the caller
// reads the file, writes the result lines appended to out to standard output and Err() to
// standard error, and empties both.
class TEdiLog : private TEdiSink
{
public:
    // displayName is the file's name as given (UTF-8), "-" for standard input; the result lines
    // are appended to out.
    TEdiLog(const TEdiOptions &options, std::string_view displayName, std::string &out);

    // The next line, without its line end.
    void Line(std::string_view line);
    // The next line was too long to read.
    void OverlongLine();
    // Reading the file failed after the lines fed so far (why: UTF-8).
    void ReadFailed(std::string_view why);
    // The end of the file: writes the summary line.
    void Finish();

    // The messages (whole lines, safe to print: every text in them is escaped by SafeField).
    std::string &Err() { return FErr; }
    // Exit status for this log (see ExitStatus.h).
    int Status() const;

    // The reader the lines go through (ScoreEdiFile's loop).
    TEdiReader &Reader() { return FReader; }

private:
    enum class TState { Pending, Ready, Skipped };

    void Header(const TEdiHeader &header) override;
    void Record(const TEdiRecord &record) override;
    void Problem(TEdiProblem problem, std::size_t line, std::string_view text) override;
    bool Prepare();
    void Skip(const std::string &why);
    void Message(std::string_view text, std::size_t line);

    const TEdiOptions &FOpt;
    std::string FName; // made safe for messages
    std::string FCellName; // made safe for a cell of the output
    TEdiReader FReader { *this };
    TState FState = TState::Pending;
    std::string FCall, FWwl, FBand; // header values as written (bytes)
    std::string FOwn; // the checked own locator the records are scored from
    std::optional<TQsoRules> FRules;
    int FBandNumber = 0; // 144, 432, 1296 or 0 when not known
    TCallSet FCounted; // calls of records that earned points

    std::size_t FRecords = 0, FScored = 0, FDiffLines = 0;
    std::int64_t FClaimedTotal = 0, FComputedTotal = 0;
    bool FUnscored = false, FDiffers = false;
    double FLongestKm = -1;
    std::string FLongestCall, FLongestLoc;

    std::string *FOut;
    std::string FErr;
};

// The band a PBand text names: 144, 432 or 1296; 0 for any other text.
int BandFromEdi(std::string_view pband);

// The points per kilometre of band from its figure (Windows-1251, as the settings file named
// file holds it), converted as the window converts it; none, with the reason in why (UTF-8,
// not yet escaped), when the figure is no integer.
std::optional<std::int32_t> BandFigureOf(
    std::string_view figure, int band, const std::string &file, std::string &why);

// Reads a log from fd to its end, line by line (LF, CR LF or a lone CR ends a line), into log,
// and finishes it: the file loop of vestrel-qrb --edi. beforeRead runs before every read that may
// wait for input; afterLine after every line and at the end, to pass on what log holds.
void ScoreEdiFile(
    TEdiLog &log, int fd, std::function<void()> beforeRead, const std::function<void()> &afterLine);
