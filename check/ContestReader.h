// SPDX-License-Identifier: MIT
#pragma once

#include "check/CheckOptions.h"
#include "check/Contest.h"
#include "core/File.h"
#include "edi/EdiReader.h"

#include <set>
#include <utility>

#include <string>
#include <vector>

// Reads the EDI files of a contest into a TContest: the paths expanded (a folder's files, not
// recursive) and sorted by bytes, every file opened as an input (core/File.h: never through a
// link found in a folder or another user's link, never blocking) and read once with the shared
// EDI reader (one file under two names too), then the logs that lack PCall, a locator or a band
// rejected and the older copies of a log superseded. A file of two logs (a second header after
// the records, or two PCall lines) is rejected.
class TContestReader : private TEdiSink
{
public:
    TContestReader(const TCheckOptions &options, TContest &contest);
    // Reads everything; the messages for standard error (whole lines) are added to Errors().
    void Read();
    // Reads the one log open at fd instead of the paths (name stands for its path in the
    // messages), giving each header, record and problem to tee as well: what a single log's
    // report tells beside the contest's totals, from one reading.
    void ReadOne(int fd, const std::string &name, TEdiSink &tee);
    const std::string &Errors() const { return FErrors; }

private:
    // A file to read: named on the command line, or found in a folder named there (the index
    // of the folder in FFolders, and the file's name in it).
    struct TFound
    {
        std::string Path;
        int Folder = -1;
        std::string Name;
        bool Checklog = false;
        bool operator<(const TFound &other) const { return Path < other.Path; }
    };
    // The files of the paths, sorted by path; a folder that cannot be read is named in FErrors.
    std::vector<TFound> ExpandPaths();
    void ReadFile(const TFound &file);
    void ReadOpen(int fd); // into the log just added
    void Header(const TEdiHeader &header) override;
    void Record(const TEdiRecord &record) override;
    void Problem(TEdiProblem problem, std::size_t line, std::string_view text) override;
    void Settle();
    TLog &Current() { return FContest.Logs[FLog]; }

    const TCheckOptions &FOpt;
    TContest &FContest;
    std::string FErrors;
    std::string FScratch;
    std::uint32_t FLog = 0; // the log being read
    TEdiSink *FTee = nullptr; // given what the reader sends too
    std::set<TFileIdentity> FFilesRead;
    std::set<std::string> FUsedFound; // the --use files found among the logs
    std::vector<TInput> FFolders; // the folders named, open while their files are read
};
