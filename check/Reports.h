// SPDX-License-Identifier: MIT
#pragma once

#include "check/CheckOptions.h"
#include "check/Contest.h"
#include "check/Matcher.h"

#include <functional>
#include <string>
#include <vector>

// The texts vestrel-check writes, all UTF-8 with fields made safe as vestrel-qrb makes them
// (SafeField), '.' as the decimal separator, and the same bytes for the same logs whatever the
// order of the arguments, the folder, the locale or the files' times.
class TReports
{
public:
    TReports(const TCheckOptions &options, const TContest &contest, const TMatcher &matcher);

    // results.tsv: a line naming the columns, then one line per file.
    std::string Results() const;
    // The warnings for standard error, a line each ("vestrel-check: FILE: warning: ..."), in
    // the order of the files.
    std::string Warnings() const;
    // qso.tsv: one line per QSO record of every file read, appended to out; flush is called
    // whenever out holds a large block.
    template <typename Flush> void Qsos(std::string &out, Flush flush) const
    {
        QsoHeading(out);
        for (std::uint32_t i = 0; i < FC.Records.size(); ++i) {
            QsoLine(out, i);
            if (out.size() >= 1 << 20)
                flush();
        }
    }
    // The same in parts: the heading line, and the lines of records first to end - 1 (so that
    // two threads can make the lines of one file).
    static void QsoHeading(std::string &out);
    void QsoLines(std::string &out, std::uint32_t first, std::uint32_t end) const;
    // The report of one active log (ubn/CALL_BAND.txt) and its file name.
    std::string Report(std::uint32_t log) const;
    // The same appended to out; flush is called whenever out holds a large block, so that the
    // report of a log of millions of records is never held whole.
    void Report(std::uint32_t log, std::string &out, const std::function<void()> &flush) const;
    std::string ReportName(std::uint32_t log) const;
    // missing.tsv: calls worked by several logs of a band that sent no log for it.
    std::string Missing() const;
    // results.html: the rankings on one self-contained page.
    std::string Html() const;

private:
    void QsoLine(std::string &out, std::uint32_t i) const;
    std::string RecordPlace(std::uint32_t record) const; // FILE:LINE, safe
    void AppendRecordPlace(std::string &out, std::uint32_t record) const;
    // A table row of the page: rank (0: none), call (linked to its report but in the overall
    // table of a band), locator, category (in the overall table and for a log not ranked),
    // operators, club, counts, points, errors and ODX.
    std::string HtmlRow(std::uint32_t log, std::uint32_t rank, bool overall) const;
    std::vector<std::uint32_t> Order() const; // the logs in the results' order
    // What the rules' call filter means in this run; empty without one.
    std::string CallFilterText() const;

    const TCheckOptions &FOpt;
    const TContest &FC;
    const TMatcher &FM;
    std::vector<std::string> FPathCells; // SafePathCell of each log's path
};

// The band's name for people: "144 MHz", "1296 MHz", "10368 MHz".
std::string BandName(int band);
