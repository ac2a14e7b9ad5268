// SPDX-License-Identifier: MIT
#include "qrb/EdiLog.h"

#include "core/Errors.h"
#include "core/SafeText.h"
#include "core/SettingsFile.h"
#include "core/TextConv.h"
#include "qrb/ExitStatus.h"

#include <charconv>

namespace {

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

std::string UpperAscii(std::string_view s)
{
    std::string out(s);
    for (char &c : out)
        c = UpperAscii(c);
    return out;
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
    , FName(SafePath(displayName))
    , FCellName(displayName == "-" ? std::string("-") : SafePathCell(displayName)) // standard input
    , FOut(&out)
{ }

void TEdiLog::Message(std::string_view text, std::size_t line)
{
    FErr += "vestrel-qrb: ";
    FErr += FName;
    if (line) {
        FErr += ':';
        FErr += std::to_string(line);
    }
    FErr += ": ";
    // Whatever the text holds (a band figure, a header value, a system message), it reaches a
    // terminal.
    AppendSafeField(FErr, text);
    FErr += '\n';
}

void TEdiLog::Line(std::string_view line) { FReader.Line(line); }

void TEdiLog::OverlongLine() { FReader.OverlongLine(); }

void TEdiLog::Header(const TEdiHeader &header)
{
    FCall = header.Call;
    FWwl = header.Wwl;
    FBand = header.Band;
    Prepare();
}

void TEdiLog::Problem(TEdiProblem problem, std::size_t line, std::string_view text)
{
    switch (problem) {
    case TEdiProblem::NotEdi:
        Skip(std::string(text));
        return;
    case TEdiProblem::SecondHeader:
        FUnscored = true;
        Message(std::string(text) + "; the rest is not scored", line);
        return;
    case TEdiProblem::ConflictingHeader:
        Skip("line " + std::to_string(line) + ": " + std::string(text));
        return;
    case TEdiProblem::RepeatedHeader:
        Message(text, line); // a warning: the records are scored
        return;
    case TEdiProblem::OverlongHeader:
    case TEdiProblem::ReadError:
        FUnscored = true;
        Message(text, line);
        return;
    }
}

void TEdiLog::Skip(const std::string &why)
{
    FState = TState::Skipped;
    FUnscored = true;
    Message(why + "; file skipped", 0);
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

void TEdiLog::Record(const TEdiRecord &record)
{
    if (FState != TState::Ready)
        return;
    ++FRecords;
    if (!record.Fault.empty()) {
        FUnscored = true;
        Message(std::string(record.Fault) + "; not scored", record.Line);
        return;
    }

    const std::string call = UpperAscii(record.Fields[EdiField::Call]);
    const std::string_view rawLoc = record.Fields[EdiField::Locator];
    const std::string_view claimText = record.Fields[EdiField::Points];
    const bool dupe = record.Dupe;
    const std::optional<std::string> loc = LocatorField(rawLoc);

    const std::optional<std::int64_t> claim = record.Claim;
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
    (*FOut) += FCellName;
    (*FOut) += ':';
    AppendInt((*FOut), static_cast<std::int64_t>(record.Line));
    (*FOut) += '\t';
    AppendSafeCell((*FOut), call);
    (*FOut) += '\t';
    AppendSafeCell((*FOut), loc ? std::string_view(*loc) : rawLoc);
    (*FOut) += '\t';
    if (score)
        (*FOut) += DistanceText(score->Km, FOpt.DecimalSeparator);
    (*FOut) += '\t';
    AppendSafeCell((*FOut), claimText);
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

void TEdiLog::ReadFailed(std::string_view why) { FReader.ReadFailed(why); }

void TEdiLog::Finish()
{
    FReader.Finish();
    if (FState != TState::Ready)
        return;
    (*FOut) += "#\t";
    (*FOut) += FCellName;
    (*FOut) += '\t';
    AppendSafeCell((*FOut), FCall);
    (*FOut) += '\t';
    (*FOut) += FOwn;
    (*FOut) += '\t';
    if (FBandNumber)
        (*FOut) += std::to_string(FBandNumber);
    else
        AppendSafeCell((*FOut), FBand);
    for (const std::int64_t n : { std::int64_t(FRecords), std::int64_t(FScored), FClaimedTotal,
             FComputedTotal, std::int64_t(FDiffLines) }) {
        (*FOut) += '\t';
        AppendInt((*FOut), n);
    }
    (*FOut) += '\t';
    if (FLongestKm >= 0) {
        AppendSafeCell((*FOut), FLongestCall);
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
    ReadEdiFile(log.Reader(), fd, std::move(beforeRead), afterLine);
    log.Finish();
    afterLine();
}
