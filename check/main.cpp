// SPDX-License-Identifier: MIT
// vestrel-check: the result of a whole VHF contest from its EDI logs, every QSO record paired
// with the partner's and classed, with the ranking and a report for every participant.

#include "check/CheckOptions.h"
#include "check/Contest.h"
#include "check/ContestReader.h"
#include "check/Matcher.h"
#include "check/Reports.h"
#include "core/File.h"
#include "core/SafeText.h"
#include "core/WriteAll.h"
#include "generated/VestrelCheckHelp.h"
#include "generated/VestrelVersion.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

constexpr int ExitOk = 0, ExitSomeFiles = 1, ExitUsage = 2;

void Print(int fd, std::string_view text) { WriteAll(fd, text); }

[[noreturn]] void Refuse(const std::string &message)
{
    Print(STDERR_FILENO, "vestrel-check: " + SafeField(message) + "\n");
    std::exit(ExitUsage);
}

// Makes dir (and dir/ubn) when missing and checks that files can be written there, before
// anything is read or written.
void PrepareOutDir(const std::string &dir)
{
    for (const std::string &d : { dir, dir + "/ubn" }) {
        if (const int err = MakeFolder(d, 0777); err != 0 && err != EEXIST)
            Refuse("cannot make the folder " + d + ": " + std::strerror(err));
        if (!IsFolder(d))
            Refuse(d + " is not a folder");
        if (const int err = FolderWritable(d))
            Refuse("cannot write into " + d + ": " + std::strerror(err));
    }
}

// A file of the output folder, written whole; a failure ends the program with status 2.
class TOutFile
{
public:
    explicit TOutFile(const std::string &path)
        : FPath(path)
        , FFd(CreateForWriting(path))
    {
        if (FFd < 0)
            Refuse("cannot write " + path + ": " + std::strerror(errno));
    }
    ~TOutFile() { ::close(FFd); }
    void Write(std::string &text)
    {
        if (const int err = WriteAll(FFd, text))
            Refuse("cannot write " + FPath + ": " + std::strerror(err));
        text.clear();
    }

private:
    std::string FPath;
    int FFd;
};

void WriteFile(const std::string &path, std::string text) { TOutFile(path).Write(text); }

} // namespace

int main(int argc, char **argv)
{
    PrepareStandardStreams();
    std::vector<std::string> args(argv + 1, argv + argc);
    for (const std::string &arg : args) {
        if (arg == "--")
            break;
        if (arg == "--help" || arg == "-h") {
            Print(STDOUT_FILENO, VestrelCheckHelp);
            return ExitOk;
        }
        if (arg == "--version") {
            Print(STDOUT_FILENO, "vestrel-check " VESTREL_VERSION "\n");
            return ExitOk;
        }
    }
    TCheckOptions opt;
    try {
        opt = ParseCheckOptions(args);
    } catch (const EUsageError &e) {
        Refuse(e.what());
    }
    if (opt.OutDir)
        PrepareOutDir(*opt.OutDir);

    TContest contest;
    TContestReader reader(opt, contest);
    reader.Read();
    TMatcher matcher(opt, contest);
    matcher.Run();
    const TReports reports(opt, contest, matcher);

    Print(STDERR_FILENO, reader.Errors());
    std::string results = reports.Results();
    if (const int err = WriteAll(STDOUT_FILENO, results))
        Refuse(std::string("cannot write the results: ") + std::strerror(err));
    if (opt.OutDir) {
        const std::string &dir = *opt.OutDir;
        WriteFile(dir + "/results.tsv", results);
        {
            TOutFile qso(dir + "/qso.tsv");
            std::string block;
            reports.Qsos(block, [&] { qso.Write(block); });
            qso.Write(block);
        }
        for (std::uint32_t l = 0; l < contest.Logs.size(); ++l)
            if (contest.Active(contest.Logs[l]))
                WriteFile(dir + "/ubn/" + reports.ReportName(l), reports.Report(l));
        WriteFile(dir + "/missing.tsv", reports.Missing());
        WriteFile(dir + "/results.html", reports.Html());
    }
    return reader.Errors().empty() ? ExitOk : ExitSomeFiles;
}
