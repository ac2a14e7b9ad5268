// SPDX-License-Identifier: MIT
#include "qrb/PlainScorer.h"

#include "core/Cp1251.h"
#include "core/Evaluation.h"
#include "core/SafeText.h"
#include "core/TextConv.h"

#include <cstdint>

namespace {

void AppendAngle(std::string &out, const TAngleTexts &t)
{
    out += '\t';
    out += t.Deg.View();
    out += ' ';
    out += t.Min.View();
    out += ' ';
    out += t.Sec.View();
    out += ' ';
    out += t.Label;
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
    const std::optional<TEvaluation> e = Evaluate(text, &FRules, FAzimuth);
    if (!e)
        return TResult::Short;
    const TQsoScore &score = *e->Score;

    AppendSafeCell(out, Cp1251ToUtf8(text));
    AppendAngle(out, e->Lat);
    AppendAngle(out, e->Lon);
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
