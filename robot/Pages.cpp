// SPDX-License-Identifier: MIT
#include "robot/Pages.h"

#include "check/Reports.h"
#include "robot/Escape.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>

namespace Pages {

namespace {

std::string H(std::string_view text) { return HtmlEscape(text); }

// At most this many rows of problems and of QSOs in a report: a hostile log of 10^5 faulty
// records gets a page of bounded size and a count of the rest.
constexpr std::size_t MaxRows = 2000;

// One decimal is kept: 123.46 becomes "123.5". snprintf never writes past the buffer, whatever the
// value.
std::string Km(double km)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", km);
    return buf;
}

} // namespace

// Takes plain text and returns HTML. The result must not go through H again, nor serve as a title
// for Page, which escapes it: the tags would show as text.
std::string Both(std::string_view english, std::string_view russian)
{
    return H(english) + " <span class=\"ru\" lang=\"ru\">" + H(russian) + "</span>";
}

std::string TimeText(std::int64_t seconds)
{
    // The first 19 characters of IsoTime's text reach down to the seconds, and the character at
    // index 10, between date and time, becomes a space. This rests on IsoTime's fixed layout; a
    // text shorter than 10 characters would make replace throw.
    return IsoTime(seconds).substr(0, 19).replace(10, 1, " ");
}

std::string MinuteText(std::int64_t minute)
{
    // Minutes are turned into seconds for IsoTime, and 16 characters end the text at the minutes.
    // The deadlines and contest periods on these pages are in minutes, the times of receipt in
    // seconds, so the two helpers cannot stand in for each other.
    return IsoTime(minute * 60).substr(0, 16).replace(10, 1, " ") + " UTC";
}

std::string RecordsText(std::int64_t records)
{
    return std::to_string(records) + (records == 1 ? " record" : " records");
}

// Band 0 means that no band is known, and BandName is not asked for it.
std::string BandText(int band) { return band ? BandName(band) : std::string("-"); }

std::string_view Style()
{
    // The selectors rest on ids, classes and field names written by the functions below, such as
    // tr.replaced in ReceivedPage or .bad in ReportHtml, so a rename there needs one here. The
    // view points into a string literal and stays valid for the whole run.
    return "html { -webkit-text-size-adjust: 100%; }\n"
           "body { font-family: sans-serif; line-height: 1.4; margin: 0 auto; max-width: 60em;"
           " padding: 0 1em 2em; color: #111; background: #fff; }\n"
           "header { border-bottom: 1px solid #ccc; margin-bottom: 1em; }\n"
           "nav a { display: inline-block; margin: 0.4em 1em 0.4em 0; }\n"
           ".ru { color: #555; }\n"
           "h1 .ru, h2 .ru { font-weight: normal; }\n"
           ".scroll { overflow-x: auto; }\n"
           "table { border-collapse: collapse; margin: 0.5em 0 1.5em; }\n"
           "th, td { border: 1px solid #bbb; padding: 0.25em 0.5em; text-align: left;"
           " vertical-align: top; }\n"
           "th { background: #eee; }\n"
           "td.n { text-align: right; }\n"
           "tr.replaced td { color: #777; }\n"
           ".bad { color: #a00; }\n"
           ".ok { color: #060; }\n"
           ".note { background: #fff6d5; border: 1px solid #e0c060; padding: 0.5em 1em; }\n"
           "form.inline { display: inline; }\n"
           "label { display: block; margin: 0.6em 0 0.2em; }\n"
           "input, select, button, textarea { font-size: 1em; max-width: 100%; }\n"
           "input[type=email], input[type=password], input[name=user], input[name=reason],"
           " input[name=deadline], select { width: 24em; box-sizing: border-box; }\n"
           "button { padding: 0.4em 1em; margin: 0.5em 0.5em 0.5em 0; }\n"
           "dl { display: grid; grid-template-columns: max-content 1fr; gap: 0.2em 1em; }\n"
           "dt { font-weight: bold; }\n"
           "dd { margin: 0; overflow-wrap: anywhere; }\n"
           "td, code { overflow-wrap: anywhere; word-break: break-word; }\n"
           "@media print { nav, form, #committee { display: none; } body { max-width: none; } }\n"
           "@media (max-width: 40em) { body { padding: 0 0.5em 1em; } th, td { padding: 0.2em"
           " 0.3em; } dl { grid-template-columns: 1fr; } }\n";
}

// Only the title is escaped here. The body goes in as it stands, so whoever builds it must already
// have escaped every text from outside. The committee flag adds one link to the navigation and
// changes nothing else.
std::string Page(std::string_view title, const std::string &body, bool committee)
{
    std::string nav = "<a href=\"/\">" + Both("Contest", "Соревнование") + "</a>"
        + "<a href=\"/upload\">" + Both("Upload", "Загрузить") + "</a>" + "<a href=\"/logs\">"
        + Both("Logs received", "Принятые логи") + "</a>" + "<a href=\"/results/\">"
        + Both("Results", "Результаты") + "</a>";
    if (committee)
        nav += "<a href=\"/committee/\">" + Both("Committee", "Судейская коллегия") + "</a>";
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>"
        + H(title)
        + "</title>\n<link rel=\"stylesheet\" href=\"/style.css\">\n</head>\n<body>\n<header><nav>"
        + nav + "</nav></header>\n<main>\n" + body + "</main>\n</body>\n</html>\n";
}

std::string ErrorPage(
    int status, std::string_view english, std::string_view russian, std::string_view detail)
{
    std::string body = "<h1>" + Both(english, russian) + "</h1>\n<p class=\"bad\" id=\"error\">"
        + H(detail) + "</p>\n<p>" + H("Status " + std::to_string(status)) + "</p>\n";
    // The English text is passed on unescaped because Page escapes its title itself; escaping it
    // here as well would turn "&" into a visible "&amp;".
    return Page(english, body);
}

// Builds the fields in a fixed order through three small writers: text quotes and escapes, number
// and flag write bare values. The lists of problems and points are each cut at MaxRows on a count
// of their own. As the braces are left out, the caller can put fields of its own beside these.
std::string ReportJson(const TLogReport &r)
{
    // Appended piece by piece into one buffer: a report of a few thousand rows is made without
    // a string of its own for every field.
    std::string o;
    // A first guess at the size: 512 bytes for the single fields and 64 for each row, so 10 QSOs
    // and 2 problems reserve 1280 bytes. The cap of twice MaxRows matches the two lists that are
    // cut, and keeps the guess at 256512 bytes for a huge log. A longer text still fits, since the
    // string grows.
    o.reserve(512 + 64 * std::min(r.Qsos.size() + r.Problems.size(), 2 * MaxRows));
    auto text = [&](std::string_view t) {
        o += '"';
        AppendJson(o, t);
        o += '"';
    };
    auto number = [&](std::int64_t v) {
        // The longest 64-bit value takes 20 characters with its sign, so to_chars cannot run out
        // of room and its error code needs no look.
        char buf[24];
        o.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
    };
    auto flag = [&](bool v) { o += v ? "true" : "false"; };
    o += "\"accepted\":";
    flag(r.Accepted);
    o += ",\"reason\":";
    // An accepted log has null here, not an empty string, so a script can tell "no reason" from a
    // reason without words.
    if (r.Accepted)
        o += "null";
    else
        text(r.Reason);
    o += ",\"call\":";
    text(r.Call);
    o += ",\"locator\":";
    text(r.Wwl);
    o += ",\"band\":";
    // The band is written as a string, unlike the counts below, and is empty when Band is 0.
    text(r.Band ? std::to_string(r.Band) : std::string());
    o += ",\"pband\":";
    text(r.PBand);
    o += ",\"psect\":";
    text(r.PSect);
    o += ",\"category\":";
    text(r.Category);
    o += ",\"checklog\":";
    flag(r.Checklog);
    o += ",\"ranked\":";
    flag(r.Ranked);
    o += ",\"contest\":";
    text(r.Contest);
    o += ",\"records\":";
    number(r.Records);
    o += ",\"claimed\":";
    number(r.Claimed);
    o += ",\"computed\":";
    number(r.Computed);
    o += ",\"problems\":[";
    for (std::size_t i = 0; i < r.Problems.size() && i < MaxRows; ++i) {
        const TReportProblem &p = r.Problems[i];
        // The comma goes before every object but the first, where i is 0; JSON allows none after
        // the last.
        o += i ? ",{\"line\":" : "{\"line\":";
        number(p.Line);
        o += ",\"class\":";
        text(p.Class);
        o += ",\"text\":";
        text(p.Text);
        o += '}';
    }
    o += "],\"problems_total\":";
    // The full number, not the number written: with 2300 problems the list has 2000 entries and
    // this says 2300, which shows a reader that the list was cut.
    number(static_cast<std::int64_t>(r.Problems.size()));
    o += ",\"warnings\":[";
    for (std::size_t i = 0; i < r.Warnings.size(); ++i) {
        if (i)
            o += ',';
        text(r.Warnings[i]);
    }
    o += "],\"points\":[";
    std::size_t shown = 0;
    for (const TReportQso &q : r.Qsos) {
        if (shown >= MaxRows)
            break;
        // Only QSOs whose claim differs from the computed points or is absent are listed. The test
        // for a value must come first, as an empty optional may not be dereferenced. A claim of
        // 120 against 118 computed is written; 118 against 118 is skipped.
        if (q.Claimed && *q.Claimed == q.Computed)
            continue;
        // The old value of shown is 0 for the first row written, which therefore gets no comma.
        // Skipped QSOs do not raise it, so the limit applies to rows written and not to QSOs
        // looked at.
        o += shown++ ? ",{\"line\":" : "{\"line\":";
        number(q.Line);
        o += ",\"claimed\":";
        if (q.Claimed)
            number(*q.Claimed);
        else
            o += "null";
        o += ",\"computed\":";
        number(q.Computed);
        o += '}';
    }
    o += ']';
    return o;
}

// The section grows in stages and has three ways out. A refused log without problems ends after
// the header, a refused one with problems goes on through problems and warnings, and only an
// accepted one gets its points and the table of QSOs. Each way out closes the section itself, so a
// new early return must do so too.
std::string ReportHtml(const TLogReport &r)
{
    std::string o = "<section id=\"report\">\n";
    if (!r.Accepted)
        o += "<p class=\"note bad\" id=\"refused\">"
            + Both("This file is no log the contest can count:", "Этот файл не принят:") + " "
            + H(r.Reason) + "</p>\n";
    o += "<h2>" + Both("Header", "Заголовок") + "</h2>\n<dl id=\"header\">\n";
    // Escapes the value and shows "-" for an empty one, so the calls below pass plain text. HTML
    // given as a value would appear with its tags.
    auto row = [&](std::string_view en, std::string_view ru, const std::string &value) {
        o += "<dt>" + Both(en, ru) + "</dt><dd>" + (value.empty() ? "-" : H(value)) + "</dd>\n";
    };
    row("Call (PCall)", "Позывной", r.Call);
    row("Locator (PWWLo)", "Локатор", r.Wwl);
    // Shows what the log says and, after an arrow, the band it was taken for. With Band 0 the
    // arrow is left out, and the log's own text stands alone.
    row("Band (PBand)", "Диапазон",
        r.PBand + (r.Band ? " \xE2\x86\x92 " + BandName(r.Band) : std::string()));
    row("Section (PSect)", "Подгруппа", r.PSect);
    // The remark about the rules is made only for an accepted log whose category was not found; a
    // refused log is spared it.
    row("Category", "Зачёт",
        r.Category + (r.Checklog ? " (checklog)" : "")
            + (r.CategoryFound || !r.Accepted ? "" : " \xE2\x80\x94 not a category of the rules"));
    row("Contest (TName)", "Соревнование", r.Contest);
    row("Dates (TDate)", "Даты", r.Dates);
    row("Club (PClub)", "Клуб", r.Club);
    row("Operators", "Операторы", r.Operators);
    o += "</dl>\n";
    // With no problems to list, the reason for the refusal and the header are all there is to
    // show; tables for the rest would be empty.
    if (!r.Accepted && r.Problems.empty())
        return o + "</section>\n";
    o += "<p>" + Both("Records read", "Прочитано записей") + ": <strong id=\"records\">"
        + std::to_string(r.Records) + "</strong></p>\n";
    if (r.Accepted)
        o += "<p>" + Both("Points claimed", "Заявлено очков") + ": <strong id=\"claimed\">"
            + std::to_string(r.Claimed) + "</strong>; "
            + Both("computed by the rules", "подсчитано по правилам") + ": <strong id=\"computed\">"
            + std::to_string(r.Computed) + "</strong> <span class=\"ru\">("
            + H("before the cross-check: a QSO that no partner confirms may still be lost")
            + ")</span></p>\n";

    o += "<h2>" + Both("Problems", "Ошибки") + " (" + std::to_string(r.Problems.size())
        + ")</h2>\n";
    if (r.Problems.empty())
        o += "<p class=\"ok\" id=\"noproblems\">" + Both("None found.", "Не найдено.") + "</p>\n";
    else {
        o += "<div class=\"scroll\"><table id=\"problems\">\n<thead><tr><th>"
            + Both("Line", "Строка") + "</th><th>" + Both("Class", "Класс") + "</th><th>"
            + Both("Problem", "Ошибка") + "</th></tr></thead>\n<tbody>\n";
        for (std::size_t i = 0; i < r.Problems.size() && i < MaxRows; ++i) {
            const TReportProblem &p = r.Problems[i];
            o += "<tr><td class=\"n\">" + (p.Line ? std::to_string(p.Line) : std::string("-"))
                + "</td><td>" + H(p.Class) + "</td><td>" + H(p.Text) + "</td></tr>\n";
        }
        o += "</tbody></table></div>\n";
        // The heading above gives the full number and this line the remainder: 2300 problems make
        // 2000 rows and "and 300 more".
        if (r.Problems.size() > MaxRows)
            o += "<p>" + H("and " + std::to_string(r.Problems.size() - MaxRows) + " more")
                + "</p>\n";
    }
    o += "<h2>" + Both("Warnings", "Предупреждения") + "</h2>\n";
    if (r.Warnings.empty())
        o += "<p id=\"nowarnings\">" + Both("None.", "Нет.") + "</p>\n";
    else {
        o += "<ul id=\"warnings\">\n";
        for (const std::string &w : r.Warnings)
            o += "<li>" + H(w) + "</li>\n";
        o += "</ul>\n";
    }
    // The table below compares claimed with computed points, which a refused log does not get; the
    // totals above are held back for the same case.
    if (!r.Accepted)
        return o + "</section>\n";
    // Every QSO of a log of ordinary size; of a larger one, those whose claim differs.
    const bool all = r.Qsos.size() <= MaxRows;
    // The heading changes with the choice of rows, so that a reader of a large log does not take
    // the shortened table for the whole log.
    o += "<h2>"
        + Both(all ? "Points per QSO" : "QSOs whose claim differs",
            all ? "Очки за каждую связь" : "Связи с другим числом очков")
        + "</h2>\n<div class=\"scroll\"><table id=\"qsos\">\n<thead><tr><th>"
        + Both("Line", "Строка") + "</th><th>" + Both("Call", "Позывной") + "</th><th>"
        + Both("Locator", "Локатор") + "</th><th>km</th><th>" + Both("Class", "Класс") + "</th><th>"
        + Both("Claimed", "Заявлено") + "</th><th>" + Both("Computed", "Подсчитано")
        + "</th></tr></thead>\n<tbody>\n";
    std::size_t shown = 0;
    for (const TReportQso &q : r.Qsos) {
        // A QSO without a claim counts as differing. This is the same choice ReportJson makes for
        // its points; the two should change together, or page and JSON would disagree.
        const bool differs = !q.Claimed || *q.Claimed != q.Computed;
        if (!all && !differs)
            continue;
        // Counted after the filter, so rows left out use up none of the limit. A log of 5000 QSOs
        // with 2500 differing claims shows the first 2000 of those; a log of up to 2000 QSOs never
        // reaches the break.
        if (shown++ >= MaxRows)
            break;
        // The std::string is needed to start the chain: both choices are plain character arrays,
        // and two of those cannot be joined with +.
        o += std::string(differs ? "<tr class=\"bad\">" : "<tr>") + "<td class=\"n\">"
            + std::to_string(q.Line) + "</td><td>" + H(q.Call) + "</td><td>" + H(q.Locator)
            + "</td><td class=\"n\">" + (q.Km ? Km(*q.Km) : std::string("-")) + "</td><td>"
            + H(q.Class) + "</td><td class=\"n\">"
            + (q.Claimed ? std::to_string(*q.Claimed) : std::string("-")) + "</td><td class=\"n\">"
            + std::to_string(q.Computed) + "</td></tr>\n";
    }
    o += "</tbody></table></div>\n</section>\n";
    return o;
}

// Whether uploads are open is told by the caller and not worked out from the deadline, so the page
// can show them closed without a deadline or open with none set.
std::string ContestPage(
    const TContestRules &rules, bool open, std::optional<std::int64_t> deadline, std::size_t maxLog)
{
    std::string o = "<h1>" + H(rules.Name.empty() ? "Contest" : rules.Name) + "</h1>\n";
    o += "<h2>" + Both("Periods", "Периоды") + "</h2>\n<ul id=\"periods\">\n";
    for (const TPeriod &p : rules.Periods) {
        // End is the first minute after the period, so one less is shown: a period from 14:00 to
        // an End of 18:00 reads 14:00 to 17:59.
        o += "<li>" + H(MinuteText(p.Start) + " \xE2\x80\x93 " + MinuteText(p.End - 1));
        // A period that names no bands gets no parentheses, not even empty ones.
        if (!p.Bands.empty()) {
            o += " (";
            for (std::size_t i = 0; i < p.Bands.size(); ++i)
                o += (i ? ", " : "") + H(BandName(p.Bands[i]));
            o += ")";
        }
        o += "</li>\n";
    }
    if (rules.Periods.empty())
        o += "<li>-</li>\n";
    o += "</ul>\n<h2>" + Both("Bands", "Диапазоны") + "</h2>\n<ul id=\"bands\">\n";
    for (const TContestRules::TBand &b : rules.Bands)
        o += "<li>" + H(BandName(b.Key)) + "</li>\n";
    o += "</ul>\n<h2>" + Both("Categories", "Зачёты") + "</h2>\n<ul id=\"categories\">\n";
    for (const TContestRules::TCategory &c : rules.Categories) {
        o += "<li>" + H(c.Name) + " (";
        for (std::size_t i = 0; i < c.Bands.size(); ++i)
            o += (i ? ", " : "") + H(BandName(c.Bands[i]));
        o += ")</li>\n";
    }
    o += "</ul>\n<h2>" + Both("Uploads", "Приём отчётов") + "</h2>\n<p id=\"deadline\">";
    // Four cases: closed or open, each with a deadline or without. The deadline is dereferenced
    // only where it was found to be set.
    if (!open)
        o += Both("Uploads are closed.", "Приём отчётов закрыт.")
            + (deadline ? " " + Both("The deadline was", "Срок") + " <strong>"
                        + H(MinuteText(*deadline)) + "</strong>."
                        : std::string());
    else if (deadline)
        o += Both("Uploads are open until", "Отчёты принимаются до") + " <strong>"
            + H(MinuteText(*deadline)) + "</strong>.";
    else
        o += Both("Uploads are open.", "Отчёты принимаются.");
    // The limit comes in bytes, and the division rounds down: 1048576 is shown as 1024 KiB, 1535
    // as 1 KiB.
    o += "</p>\n<p>"
        + H("Send one EDI (REG1TEST) file per band, at most " + std::to_string(maxLog / 1024)
            + " KiB, on the upload page. The report shows at once what the check will count; "
              "mend the log and send it again as often as needed: the last upload of a call "
              "on a band counts.")
        + "</p>\n<p lang=\"ru\" class=\"ru\">"
        + H("Один файл EDI (REG1TEST) на каждый диапазон. Отчёт о проверке виден сразу; "
            "исправленный лог можно загрузить снова: засчитывается последняя загрузка.")
        + "</p>\n<p><a href=\"/upload\">" + Both("Upload a log", "Загрузить лог") + "</a></p>\n"
        + "<p>"
        + H("Loggers and scripts: POST /api/logs with the multipart field log (and "
            "email), answered with the report as JSON.")
        + "</p>\n";
    // The name goes to Page as plain text, while the heading above needed H.
    return Page(rules.Name.empty() ? "Contest" : rules.Name, o);
}

std::string UploadPage(const std::string &csrf, bool open, std::optional<std::int64_t> deadline)
{
    std::string o = "<h1>" + Both("Upload a log", "Загрузить лог") + "</h1>\n";
    // When uploads are closed the form is left out altogether, so the token goes unused and the
    // page has only the notice.
    if (!open) {
        o += "<p class=\"note bad\" id=\"closed\">"
            + Both("Uploads are closed: no more logs are taken.",
                "Приём отчётов закрыт: логи больше не принимаются.")
            + "</p>\n";
        return Page("Upload a log", o);
    }
    if (deadline)
        o += "<p>" + Both("Open until", "Принимаются до") + " " + H(MinuteText(*deadline))
            + "</p>\n";
    // The multipart encoding is what makes the browser send the content of the file and not just
    // its name. The field names csrf, log and email are what the receiver of the form has to look
    // for. The required and maxlength attributes act in the browser alone and do not bind a script
    // that posts directly.
    o += "<form id=\"upload\" method=\"post\" action=\"/upload\" enctype=\"multipart/form-data\">\n"
         "<input type=\"hidden\" name=\"csrf\" value=\""
        + H(csrf) + "\">\n<label for=\"log\">" + Both("EDI file", "Файл EDI")
        + "</label>\n<input type=\"file\" id=\"log\" name=\"log\" required>\n"
          "<label for=\"email\">"
        + Both("E-mail for the confirmation (optional)", "E-mail для подтверждения (необязательно)")
        + "</label>\n<input type=\"email\" id=\"email\" name=\"email\" maxlength=\"254\" "
          "autocomplete=\"email\">\n<p><button type=\"submit\" id=\"send\">"
        + Both("Send", "Отправить") + "</button></p>\n</form>\n";
    return Page("Upload a log", o);
}

// The report arrives as finished HTML, as ReportHtml makes it, and is inserted unchanged between
// the notices and the end of the page; all other texts are escaped here.
std::string UploadReportPage(const TUpload &u, const std::string &reportHtml,
    const std::optional<TUpload> &replaced, bool committee)
{
    std::string o = "<h1>" + Both("Log report", "Отчёт о проверке") + ": "
        + H(u.Call.empty() ? "?" : u.Call) + " " + H(BandText(u.Band)) + "</h1>\n";
    o += "<p id=\"received\">" + Both("Upload", "Загрузка") + " " + std::to_string(u.Id) + ", "
        + Both("received", "получена") + " " + H(TimeText(u.Received)) + " UTC, SHA-256 <code>"
        + H(u.Sha256) + "</code>, " + std::to_string(u.Size) + " bytes.</p>\n";
    // A refused upload gets neither notice: saying that a later one replaced it would suggest that
    // it once counted.
    if (u.Accepted) {
        if (u.Counts)
            o += "<p class=\"ok\" id=\"counts\">"
                + Both("This upload counts for its call and band.",
                    "Эта загрузка засчитывается для позывного и диапазона.")
                + "</p>\n";
        else
            o += "<p class=\"note\" id=\"replaced\">"
                + Both("A later upload replaces this one.", "Эта загрузка заменена более поздней.")
                + "</p>\n";
    }
    // The link keeps to the reader's side of the site: upload 7 is /committee/logs/7 for the
    // committee and /logs/7 for others.
    if (replaced)
        o += "<p class=\"note\" id=\"replaces\">"
            + Both("This upload replaces the one of", "Эта загрузка заменяет загрузку от") + " "
            + "<a href=\"" + std::string(committee ? "/committee" : "") + "/logs/"
            + std::to_string(replaced->Id) + "\">" + H(TimeText(replaced->Received) + " UTC")
            + "</a> (" + H(RecordsText(replaced->Records)) + ").</p>\n";
    o += reportHtml;
    return Page("Log report " + u.Call, o, committee);
}

// The rows come in two passes: the first gathers the replaced uploads by call and band, the second
// walks the uploads again and puts each group behind the one that counts.
std::string ReceivedPage(const std::vector<TUpload> &uploads)
{
    std::string o = "<h1>" + Both("Logs received", "Принятые логи") + "</h1>\n";
    std::size_t counting = 0;
    // Counts adds 1 when true, so this is the number of logs that count and not the number of rows
    // in the table, which has the replaced ones too.
    for (const TUpload &u : uploads)
        counting += u.Counts;
    o += "<p>" + H(std::to_string(counting) + " logs count.") + " <span class=\"ru\">"
        + H("Засчитывается логов: " + std::to_string(counting)) + "</span></p>\n";
    o += "<div class=\"scroll\"><table id=\"logs\">\n<thead><tr><th>" + Both("Call", "Позывной")
        + "</th><th>" + Both("Band", "Диапазон") + "</th><th>" + Both("Category", "Зачёт")
        + "</th><th>" + Both("QSOs", "Связи") + "</th><th>"
        + Both("Received (UTC)", "Получен (UTC)") + "</th><th>" + Both("Status", "Статус")
        + "</th></tr></thead>\n<tbody>\n";
    // Each call and band: the upload that counts, then the ones it replaced.
    std::map<std::pair<std::string, int>, std::vector<const TUpload *>> replacedOf;
    // Refused uploads are passed over here and do not count either, so they never reach the table.
    // The map holds pointers into uploads, which stay valid because the vector is not changed in
    // this function.
    for (const TUpload &u : uploads)
        if (u.Accepted && !u.Counts)
            replacedOf[{ u.CallKey, u.Band }].push_back(&u);
    std::vector<const TUpload *> order;
    // The order of uploads is kept among those that count. Given A (replaced), B and a newer A,
    // the rows are B, the newer A, the old A. A replaced upload is listed only behind a counting
    // one of the same key, and two counting ones for one key would list it twice.
    for (const TUpload &u : uploads)
        if (u.Counts) {
            order.push_back(&u);
            const auto it = replacedOf.find({ u.CallKey, u.Band });
            if (it != replacedOf.end())
                order.insert(order.end(), it->second.begin(), it->second.end());
        }
    for (const TUpload *u : order)
        o += std::string(u->Counts ? "<tr>" : "<tr class=\"replaced\">") + "<td><a href=\"/logs/"
            + std::to_string(u->Id) + "\">" + H(u->Call) + "</a></td><td>" + H(BandText(u->Band))
            + "</td><td>" + H(u->Category) + "</td><td class=\"n\">" + std::to_string(u->Records)
            + "</td><td>" + H(TimeText(u->Received)) + "</td><td>"
            + (u->Counts ? Both("counts", "засчитан") : Both("replaced", "заменён"))
            + "</td></tr>\n";
    o += "</tbody></table></div>\n";
    return Page("Logs received", o);
}

std::string NoResultsPage()
{
    return Page("Results",
        "<h1>" + Both("Results", "Результаты") + "</h1>\n<p id=\"noresults\">"
            + Both("The committee has not published the results yet.",
                "Судейская коллегия ещё не опубликовала результаты.")
            + "</p>\n");
}

} // namespace Pages
