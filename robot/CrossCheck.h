// SPDX-License-Identifier: MIT
#pragma once

#include "robot/Database.h"

#include <functional>
#include <mutex>
#include <string>

// The command that the export's README gives, and that the robot runs in its work folder:
// the same options, so that both give the same bytes.
inline constexpr const char *CrossCheckArgs[] = { "--rules", "rules.ini", "--checklog", "checklogs",
    "--out", "results", "logs", "checklogs" };

// Takes one file of an export: its relative name ("logs/OK1AAA_144.edi") and its bytes.
using TFileSink = std::function<void(const std::string &name, const std::string &content)>;

// The cross-check of the logs that count, with vestrel-check's own code, run in the robot's
// work folder (the process's current folder, which holds rules.ini, logs/, checklogs/ and
// results/ as an export does); each run's result set is then kept in runs/ID beside it.
// One run at a time.
class TCrossCheck
{
public:
    // runsDir: where the result sets are kept (absolute).
    TCrossCheck(TStore &store, std::string rulesBytes, std::string runsDir)
        : FStore(store)
        , FRules(std::move(rulesBytes))
        , FRunsDir(std::move(runsDir))
    { }
    // rules.ini and the logs that count as vestrel-check reads them: logs/CALL_BAND.edi, and
    // checklogs/ for the logs marked checklog; a category the committee set is written into
    // the PSect line.
    void CheckFiles(const TFileSink &sink);
    // Everything an export holds: CheckFiles(), originals/, uploads.tsv, history.tsv, README.
    void ExportFiles(const TFileSink &sink);
    // Writes the export into a new folder dir, put in place whole; throws EVestrelError.
    void WriteExport(const std::string &dir);
    // Runs the cross-check and stores the run; returns its id. Throws EVestrelError when the
    // folder cannot be written. busy: another run is going on (nothing done).
    std::int64_t Run(const std::string &member, std::int64_t now, bool &busy);
    // The folder of a run's result set.
    std::string RunDir(std::int64_t run) const;

private:
    TStore &FStore;
    std::string FRules;
    std::string FRunsDir;
    std::mutex FRunning;
};

// The PSect line of an EDI log (header, before [QSORecords) set to value, or one added before
// [QSORecords when there is none; the other bytes kept.
std::string WithPSect(const std::string &log, const std::string &value);
// The file name of a log in the export: ReportFileName with .edi.
std::string ExportLogName(const std::string &call, int band);
