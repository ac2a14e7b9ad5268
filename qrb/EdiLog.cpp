// SPDX-License-Identifier: MIT
#include "qrb/EdiLog.h"

#include "core/Errors.h"
#include "core/SafeText.h"
#include "core/SettingsFile.h"
#include "core/TextConv.h"
#include "edi/LineReader.h"
#include "qrb/ExitStatus.h"

#include <charconv>
#include <cstring>

namespace {

// The fields of a QSO record (0-based), in REG1TEST order.
constexpr std::size_t FieldCall = 2;
constexpr std::size_t FieldLocator = 9;
constexpr std::size_t FieldPoints = 10;
constexpr std::size_t FieldDupe = 14;
constexpr std::size_t MinFields = FieldPoints + 1; // up to the claimed points

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

std::string UpperAscii(std::string_view s)
{
    std::string out(s);
    for (char &c : out)
        c = UpperAscii(c);
    return out;
}

bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (UpperAscii(a[i]) != UpperAscii(b[i]))
            return false;
    return true;
}

// A claimed points text as a number; none when it is not a plain decimal integer.
std::optional<std::int64_t> ClaimValue(std::string_view text)
{
    text = EdiTrim(text);
    if (!text.empty() && text[0] == '+')
        text.remove_prefix(1);
    std::int64_t v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size())
        return std::nullopt;
    if (v < -1000000000 || v > 1000000000) // keeps the total far from overflow
        return std::nullopt;
    return v;
}

// A six-character Maidenhead locator in upper case, or none.
std::optional<std::string> LocatorField(std::string_view text)
{
    std::string loc = UpperAscii(EdiTrim(text));
    if (loc.size() != 6 || !IsMaidenheadLocator(loc))
        return std::nullopt;
    return loc;
}

} // namespace

int BandFromEdi(std::string_view pband)
{
    const int key = EdiBandKey(pband);
    return key == 144 || key == 432 || key == 1296 ? key : 0;
}

TEdiLog::TEdiLog(const TEdiOptions &options, std::string_view displayName, std::string &out)
    : FOpt(options)
    , FName(SafeField(displayName))
    , FOut(&out)
{ }

void TEdiLog::Message(std::string_view text, bool withLine)
{
    FErr += "vestrel-qrb: ";
    FErr += FName;
    if (withLine) {
        FErr += ':';
        FErr += std::to_string(FLineNo);
    }
    FErr += ": ";
    // Whatever the text holds (a band figure, a header value, a system message), it reaches a
    // terminal.
    AppendSafeField(FErr, text);
    FErr += '\n';
}

void TEdiLog::Line(std::string_view line)
{
    ++FLineNo;
    std::string_view key, value;
    const TEdiReader::TKind kind = FReader.Next(line, key, value);
    // Header lines after the first record (a second header in one file) change nothing: the
    // records were already scored against the first.
    if (kind == TEdiReader::TKind::Header && FState == TState::Pending)
        HeaderLine(key, value);
    else if (kind == TEdiReader::TKind::Record)
        Record(line);
}

void TEdiLog::OverlongLine()
{
    ++FLineNo;
    if (FReader.InHeader() && FState == TState::Pending) {
        // A header value lost (an own locator, a call) must not pass unnoticed.
        FUnscored = true;
        Message(
            "a header line longer than " + std::to_string(LineReader::MaxLine) + " bytes; not read",
            true);
    }
    if (FReader.InRecords() && FState != TState::Skipped) {
        ++FRecords;
        FUnscored = true;
        Message("longer than " + std::to_string(LineReader::MaxLine) + " bytes; not scored", true);
    }
}

void TEdiLog::HeaderLine(std::string_view key, std::string_view value)
{
    if (EqualNoCase(key, "PCall"))
        FCall = value;
    else if (EqualNoCase(key, "PWWLo"))
        FWwl = value;
    else if (EqualNoCase(key, "PBand"))
        FBand = value;
}

void TEdiLog::Skip(const std::string &why)
{
    FState = TState::Skipped;
    FUnscored = true;
    Message(why + "; file skipped", false);
}

// Decides, once, what the records are scored against: the own position and the points rule.
bool TEdiLog::Prepare()
{
    if (FState != TState::Pending)
        return FState == TState::Ready;
    std::optional<std::string> own = FOpt.Own;
    if (!own) {
        own = LocatorField(FWwl);
        if (!own) {
            Skip(FWwl.empty() ? std::string("no own locator (PWWLo); give --own LOCATOR")
                              : "the own locator (PWWLo) '" + FWwl
                        + "' is not AA00AA..RR99XX; give --own LOCATOR");
            return false;
        }
    }
    FOwn = *own; // the summary shows the locator the records were scored from
    FBandNumber = FOpt.Band ? *FOpt.Band : BandFromEdi(FBand);
    std::optional<std::int32_t> ppk = FOpt.PointsPerKm;
    if (FOpt.Rule == TRule::Vestrel && !ppk) {
        if (FBandNumber == 0) {
            Skip("the band (PBand) '" + FBand + "' is not 144, 432 or 1296 MHz; give --ppk N");
            return false;
        }
        std::string why;
        ppk = FOpt.BandFigure ? FOpt.BandFigure(FBandNumber, why) : std::nullopt;
        if (!ppk) {
            Skip(why.empty() ? std::string("no points per kilometre; give --ppk N") : why);
            return false;
        }
    }
    // The own locator is a checked six-character one, so it always decodes.
    FRules.emplace(*DecodeLocator(*own), FOpt.Rule, ppk);
    FState = TState::Ready;
    return true;
}

void TEdiLog::Record(std::string_view line)
{
    if (!Prepare())
        return;
    ++FRecords;

    std::string_view fields[FieldDupe + 1];
    const std::size_t count = SplitEdiRecord(line, fields, std::size(fields));
    if (count < MinFields) {
        FUnscored = true;
        Message("a QSO record needs at least " + std::to_string(MinFields)
                + " fields, this one has " + std::to_string(count) + "; not scored",
            true);
        return;
    }

    const std::string call = UpperAscii(EdiTrim(fields[FieldCall]));
    const std::string_view rawLoc = EdiTrim(fields[FieldLocator]);
    const std::string_view claimText = EdiTrim(fields[FieldPoints]);
    const bool dupe = count > FieldDupe && EqualNoCase(EdiTrim(fields[FieldDupe]), "D");
    const std::optional<std::string> loc = LocatorField(rawLoc);

    const std::optional<std::int64_t> claim = ClaimValue(claimText);
    const char *status;
    bool differs = false;
    std::int32_t points = 0;
    std::optional<TQsoScore> score;
    if (loc)
        score = FRules->Score(*DecodeLocator(*loc), FOpt.Azimuth);
    if (dupe) {
        status = "dupe";
    } else if (!loc) {
        status = "badloc";
    } else if (!FCounted.Insert(call)) {
        status = "repeat";
    } else {
        points = score->Points;
        ++FScored;
        differs = !claim || *claim != points;
        status = differs ? "diff" : "ok";
        if (score->Km > FLongestKm) {
            FLongestKm = score->Km;
            FLongestCall = call;
            FLongestLoc = *loc;
        }
    }
    // A claim that differs counts for the exit status whatever the record's status (a dupe
    // that claims points is as wrong as a miscounted distance); the summary counts diff lines.
    if (!claim || *claim != points)
        FDiffers = true;
    if (differs)
        ++FDiffLines;
    FClaimedTotal += claim.value_or(0);
    FComputedTotal += points;

    if (FOpt.SummaryOnly)
        return;
    (*FOut) += FName;
    (*FOut) += ':';
    AppendInt((*FOut), static_cast<std::int64_t>(FLineNo));
    (*FOut) += '\t';
    AppendSafeField((*FOut), call);
    (*FOut) += '\t';
    AppendSafeField((*FOut), loc ? std::string_view(*loc) : rawLoc);
    (*FOut) += '\t';
    if (score)
        (*FOut) += DistanceText(score->Km, FOpt.DecimalSeparator);
    (*FOut) += '\t';
    AppendSafeField((*FOut), claimText);
    (*FOut) += '\t';
    AppendInt((*FOut), points);
    (*FOut) += '\t';
    (*FOut) += status;
    if (FOpt.Azimuth) {
        (*FOut) += '\t';
        if (score)
            (*FOut) += BearingText(score->Bearing);
    }
    (*FOut) += '\n';
}

void TEdiLog::ReadFailed(std::string_view why)
{
    FUnscored = true;
    Message(std::string("cannot read: ") + std::string(why), false);
}

void TEdiLog::Finish()
{
    // A file without a records section (a text file, a binary file) is no log; scoring it would
    // pass it as a log without QSOs.
    if (!FReader.RecordsSeen() && FState == TState::Pending) {
        Skip("not an EDI log (no [QSORecords section)");
        return;
    }
    if (!Prepare())
        return;
    (*FOut) += "#\t";
    (*FOut) += FName;
    (*FOut) += '\t';
    AppendSafeField((*FOut), FCall);
    (*FOut) += '\t';
    (*FOut) += FOwn;
    (*FOut) += '\t';
    if (FBandNumber)
        (*FOut) += std::to_string(FBandNumber);
    else
        AppendSafeField((*FOut), FBand);
    for (const std::int64_t n : { std::int64_t(FRecords), std::int64_t(FScored), FClaimedTotal,
             FComputedTotal, std::int64_t(FDiffLines) }) {
        (*FOut) += '\t';
        AppendInt((*FOut), n);
    }
    (*FOut) += '\t';
    if (FLongestKm >= 0) {
        AppendSafeField((*FOut), FLongestCall);
        (*FOut) += '\t';
        (*FOut) += FLongestLoc;
        (*FOut) += '\t';
        (*FOut) += DistanceText(FLongestKm, FOpt.DecimalSeparator);
    } else {
        (*FOut) += "\t\t"; // no QSO scored: the three fields are empty
    }
    (*FOut) += '\n';
}

int TEdiLog::Status() const
{
    if (FUnscored)
        return ExitUnscored;
    return FDiffers ? ExitClaimsDiffer : ExitOk;
}

std::optional<std::int32_t> BandFigureOf(
    std::string_view figure, int band, const std::string &file, std::string &why)
{
    try {
        return StrToInt(figure);
    } catch (const EConvertError &e) {
        why = "the " + std::to_string(band) + " MHz figure in " + file + ": " + e.what();
        return std::nullopt;
    }
}

void ScoreEdiFile(
    TEdiLog &log, int fd, std::function<void()> beforeRead, const std::function<void()> &afterLine)
{
    LineReader in(fd, std::move(beforeRead), LineReader::TLineEnd::CrToo);
    for (;;) {
        std::string_view line;
        const LineReader::Result r = in.Next(line);
        if (r == LineReader::Result::End)
            break;
        if (r == LineReader::Result::Error) {
            log.ReadFailed(std::strerror(in.ErrorNumber()));
            afterLine();
            return;
        }
        if (r == LineReader::Result::Overlong)
            log.OverlongLine();
        else
            log.Line(line);
        afterLine();
    }
    log.Finish();
    afterLine();
}
