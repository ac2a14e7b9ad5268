// SPDX-License-Identifier: MIT
// vestrel-qrb: positions and distances of correspondents' WW-Locators from the own one, with the
// window's arithmetic and texts, for a terminal or a script; and the scoring of whole contest
// logs in the EDI (REG1TEST) format.

#include "core/CommandLine.h"
#include "core/Cp1251.h"
#include "core/Errors.h"
#include "core/File.h"
#include "core/QsoRules.h"
#include "core/SafeText.h"
#include "core/SettingsFile.h"
#include "core/SettingsLocation.h"
#include "core/TextConv.h"
#include "edi/LineReader.h"
#include "generated/VestrelQrbHelp.h"
#include "generated/VestrelVersion.h"
#include "locator/Locator.h"
#include "qrb/EdiLog.h"
#include "qrb/ExitStatus.h"
#include "qrb/Output.h"
#include "qrb/PlainScorer.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

// The usage text is the manual page's synopsis and options (doc/vestrel-qrb.1.in).
constexpr std::string_view Usage = VestrelQrbHelp;

struct TOptions
{
    std::optional<std::string> Own, Band, Ppk, Rule, Ini;
    bool Edi = false, Azimuth = false, Summary = false;
    bool Dash = false; // a lone "-" before any "--"
    std::vector<std::string> Args;
};

TOptions ParseOptions(int argc, char **argv)
{
    TOptions o;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') { // "-" alone is standard input
            o.Dash = o.Dash || (!optionsEnded && arg == "-");
            o.Args.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            PrintAndExit(Usage);
        }
        if (arg == "--edi" || arg == "--azimuth" || arg == "--summary") {
            (arg == "--edi" ? o.Edi : arg == "--azimuth" ? o.Azimuth : o.Summary) = true;
            continue;
        }
        if (arg == "--version") {
            PrintAndExit("vestrel-qrb " VESTREL_VERSION "\n");
        }
        std::optional<std::string> *target = nullptr;
        std::string_view name = arg, value;
        bool hasValue = false;
        if (const std::size_t eq = arg.find('='); eq != arg.npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            hasValue = true;
        }
        if (name == "--own")
            target = &o.Own;
        else if (name == "--band")
            target = &o.Band;
        else if (name == "--ppk")
            target = &o.Ppk;
        else if (name == "--rule")
            target = &o.Rule;
        else if (name == "--ini")
            target = &o.Ini;
        else
            Refuse("unknown option '" + std::string(arg) + "'; see vestrel-qrb --help");
        if (!hasValue) {
            if (i + 1 >= argc)
                Refuse("option " + std::string(name) + " needs a value; see vestrel-qrb --help");
            value = argv[++i];
        }
        // One value each: a second one is refused, never taken silently.
        if (*target)
            Refuse(std::string(name) + " is given twice; give it once");
        *target = std::string(value);
    }
    if (o.Band && o.Ppk)
        Refuse("give either --band or --ppk, not both");
    if (o.Band && *o.Band != "144" && *o.Band != "432" && *o.Band != "1296")
        Refuse("unknown band '" + *o.Band + "'; give --band 144, 432 or 1296");
    if (o.Rule && *o.Rule != "vestrel" && *o.Rule != "iaru")
        Refuse("unknown rule '" + *o.Rule + "'; give --rule vestrel or --rule iaru");
    if (o.Dash && !o.Edi)
        Refuse("unknown option '-'; see vestrel-qrb --help");
    // Standard input can be read only once.
    if (o.Edi && std::count(o.Args.begin(), o.Args.end(), "-") > 1)
        Refuse("standard input ('-') given more than once");
    if (o.Summary && !o.Edi)
        Refuse("--summary needs --edi");
    if (o.Rule == "iaru" && (o.Band || o.Ppk))
        Refuse("--rule iaru uses no points per kilometre; leave out --band and --ppk");
    return o;
}

// The points per kilometre of a text (UTF-8), as the window reads a band's figure, and within
// what a figure of four characters can hold. Refuses anything else.
std::int32_t PointsPerKm(const std::string &utf8, const char *what)
{
    std::int32_t n = 0;
    try {
        n = StrToInt(Utf8ToCp1251(utf8));
    } catch (const EConvertError &e) {
        Refuse(e.what()); // the message is UTF-8
    }
    if (n < MinPointsPerKm || n > MaxPointsPerKm)
        Refuse(std::string(what) + " " + utf8 + " is out of range: the points per kilometre are "
            + std::to_string(MinPointsPerKm) + " to " + std::to_string(MaxPointsPerKm)
            + ", what a band's figure of four characters holds");
    return n;
}

// The settings file, read once as the window reads it.
struct TSettingsRead
{
    bool Loaded = false;
    bool Missing = false; // the file could not be opened
    std::string Path; // the file read
    std::string Error; // why it could not be read
    TSettings Values;

    void Load(const std::optional<std::string> &ini)
    {
        Path = CommandSettingsPath(ini);
        TSettingsFile file;
        file.Assign(Path);
        try {
            Loaded = file.Load(Values);
            Missing = !Loaded;
            if (Missing && ini)
                Error = "cannot open " + Path;
            else if (Missing && Path == SettingsFileName)
                Error
                    = std::string("cannot open ") + SettingsFileName + " in the current directory";
            else if (Missing)
                Error = std::string("cannot open ") + SettingsFileName
                    + " in the current directory, nor " + Path;
        } catch (const EInOutError &e) {
            Error = "cannot read " + Path + ": " + e.what();
        }
    }
};

int BandIndex(int band) { return band == 144 ? 0 : band == 432 ? 1 : 2; }

int ScorePlain(const TOptions &opt, TOutput &out)
{
    const TRule rule = opt.Rule == "iaru" ? TRule::Iaru : TRule::Vestrel;
    TSettingsRead settings;
    if (!opt.Own || opt.Band) {
        settings.Load(opt.Ini);
        if (settings.Missing)
            Refuse(settings.Error + "; "
                + (opt.Band ? "give --ppk N instead of --band" : "give --own LOCATOR"));
        if (!settings.Loaded)
            Refuse(settings.Error);
    }

    // An own locator given here is taken as the settings prompt takes it: cut to six
    // characters, then upper-cased.
    const std::string own = opt.Own ? UpperCase1251(ShortString<6>(Utf8ToCp1251(*opt.Own)).str())
                                    : settings.Values.OwnLocator();
    const std::optional<LocatorPosition> ownPos = DecodeLocator(own);
    if (!ownPos)
        Refuse("the own locator '" + Cp1251ToUtf8(own) + "' has fewer than six characters; "
            + (opt.Own ? "give a six-character --own LOCATOR"
                       : "give --own LOCATOR or set it in Vestrel.ini"));

    // The points per kilometre, converted as the window converts a band's figure when the band
    // is picked, with the window's message on failure.
    std::optional<std::int32_t> pointsPerKm;
    if (opt.Ppk) {
        pointsPerKm = PointsPerKm(*opt.Ppk, "--ppk");
    } else if (opt.Band) {
        try {
            pointsPerKm = StrToInt(settings.Values.Points(BandIndex(std::stoi(*opt.Band))).str());
        } catch (const EConvertError &e) {
            Refuse(e.what()); // the message is UTF-8
        }
    }

    std::setlocale(LC_ALL, "");
    const TQsoRules rules(*ownPos, rule, pointsPerKm);
    const TPlainScorer scorer(rules, opt.Azimuth, std::localeconv()->decimal_point);

    int status = ExitOk;
    if (!IsMaidenheadLocator(own)) {
        out.Warn("the own locator '" + Cp1251ToUtf8(own)
            + "' is not a Maidenhead locator (AA00AA..RR99XX); computed as given");
        status = ExitNotLocator;
    }
    auto score = [&](std::string_view text, const char *what, std::size_t number) {
        switch (scorer.Score(text, out.Buffer())) {
        case TPlainScorer::TResult::Done:
            break;
        case TPlainScorer::TResult::Short:
            out.Warn(std::string(what) + ' ' + std::to_string(number) + ": '" + std::string(text)
                + "' has fewer than six characters; skipped");
            status = CombineStatus(status, ExitUnscored);
            break;
        case TPlainScorer::TResult::NotLocator:
            out.Warn(std::string(what) + ' ' + std::to_string(number) + ": '" + std::string(text)
                + "' is not a Maidenhead locator (AA00AA..RR99XX); computed as given");
            status = CombineStatus(status, ExitNotLocator);
            break;
        }
        out.FlushIfFull();
    };

    if (!opt.Args.empty()) {
        for (std::size_t i = 0; i < opt.Args.size(); ++i)
            score(opt.Args[i], "argument", i + 1);
        out.Flush();
        return status;
    }

    // Every complete line is answered before the next read, so a line's result is out before
    // more input is awaited, while a long input costs one write per block, not per line.
    LineReader in(STDIN_FILENO, [&] { out.Flush(); });
    std::size_t lineNo = 0;
    for (;;) {
        std::string_view line;
        const LineReader::Result r = in.Next(line);
        if (r == LineReader::Result::End)
            break;
        if (r == LineReader::Result::Error)
            Refuse(std::string("cannot read standard input: ") + SystemErrorText(in.ErrorNumber()));
        ++lineNo;
        if (r == LineReader::Result::Overlong) {
            out.Warn("line " + std::to_string(lineNo) + ": longer than "
                + std::to_string(LineReader::MaxLine) + " bytes, no locator; skipped");
            status = CombineStatus(status, ExitUnscored);
            continue;
        }
        if (line.find_first_not_of(" \t") == line.npos)
            continue;
        score(line, "line", lineNo);
    }
    out.Flush();
    return status;
}

int ScoreLogs(const TOptions &opt, TOutput &out)
{
    TEdiOptions eo;
    eo.Rule = opt.Rule == "iaru" ? TRule::Iaru : TRule::Vestrel;
    eo.Azimuth = opt.Azimuth;
    eo.SummaryOnly = opt.Summary;
    if (opt.Ppk)
        eo.PointsPerKm = PointsPerKm(*opt.Ppk, "--ppk");
    if (opt.Band)
        eo.Band = std::stoi(*opt.Band);
    if (opt.Own) {
        const std::string own = UpperCase1251(ShortString<6>(Utf8ToCp1251(*opt.Own)).str());
        if (!IsMaidenheadLocator(own))
            Refuse("the own locator '" + Cp1251ToUtf8(own)
                + "' is not a Maidenhead locator (AA00AA..RR99XX); give another --own");
        eo.Own = own;
    }
    TSettingsRead settings;
    bool settingsRead = false;
    eo.BandFigure = [&](int band, std::string &why) -> std::optional<std::int32_t> {
        if (!settingsRead) {
            settings.Load(opt.Ini);
            settingsRead = true;
        }
        if (!settings.Loaded) {
            why = settings.Error + "; give --ppk N";
            return std::nullopt;
        }
        return BandFigureOf(
            settings.Values.Points(BandIndex(band)).str(), band, settings.Path, why);
    };
    std::setlocale(LC_ALL, "");
    eo.DecimalSeparator = std::localeconv()->decimal_point;

    std::vector<std::string> files = opt.Args;
    if (files.empty())
        files.emplace_back("-");
    int status = ExitOk;
    for (const std::string &name : files) {
        int fd = STDIN_FILENO;
        TInput in;
        if (name != "-") {
            // Never through another user's link, never blocking on a FIFO or a device.
            in = OpenInput(name, false);
            if (in.Kind != TInput::TKind::File) {
                out.Warn(name + (in.Error ? ": cannot open: " : ": cannot read: ") + in.Why
                    + "; file skipped");
                status = CombineStatus(status, ExitUnscored);
                continue;
            }
            fd = in.Fd;
        }
        TEdiLog log(eo, name, out.Buffer());
        ScoreEdiFile(
            log, fd, [&] { out.Flush(); },
            [&] {
                if (!log.Err().empty()) {
                    out.WarnRaw(log.Err());
                    log.Err().clear();
                }
                out.FlushIfFull();
            });
        CloseInput(in);
        status = CombineStatus(status, log.Status());
    }
    out.Flush();
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    PrepareStandardStreams();
    TCommandLine::WriteErrorsNotSignals();
    const TOptions opt = ParseOptions(argc, argv);
    TOutput out(STDOUT_FILENO);
    return opt.Edi ? ScoreLogs(opt, out) : ScorePlain(opt, out);
}
