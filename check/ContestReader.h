// SPDX-License-Identifier: MIT
#pragma once

#include "check/CheckOptions.h"
#include "check/Contest.h"

#include <string>
#include <vector>

// Reads the EDI files of a contest into a TContest: the paths expanded (a folder's regular files,
// not recursive) and sorted by bytes, every file read once with the shared EDI reader, then the
// logs that lack PCall, a locator or a band rejected and the older copies of a log superseded.
class TContestReader
{
public:
    TContestReader(const TCheckOptions &options, TContest &contest);
    // Reads everything; the messages for standard error (whole lines) are added to Errors().
    void Read();
    // The files found, in the order read; a folder that cannot be read is named in unreadable
    // (a message, safe to print).
    static std::vector<std::string> ExpandPaths(
        const std::vector<std::string> &paths, std::vector<std::string> &unreadable);
    const std::string &Errors() const { return FErrors; }

private:
    void ReadFile(const std::string &path);
    void Record(TLog &log, std::uint32_t lineNo, std::string_view line);
    void Settle();

    const TCheckOptions &FOpt;
    TContest &FContest;
    std::string FErrors;
    std::string FScratch;
};
