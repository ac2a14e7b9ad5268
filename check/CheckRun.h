// SPDX-License-Identifier: MIT
#pragma once

#include "check/CheckOptions.h"
#include "check/ResultsFolder.h"

#include <string>

// What one run of the cross-check says: the files' errors (a file not read, rejected or
// superseded: exit status 1), the warnings (a log read as its partners saw it: the exit status
// unchanged) and the results as standard output gets them.
struct TCheckRunOutput
{
    std::string Messages;
    std::string Warnings;
    std::string Results;
};

// The whole cross-check as vestrel-check runs it: the logs read, matched and reported, and,
// given a folder, the result set written into it and put in place (WriteResultSet; a report
// name it had to shorten is added to the messages). The output is filled before the folder is
// written, so that when the writing throws EResultsError the caller still has what to show.
void RunCheck(const TCheckOptions &opt, TResultsFolder *folder, TCheckRunOutput &out);
