// SPDX-License-Identifier: MIT
#include "check/CheckRun.h"

#include "check/Contest.h"
#include "check/ContestReader.h"
#include "check/Matcher.h"
#include "check/Reports.h"
#include "check/ResultsWriter.h"

void RunCheck(const TCheckOptions &opt, TResultsFolder *folder, TCheckRunOutput &out)
{
    TContest contest;
    TContestReader reader(opt, contest);
    reader.Read();
    TMatcher matcher(opt, contest);
    matcher.Run();
    const TReports reports(opt, contest, matcher);

    out.Messages = reader.Errors();
    // A log read as its partners saw it is named too, without changing the exit status.
    out.Warnings = reports.Warnings();
    out.Results = reports.Results();
    if (folder)
        WriteResultSet(*folder, contest, reports, out.Results, out.Messages);
}
