// SPDX-License-Identifier: MIT
#pragma once

#include "check/ContestRules.h"
#include "robot/Database.h"
#include "robot/LogReport.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The robot's pages: plain HTML that needs no script, one stylesheet (/style.css), texts in
// English with Russian beside them. Every text from outside goes through HtmlEscape.
namespace Pages {

// "English <span lang=ru>Russian</span>": a heading or label in both languages.
std::string Both(std::string_view english, std::string_view russian);
// A whole page: title (plain text, escaped here), navigation, body (HTML).
std::string Page(std::string_view title, const std::string &body, bool committee = false);
// An error page: status line and text (plain, escaped here).
std::string ErrorPage(
    int status, std::string_view english, std::string_view russian, std::string_view detail);
// The stylesheet.
std::string_view Style();

// The report of an upload as HTML (the section id=report).
std::string ReportHtml(const TLogReport &report);
// The report as the fields of a JSON object (without braces), made at its upload.
std::string ReportJson(const TLogReport &report);

// The contest's page.
std::string ContestPage(const TContestRules &rules, bool open, std::optional<std::int64_t> deadline,
    std::size_t maxLog);
// The upload form.
std::string UploadPage(const std::string &csrf, bool open, std::optional<std::int64_t> deadline);
// An upload's page: its report (reportHtml, ReportHtml's), what it replaced.
std::string UploadReportPage(const TUpload &upload, const std::string &reportHtml,
    const std::optional<TUpload> &replaced, bool committee);
// The logs received.
std::string ReceivedPage(const std::vector<TUpload> &uploads);
// The published results are not there yet.
std::string NoResultsPage();

// Seconds since 1970 as "2026-05-02 14:00:05" (UTC), for people.
std::string TimeText(std::int64_t seconds);
// Minutes since 1970 as "2026-05-02 14:00 UTC".
std::string MinuteText(std::int64_t minute);
std::string BandText(int band);
// "1 record", "5 records".
std::string RecordsText(std::int64_t records);

} // namespace Pages
