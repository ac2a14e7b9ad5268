// SPDX-License-Identifier: MIT
#pragma once

#include "check/Contest.h"
#include "check/Reports.h"
#include "check/ResultsFolder.h"

#include <string>

// Writes vestrel-check's whole result set into folder: results.tsv (results, the text of
// standard output), qso.tsv, ubn/ with a report per active log, missing.tsv and results.html;
// then puts it in place. A report whose name had to be shortened (an overlong PCall) is named
// in messages (whole lines). Throws EResultsError; DIR is then left as it was.
void WriteResultSet(TResultsFolder &folder, const TContest &contest, const TReports &reports,
    const std::string &results, std::string &messages);
