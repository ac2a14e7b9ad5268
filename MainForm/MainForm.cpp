#include "MainForm.h"

#include "Cp1251.h"
#include "Evaluation.h"
#include "QsoRules.h"
#include "TForm1.h"
#include "TextConv.h"
#include "TumEdit.h"
#include "TumNumberEdit.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <array>
#include <cmath>
#include <limits>

TForm1 *Form1 = nullptr;
ShortString<6> MyLocator;
ShortString<4> Points144;
ShortString<4> Points432;
ShortString<4> Points1296;
TSettingsFile SettingsFile;
double LocLon = 0, LocLat = 0;
// No own position until a full own locator has been shown.
double MyLat = std::numeric_limits<double>::quiet_NaN();
double MyLon = std::numeric_limits<double>::quiet_NaN();
double QRB = 0;
std::int32_t PointsPerKm = 0;
SplitAngles LastSplit {};

namespace {

QString FromUtf8(const std::string &text) { return QString::fromStdString(text); }

// The display rule: absolute values in the three boxes, the hemisphere in the label.
void ShowAngle(const std::array<TumNumberEdit *, 3> &boxes, QLabel *label, const TAngleTexts &texts)
{
    boxes[0]->setText(FromUtf8(texts.Deg));
    boxes[1]->setText(FromUtf8(texts.Min));
    boxes[2]->setText(FromUtf8(texts.Sec));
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
    MyLocator = "";
    Points144 = "";
    Points432 = "";
    Points1296 = "";
    SettingsFile = TSettingsFile();
    LocLon = LocLat = 0;
    MyLat = MyLon = std::numeric_limits<double>::quiet_NaN();
    QRB = 0;
    PointsPerKm = 0;
    LastSplit = {};
}

void ShowMyPosition()
{
    TForm1 *f = Form1;
    f->umEdit1->setText(QString::fromStdString(Cp1251ToUtf8(MyLocator)));
    const auto own = Evaluate(MyLocator);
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
    const auto e = Evaluate(Utf8ToCp1251(locator.toStdString()), rules ? &*rules : nullptr);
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
