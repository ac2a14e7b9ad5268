#include "PlainScorer.h"

#include "Cp1251.h"
#include "SafeText.h"
#include "TextConv.h"

#include <charconv>
#include <cstdint>
#include <cstdlib>

namespace {

void AppendInt(std::string &out, std::int64_t n)
{
    char buf[24];
    out.append(buf, std::to_chars(buf, buf + sizeof buf, n).ptr);
}

void AppendAngle(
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

} // namespace

TPlainScorer::TPlainScorer(const TQsoRules &rules, bool azimuth, std::string decimalSeparator)
    : FRules(rules)
    , FAzimuth(azimuth)
    , FSeparator(std::move(decimalSeparator))
{ }

TPlainScorer::TResult TPlainScorer::Score(std::string_view utf8, std::string &out) const
{
    const std::string text = UpperCase1251(Utf8ToCp1251(utf8));
    const std::optional<LocatorPosition> pos = DecodeLocator(text);
    if (!pos)
        return TResult::Short;
    const SplitAngles s = SplitToDMS(pos->Lat, pos->Lon);
    const TQsoScore score = FRules.Score(*pos, FAzimuth);

    AppendSafeField(out, Cp1251ToUtf8(text));
    AppendAngle(out, s.LatDeg, s.LatMin, s.LatSec, LatLabel(pos->Lat));
    AppendAngle(out, s.LonDeg, s.LonMin, s.LonSec, LonLabel(pos->Lon));
    out += '\t';
    out += DistanceText(score.Km, FSeparator);
    if (FRules.HasPoints()) {
        out += '\t';
        AppendInt(out, score.Points);
    }
    if (FAzimuth) {
        out += '\t';
        out += BearingText(score.Bearing);
    }
    out += '\n';
    return IsMaidenheadLocator(text) ? TResult::Done : TResult::NotLocator;
}
