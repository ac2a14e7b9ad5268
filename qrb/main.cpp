// vestrel-qrb: positions and distances of correspondents' WW-Locators from the own one, with the
// window's arithmetic and texts, for a terminal or a script.

#include "Cp1251.h"
#include "Errors.h"
#include "Locator.h"
#include "SettingsFile.h"
#include "TextConv.h"
#include "VestrelVersion.h"

#include <cerrno>
#include <charconv>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::string_view Usage
    = "Usage: vestrel-qrb [--own LOCATOR] [--band 144|432|1296 | --ppk N] [LOCATOR ...]\n"
      "Position and distance (QRB) of each correspondent's WW-Locator, as the Vestrel window\n"
      "shows them.\n"
      "\n"
      "  --own LOCATOR  own locator (default: the first line of Vestrel.ini in the current\n"
      "                 directory)\n"
      "  --band B       add the contest points, with the points per kilometre of band B\n"
      "                 (144, 432 or 1296 MHz) from Vestrel.ini\n"
      "  --ppk N        add the contest points, with N points per kilometre\n"
      "  --help         show this text\n"
      "  --version      show the version\n"
      "\n"
      "The correspondents are the LOCATOR arguments or, without any, the lines of standard\n"
      "input, one locator a line (blank lines are skipped). One line is written for each:\n"
      "  LOCATOR<TAB>DEG MIN SEC с.ш.|ю.ш.<TAB>DEG MIN SEC в.д.|з.д.<TAB>KM[<TAB>POINTS]\n"
      "The decimal separator of KM is that of the locale (LC_NUMERIC).\n"
      "\n"
      "Exit status: 0 all done; 1 a correspondent shorter than six characters was skipped\n"
      "(named on standard error); 2 a bad option or a missing own locator or settings file.\n";

const char *const SettingsName = "Vestrel.ini";

// Writes to a descriptor in large blocks; a failed write ends the program with status 2.
class Output
{
public:
    explicit Output(int fd)
        : FFd(fd)
    {
        FBuf.reserve(BlockSize * 2);
    }
    std::string &Buffer() { return FBuf; }
    void FlushIfFull()
    {
        if (FBuf.size() >= BlockSize)
            Flush();
    }
    void Flush()
    {
        std::size_t done = 0;
        while (done < FBuf.size()) {
            const ssize_t n = ::write(FFd, FBuf.data() + done, FBuf.size() - done);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                std::fprintf(
                    stderr, "vestrel-qrb: cannot write the output: %s\n", std::strerror(errno));
                std::exit(2);
            }
            done += static_cast<std::size_t>(n);
        }
        FBuf.clear();
    }

private:
    static constexpr std::size_t BlockSize = 64 * 1024;
    int FFd;
    std::string FBuf;
};

[[noreturn]] void Refuse(const std::string &message)
{
    std::fprintf(stderr, "vestrel-qrb: %s\n", message.c_str());
    std::exit(2);
}

void AppendInt(std::string &out, std::int64_t n)
{
    char buf[24];
    out.append(buf, std::to_chars(buf, buf + sizeof buf, n).ptr);
}

// Scores correspondents against one own position, with the window's steps: upper-casing as the
// Enter key does, decoding of the first six characters, splitting, distance stored as a double,
// its text, and the points as ShowPoints forms them.
class Scorer
{
public:
    Scorer(const LocatorPosition &own, std::optional<std::int32_t> pointsPerKm,
        std::string decimalSeparator)
        : FOrigin(MakeQRBOrigin(own.Lon, own.Lat))
        , FPointsPerKm(pointsPerKm)
        , FSeparator(std::move(decimalSeparator))
    { }

    // Appends the result line for one correspondent (UTF-8 text) to out; false, appending
    // nothing, when it has fewer than six characters.
    bool Score(std::string_view utf8, std::string &out) const
    {
        const std::string text = UpperCase1251(Utf8ToCp1251(utf8));
        const std::optional<LocatorPosition> pos = DecodeLocator(text);
        if (!pos)
            return false;
        const SplitAngles s = SplitToDMS(pos->Lat, pos->Lon);
        const auto qrb = static_cast<double>(CalcQRB(FOrigin, pos->Lon, pos->Lat));

        out += Cp1251ToUtf8(text);
        AppendAngle(out, s.LatDeg, s.LatMin, s.LatSec, LatLabel(pos->Lat));
        AppendAngle(out, s.LonDeg, s.LonMin, s.LonSec, LonLabel(pos->Lon));
        out += '\t';
        out += DistanceText(qrb, FSeparator);
        if (FPointsPerKm) {
            // 32-bit product with wrap-around, as the window's integer arithmetic gives it; a
            // distance is at most 20003 km.
            const auto whole = static_cast<std::int32_t>(qrb);
            const auto points = static_cast<std::int32_t>(
                static_cast<std::uint32_t>(whole) * static_cast<std::uint32_t>(*FPointsPerKm));
            out += '\t';
            AppendInt(out, points);
        }
        out += '\n';
        return true;
    }

private:
    static void AppendAngle(
        std::string &out, std::int32_t deg, std::int32_t min, std::int32_t sec, const char *label)
    {
        out += '\t';
        AppendInt(out, std::abs(static_cast<std::int64_t>(deg)));
        out += ' ';
        AppendInt(out, std::abs(static_cast<std::int64_t>(min)));
        out += ' ';
        AppendInt(out, std::abs(static_cast<std::int64_t>(sec)));
        out += ' ';
        out += label;
    }

    QRBOrigin FOrigin;
    std::optional<std::int32_t> FPointsPerKm;
    std::string FSeparator;
};

void ReportShort(Output &out, const char *what, std::size_t number, std::string_view text)
{
    out.Flush(); // keep the order of results and messages on a shared terminal
    std::fprintf(stderr, "vestrel-qrb: %s %zu: '%.*s' has fewer than six characters; skipped\n",
        what, number, static_cast<int>(text.size()), text.data());
}

bool IsBlank(std::string_view line) { return line.find_first_not_of(" \t") == line.npos; }

// Reads standard input in blocks and answers every complete line before the next read, so a
// line's result is out before more input is awaited, while a long input costs one write per
// block, not per line. Memory stays bounded: a line longer than MaxLine is skipped with a message.
int ScoreStdin(const Scorer &scorer, Output &out)
{
    constexpr std::size_t MaxLine = 64 * 1024;
    int status = 0;
    std::vector<char> block(64 * 1024);
    std::string pending; // the unfinished last line of the input read so far
    bool overlong = false;
    std::size_t lineNo = 0;

    auto finishLine = [&](std::string_view line) {
        ++lineNo;
        if (overlong) {
            overlong = false;
            out.Flush();
            std::fprintf(stderr,
                "vestrel-qrb: line %zu: longer than %zu bytes, no locator; skipped\n", lineNo,
                MaxLine);
            status = 1;
            return;
        }
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (IsBlank(line))
            return;
        if (!scorer.Score(line, out.Buffer())) {
            ReportShort(out, "line", lineNo, line);
            status = 1;
        }
        out.FlushIfFull();
    };

    for (;;) {
        out.Flush();
        const ssize_t n = ::read(STDIN_FILENO, block.data(), block.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Refuse(std::string("cannot read standard input: ") + std::strerror(errno));
        }
        if (n == 0)
            break;
        std::string_view data(block.data(), static_cast<std::size_t>(n));
        std::size_t nl;
        while ((nl = data.find('\n')) != data.npos) {
            if (pending.empty()) {
                finishLine(data.substr(0, nl));
            } else {
                if (!overlong)
                    pending.append(data.substr(0, nl));
                finishLine(pending);
                pending.clear();
            }
            data.remove_prefix(nl + 1);
        }
        if (!overlong)
            pending.append(data);
        if (pending.size() > MaxLine) {
            overlong = true;
            pending.clear();
        }
    }
    if (overlong || !pending.empty())
        finishLine(pending);
    out.Flush();
    return status;
}

struct Options
{
    std::optional<std::string> Own, Band, Ppk;
    std::vector<std::string> Locators;
};

Options ParseOptions(int argc, char **argv)
{
    Options o;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (optionsEnded || arg.empty() || arg[0] != '-') {
            o.Locators.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            std::fwrite(Usage.data(), 1, Usage.size(), stdout);
            std::exit(0);
        }
        if (arg == "--version") {
            std::fputs("vestrel-qrb " VESTREL_VERSION "\n", stdout);
            std::exit(0);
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
        else
            Refuse("unknown option '" + std::string(arg) + "'; see vestrel-qrb --help");
        if (!hasValue) {
            if (i + 1 >= argc)
                Refuse("option " + std::string(name) + " needs a value; see vestrel-qrb --help");
            value = argv[++i];
        }
        *target = std::string(value);
    }
    if (o.Band && o.Ppk)
        Refuse("give either --band or --ppk, not both");
    if (o.Band && *o.Band != "144" && *o.Band != "432" && *o.Band != "1296")
        Refuse("unknown band '" + *o.Band + "'; give --band 144, 432 or 1296");
    return o;
}

} // namespace

int main(int argc, char **argv)
{
    const Options opt = ParseOptions(argc, argv);

    // The settings file, read as the window reads it, when the own locator or a band needs it.
    ShortString<6> fileLocator;
    ShortString<4> points[3];
    if (!opt.Own || opt.Band) {
        TSettingsFile settings;
        settings.Assign(SettingsName);
        bool loaded = false;
        try {
            loaded = settings.Load(fileLocator, points[0], points[1], points[2]);
        } catch (const EInOutError &e) {
            Refuse(std::string("cannot read ") + SettingsName + ": " + e.what());
        }
        if (!loaded)
            Refuse(std::string("cannot open ") + SettingsName + " in the current directory; "
                + (opt.Band ? "give --ppk N instead of --band" : "give --own LOCATOR"));
    }

    // An own locator given here is taken as the settings prompt takes it: cut to six
    // characters, then upper-cased.
    const std::string own
        = opt.Own ? UpperCase1251(ShortString<6>(Utf8ToCp1251(*opt.Own)).str()) : fileLocator.str();
    const std::optional<LocatorPosition> ownPos = DecodeLocator(own);
    if (!ownPos)
        Refuse("the own locator '" + Cp1251ToUtf8(own) + "' has fewer than six characters; "
            + (opt.Own ? "give a six-character --own LOCATOR"
                       : "give --own LOCATOR or set it in Vestrel.ini"));

    // The points per kilometre, converted as the window converts a band's figure when the band
    // is picked, with the window's message on failure.
    std::optional<std::int32_t> pointsPerKm;
    if (opt.Ppk) {
        try {
            // The argument is UTF-8; the figure is read as the window reads its texts.
            pointsPerKm = StrToInt(Utf8ToCp1251(*opt.Ppk));
        } catch (const EConvertError &e) {
            Refuse(e.what()); // the message is UTF-8
        }
    } else if (opt.Band) {
        const int band = *opt.Band == "144" ? 0 : *opt.Band == "432" ? 1 : 2;
        try {
            pointsPerKm = StrToInt(points[band].str());
        } catch (const EConvertError &e) {
            Refuse(e.what()); // the message is UTF-8
        }
    }

    std::setlocale(LC_ALL, "");
    const std::string separator = std::localeconv()->decimal_point;

    const Scorer scorer(*ownPos, pointsPerKm, separator);
    Output out(STDOUT_FILENO);
    if (opt.Locators.empty())
        return ScoreStdin(scorer, out);

    int status = 0;
    for (std::size_t i = 0; i < opt.Locators.size(); ++i) {
        if (!scorer.Score(opt.Locators[i], out.Buffer())) {
            ReportShort(out, "argument", i + 1, opt.Locators[i]);
            status = 1;
        }
    }
    out.Flush();
    return status;
}
