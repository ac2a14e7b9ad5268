// SPDX-License-Identifier: MIT
#include "MainForm.h"

#include "Cp1251Text.h"
#include "Evaluation.h"
#include "PlatformTypes.h"
#include "QsoRules.h"
#include "TForm1.h"
#include "TextConv.h"
#include "TumEdit.h"
#include "TumNumberEdit.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QScopeGuard>
#include <array>
#include <cmath>
#include <limits>

TForm1 *Form1 = nullptr;
QString MyLocator;
QString Points144;
QString Points432;
QString Points1296;
TSettingsFile SettingsFile;
double LocLon = 0, LocLat = 0;
// No own position until a full own locator has been shown.
double MyLat = std::numeric_limits<double>::quiet_NaN();
double MyLon = std::numeric_limits<double>::quiet_NaN();
double QRB = 0;
std::int32_t PointsPerKm = 0;
SplitAngles LastSplit {};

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

void Remember(const TEvaluation &e)
{
    LocLon = e.Position.Lon;
    LocLat = e.Position.Lat;
    LastSplit = e.Split;
}

} // namespace

void ResetMainFormState()
{
    Form1 = nullptr;
    MyLocator.clear();
    Points144.clear();
    Points432.clear();
    Points1296.clear();
    SettingsFile = TSettingsFile();
    LocLon = LocLat = 0;
    MyLat = MyLon = std::numeric_limits<double>::quiet_NaN();
    QRB = 0;
    PointsPerKm = 0;
    LastSplit = {};
}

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

bool LoadSettings()
{
    ShortString<LocatorLength> locator(ToCp1251(MyLocator));
    ShortString<PointsLength> points144(ToCp1251(Points144));
    ShortString<PointsLength> points432(ToCp1251(Points432));
    ShortString<PointsLength> points1296(ToCp1251(Points1296));
    // Also when a read fails: what was read up to there is kept.
    const auto take = qScopeGuard([&] {
        MyLocator = FromCp1251(locator);
        Points144 = FromCp1251(points144);
        Points432 = FromCp1251(points432);
        Points1296 = FromCp1251(points1296);
    });
    return SettingsFile.Load(locator, points144, points432, points1296);
}

void SaveSettings(const QString &myLocator, const QString &points144, const QString &points432,
    const QString &points1296)
{
    SettingsFile.Save(
        ToCp1251(myLocator), ToCp1251(points144), ToCp1251(points432), ToCp1251(points1296));
}

void ShowMyPosition()
{
    TForm1 *f = Form1;
    f->umEdit1->setText(MyLocator);
    ShowWarning(f->umEdit1, NotALocator(f->umEdit1->text()));
    // The locator as the box shows it, in capitals: a file may hold it in small letters.
    const auto own = Evaluate(ToCp1251(f->umEdit1->text()));
    if (!own) {
        // Too short to name a place: no own position until a full locator is set.
        MyLat = MyLon = std::numeric_limits<double>::quiet_NaN();
        for (TumNumberEdit *box : { f->umNumberEdit1, f->umNumberEdit2, f->umNumberEdit3,
                 f->umNumberEdit4, f->umNumberEdit5, f->umNumberEdit6 })
            box->setText(QStringLiteral("0"));
        f->Label5->clear();
        f->Label9->clear();
        return;
    }
    Remember(*own);
    MyLat = LocLat;
    MyLon = LocLon;
    ShowAngle({ f->umNumberEdit1, f->umNumberEdit2, f->umNumberEdit3 }, f->Label5, own->Lat);
    ShowAngle({ f->umNumberEdit4, f->umNumberEdit5, f->umNumberEdit6 }, f->Label9, own->Lon);
}

void ShowPoints()
{
    Form1->umNumberEdit14->setText(
        QString::fromStdString(IntToStr(ContestPoints(QRB, PointsPerKm))));
}

bool EvaluateCorrespondent(const QString &locator)
{
    TForm1 *f = Form1;
    std::optional<TQsoRules> rules;
    if (!std::isnan(MyLat) && !std::isnan(MyLon))
        rules.emplace(LocatorPosition { MyLon, MyLat }, TRule::Vestrel, std::nullopt);
    const auto e = Evaluate(ToCp1251(locator), rules ? &*rules : nullptr);
    if (!e)
        return false;
    Remember(*e);
    ShowAngle({ f->umNumberEdit7, f->umNumberEdit8, f->umNumberEdit9 }, f->Label18, e->Lat);
    ShowAngle({ f->umNumberEdit10, f->umNumberEdit11, f->umNumberEdit12 }, f->Label19, e->Lon);
    if (e->Score) {
        QRB = e->Score->Km;
        const std::string separator = QLocale().decimalPoint().toStdString();
        f->umEdit3->setText(QString::fromStdString(DistanceText(QRB, separator)));
    } else {
        // No own position: there is no distance to show.
        QRB = 0;
        f->umEdit3->clear();
    }
    f->umEdit2->setText(locator);
    ShowWarning(f->umEdit2, NotALocator(locator));
    return true;
}

bool ProcessCorrespondent(QLineEdit *box)
{
    if (!EvaluateCorrespondent(box->text()))
        return false;
    box->clear();
    box->setFocus();
    return true;
}
