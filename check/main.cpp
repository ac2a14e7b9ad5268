// SPDX-License-Identifier: MIT
// vestrel-check: the result of a whole VHF contest from its EDI logs, every QSO record paired
// with the partner's and classed, with the ranking and a report for every participant.

#include "check/CheckOptions.h"
#include "check/Contest.h"
#include "check/ContestReader.h"
#include "check/Matcher.h"
#include "check/ReportName.h"
#include "check/Reports.h"
#include "check/ResultsFolder.h"
#include "core/CommandLine.h"
#include "core/WriteAll.h"
#include "generated/VestrelCheckHelp.h"
#include "generated/VestrelVersion.h"

#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

constexpr int ExitOk = 0, ExitSomeFiles = 1, ExitUsage = 2;
constexpr TCommandLine Cli("vestrel-check", ExitUsage);

// Writes the whole result set into the new folder; a report whose name had to be shortened
// (an overlong PCall) is named in messages.
void WriteResults(TResultsFolder &folder, const TContest &contest, const TReports &reports,
    const std::string &results, std::string &messages)
{
    folder.WriteFile("results.tsv", results);
    {
        TResultsFolder::TFile qso = folder.Create("qso.tsv");
        std::string block;
        reports.Qsos(block, [&] {
            qso.Write(block);
            block.clear();
        });
        qso.Write(block);
        qso.Close();
    }
    folder.MakeFolder("ubn");
    for (std::uint32_t l = 0; l < contest.Logs.size(); ++l) {
        const TLog &log = contest.Logs[l];
        if (!contest.Active(log))
            continue;
        bool shortened = false;
        const std::string name = ReportFileName(contest.Pool.Text(log.Call), log.Band, &shortened);
        if (shortened)
            messages += Cli.Message(log.Path + ": PCall of "
                + std::to_string(contest.Pool.Text(log.Call).size()) + " bytes; its report is ubn/"
                + name);
        folder.WriteFile("ubn/" + name, reports.Report(l));
    }
    folder.WriteFile("missing.tsv", reports.Missing());
    folder.WriteFile("results.html", reports.Html());
}

} // namespace

int main(int argc, char **argv)
{
    TCommandLine::WriteErrorsNotSignals();
    std::vector<std::string> args(argv + 1, argv + argc);
    for (const std::string &arg : args) {
        if (arg == "--")
            break;
        if (arg == "--help" || arg == "-h")
            Cli.PrintAndExit(VestrelCheckHelp);
        if (arg == "--version")
            Cli.PrintAndExit("vestrel-check " VESTREL_VERSION "\n");
    }
    TCheckOptions opt;
    try {
        opt = ParseCheckOptions(args);
    } catch (const EUsageError &e) {
        Cli.Refuse(e.what());
    }
    // The folder is checked, and locked, before anything is read.
    std::optional<TResultsFolder> folder;
    if (opt.OutDir) {
        try {
            folder.emplace(*opt.OutDir);
        } catch (const EResultsError &e) {
            Cli.Refuse(e.what());
        }
    }

    TContest contest;
    TContestReader reader(opt, contest);
    reader.Read();
    TMatcher matcher(opt, contest);
    matcher.Run();
    const TReports reports(opt, contest, matcher);

    std::string messages = reader.Errors();
    // A log read as its partners saw it is named too, without changing the exit status.
    const std::string warnings = reports.Warnings();
    const std::string results = reports.Results();
    // The files are complete and in place before standard output is written, so that a reader
    // of the output (a pipe that closes early) cannot cut them short.
    if (folder) {
        try {
            WriteResults(*folder, contest, reports, results, messages);
            folder->Commit();
        } catch (const EResultsError &e) {
            WriteAll(STDERR_FILENO, messages + warnings);
            Cli.Warn(e.what());
            folder.reset(); // removes the unfinished folder
            return ExitUsage;
        }
        folder.reset(); // removes the earlier set and releases the lock
    }
    WriteAll(STDERR_FILENO, messages + warnings);
    if (const int err = WriteAll(STDOUT_FILENO, results))
        Cli.Refuse(Cli.WriteError(err));
    return messages.empty() ? ExitOk : ExitSomeFiles;
}
