// SPDX-License-Identifier: MIT
// vestrel-check: the result of a whole VHF contest from its EDI logs, every QSO record paired
// with the partner's and classed, with the ranking and a report for every participant.

#include "check/CheckOptions.h"
#include "check/CheckRun.h"
#include "check/ResultsFolder.h"
#include "core/CommandLine.h"
#include "core/File.h"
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

} // namespace

int main(int argc, char **argv)
{
    PrepareStandardStreams();
    TCommandLine::WriteErrorsNotSignals();
    std::vector<std::string> args(argv + 1, argv + argc);
    Cli.AnswerHelpOrVersion(args, VestrelCheckHelp, VESTREL_VERSION);
    TCheckOptions opt;
    try {
        opt = ParseCheckOptions(args);
    } catch (const EUsageError &e) {
        Cli.Refuse(e.what());
    }
    // The folder is checked, and locked, before anything is read.
    std::optional<TResultsFolder> folder;
    if (opt.OutDir) {
        // DIR is replaced whole: an input inside it would be removed with the earlier set.
        TResultsFolderOptions fo;
        fo.WaitSeconds = opt.WaitSeconds;
        fo.Force = opt.Force;
        fo.Inputs = opt.Paths;
        fo.Inputs.insert(fo.Inputs.end(), opt.ChecklogPaths.begin(), opt.ChecklogPaths.end());
        fo.RulesFile = opt.RulesPath;
        fo.Waiting = [](const std::string &line) { Cli.Warn(line); };
        try {
            folder.emplace(*opt.OutDir, std::move(fo));
        } catch (const EResultsError &e) {
            Cli.Refuse(e.what());
        }
    }

    TCheckRunOutput run;
    // The files are complete and in place before standard output is written, so that a reader
    // of the output (a pipe that closes early) cannot cut them short.
    try {
        RunCheck(opt, folder ? &*folder : nullptr, run);
    } catch (const EResultsError &e) {
        WriteAll(STDERR_FILENO, run.Messages + run.Warnings);
        Cli.Warn(e.what());
        folder.reset(); // removes the unfinished folder
        return ExitUsage;
    }
    folder.reset(); // removes the earlier set and releases the lock
    WriteAll(STDERR_FILENO, run.Messages + run.Warnings);
    if (const int err = WriteAll(STDOUT_FILENO, run.Results))
        Cli.Refuse(Cli.WriteError(err));
    return run.Messages.empty() ? ExitOk : ExitSomeFiles;
}
