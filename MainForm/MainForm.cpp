// SPDX-License-Identifier: MIT
#include "MainForm/MainForm.h"

#include "MainForm/TForm1.h"
#include "core/Evaluation.h"
#include "core/QsoRules.h"
#include "core/TextConv.h"
#include "platform/Cp1251Text.h"
#include "platform/PlatformTypes.h"
#include "umEdit/TumEdit.h"
#include "umEdit/TumNumberEdit.h"
#include "widgets/TLMDEdit.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QStringList>
#include <array>
#include <cmath>
#include <limits>

namespace {

QString Digits(const TNumberText &text)
{
    const std::string_view v = text.View();
    return QString::fromLatin1(v.data(), static_cast<qsizetype>(v.size()));
}

// The display rule: absolute values in the three boxes, the hemisphere in the label.
void ShowAngle(const std::array<TumNumberEdit *, 3> &boxes, QLabel *label, const TAngleTexts &texts)
{
    boxes[0]->setText(Digits(texts.Deg));
    boxes[1]->setText(Digits(texts.Min));
    boxes[2]->setText(Digits(texts.Sec));
    label->setText(QString::fromUtf8(texts.Label));
}

} // namespace

void ShowWarning(QWidget *box, const QString &why)
{
    const bool on = !why.isEmpty();
    const QColor color = on ? Colors::clYellow() : Colors::clLime();
    if (auto *edit = qobject_cast<TumEdit *>(box)) {
        edit->SetFontColor(color);
    } else {
        QPalette p = box->palette();
        p.setColor(QPalette::Text, color);
        box->setPalette(p);
    }
    // The box's own tooltip is kept for when the cue goes.
    const char *own = "vestrelOwnToolTip";
    if (!box->property(own).isValid())
        box->setProperty(own, box->toolTip());
    box->setToolTip(on ? why : box->property(own).toString());
    box->setAccessibleDescription(why);
    if (on)
        QApplication::beep();
}

namespace {
// The cue of a locator box: empty for a locator from AA00AA to RR99XX.
QString NotALocator(const QString &shown)
{
    if (IsMaidenheadLocator(ToCp1251(shown)))
        return {};
    return QStringLiteral("Это не WW-Locator (AA00AA..RR99XX): вычислено как есть");
}
} // namespace

bool TForm1::LoadSettings()
{
    // Also when a read fails: what was read up to there is kept.
    return SettingsFile.Load(Settings);
}

void TForm1::ShowMyPosition()
{
    umEdit1->setText(FromCp1251(Settings.OwnLocator()));
    // The locator as the box shows it: in capitals, as vestrel-qrb scores from it.
    const auto own = Evaluate(ToCp1251(umEdit1->text()));
    ShowWarning(umEdit1,
        own ? NotALocator(umEdit1->text())
            : QStringLiteral("Меньше шести знаков: своя позиция не вычислена"));
    if (!own) {
        // Too short to name a place: no own position until a full locator is set.
        MyLat = MyLon = std::numeric_limits<double>::quiet_NaN();
        FRules.reset();
        for (TumNumberEdit *box : { umNumberEdit1, umNumberEdit2, umNumberEdit3, umNumberEdit4,
                 umNumberEdit5, umNumberEdit6 })
            box->setText(QStringLiteral("0"));
        Label5->clear();
        Label9->clear();
        return;
    }
    MyLat = own->Position.Lat;
    MyLon = own->Position.Lon;
    MakeRules();
    ShowAngle({ umNumberEdit1, umNumberEdit2, umNumberEdit3 }, Label5, own->Lat);
    ShowAngle({ umNumberEdit4, umNumberEdit5, umNumberEdit6 }, Label9, own->Lon);
}

void TForm1::MakeRules()
{
    if (std::isnan(MyLat) || std::isnan(MyLon))
        FRules.reset();
    else
        FRules.emplace(LocatorPosition { MyLon, MyLat }, TRule::Vestrel, PointsPerKm);
}

void TForm1::ShowPoints()
{
    umNumberEdit14->setText(QString::fromStdString(IntToStr(ContestPoints(QRB, PointsPerKm))));
}

bool TForm1::EvaluateCorrespondent(const QString &locator)
{
    const auto e = Evaluate(ToCp1251(locator), FRules ? &*FRules : nullptr);
    if (!e)
        return false;
    ShowAngle({ umNumberEdit7, umNumberEdit8, umNumberEdit9 }, Label18, e->Lat);
    ShowAngle({ umNumberEdit10, umNumberEdit11, umNumberEdit12 }, Label19, e->Lon);
    if (e->Score) {
        QRB = e->Score->Km;
        const std::string separator = QLocale().decimalPoint().toStdString();
        umEdit3->setText(QString::fromStdString(DistanceText(QRB, separator)));
        umNumberEdit14->setText(QString::fromStdString(IntToStr(e->Score->Points)));
    } else {
        // No own position: there is no distance to show, and no points.
        QRB = 0;
        umEdit3->clear();
        ShowPoints();
    }
    umEdit2->setText(locator);
    // The box may show a longer text cut off (a pasted "KO85UR 599 001"): the cue names the
    // six characters that were evaluated.
    QStringList cues { NotALocator(locator) };
    if (locator.size() > LocatorLength)
        cues.append(
            QStringLiteral("Вычислены только первые шесть знаков: ") + locator.left(LocatorLength));
    cues.removeAll(QString());
    ShowWarning(umEdit2, cues.join(u'\n'));
    return true;
}

bool TForm1::ProcessCorrespondent()
{
    if (!EvaluateCorrespondent(LMDEdit1->text()))
        return false;
    LMDEdit1->clear();
    LMDEdit1->setFocus();
    return true;
}
