// SPDX-License-Identifier: MIT
#include "check/ResultsWriter.h"

#include "check/ReportName.h"
#include "core/SafeText.h"

#include <exception>
#include <thread>

void WriteResultSet(TResultsFolder &folder, const TContest &contest, const TReports &reports,
    const std::string &results, std::string &messages)
{
    folder.WriteFile("results.tsv", results);
    // qso.tsv, a line per record, is written by a second core while the reports are; its
    // failure is the run's as any other.
    TResultsFolder::TFile qso = folder.Create("qso.tsv");
    std::exception_ptr qsoFailed;
    std::thread qsoWriter([&] {
        try {
            std::string block;
            reports.Qsos(block, [&] {
                qso.Write(block);
                block.clear();
            });
            qso.Write(block);
            qso.Close();
        } catch (...) {
            qsoFailed = std::current_exception();
        }
    });
    struct TJoin
    {
        std::thread &Thread;
        ~TJoin()
        {
            if (Thread.joinable())
                Thread.join();
        }
    } join { qsoWriter };
    folder.MakeFolder("ubn");
    for (std::uint32_t l = 0; l < contest.Logs.size(); ++l) {
        const TLog &log = contest.Logs[l];
        if (!contest.Active(log))
            continue;
        bool shortened = false;
        const std::string name = ReportFileName(contest.Pool.Text(log.Call), log.Band, &shortened);
        if (shortened)
            messages += "vestrel-check: " + SafePath(log.Path) + ": PCall of "
                + std::to_string(contest.Pool.Text(log.Call).size()) + " bytes; its report is "
#ifdef _WIN32
                + SafePath("ubn\\" + name)
#else
                + SafePath("ubn/" + name)
#endif
                + "\n";
        TResultsFolder::TFile report = folder.Create("ubn/" + name);
        std::string block;
        reports.Report(l, block, [&] {
            report.Write(block);
            block.clear();
        });
        report.Write(block);
        report.Close();
    }
    folder.WriteFile("missing.tsv", reports.Missing());
    folder.WriteFile("results.html", reports.Html());
    qsoWriter.join();
    if (qsoFailed)
        std::rethrow_exception(qsoFailed);
    folder.Commit();
}
