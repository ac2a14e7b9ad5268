#include "MainForm.h"

#include "Cp1251.h"
#include "Locator.h"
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
std::int32_t LatDeg = 0, LatMin = 0, LatSec = 0, LonDeg = 0, LonMin = 0, LonSec = 0;
double LatMinutes = 0, LonMinutes = 0;

namespace {

QString FromBytes(std::string_view bytes) { return QString::fromStdString(Cp1251ToUtf8(bytes)); }

// Decimal text of the absolute value of a split part (the sign is told by the label).
QString AbsText(std::int32_t v)
{
    return QString::number(v < 0 ? -static_cast<qint64>(v) : static_cast<qint64>(v));
}

// The display rule: absolute values in the three boxes, the hemisphere in the label.
void ShowAngle(const std::array<TumNumberEdit *, 3> &boxes, QLabel *label, std::int32_t deg,
    std::int32_t min, std::int32_t sec, const char *hemisphere)
{
    boxes[0]->setText(AbsText(deg));
    boxes[1]->setText(AbsText(min));
    boxes[2]->setText(AbsText(sec));
    label->setText(QString::fromUtf8(hemisphere));
}

void StoreSplit(const SplitAngles &s)
{
    LatDeg = s.LatDeg;
    LonDeg = s.LonDeg;
    LatMinutes = s.LatMinutes;
    LonMinutes = s.LonMinutes;
    LatMin = s.LatMin;
    LonMin = s.LonMin;
    LatSec = s.LatSec;
    LonSec = s.LonSec;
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
    LatDeg = LatMin = LatSec = LonDeg = LonMin = LonSec = 0;
    LatMinutes = LonMinutes = 0;
}

void ShowMyPosition()
{
    TForm1 *f = Form1;
    f->umEdit1->setText(FromBytes(MyLocator));
    const auto position = DecodeLocator(MyLocator);
    if (!position) {
        // Too short to name a place: no own position until a full locator is set.
        MyLat = MyLon = std::numeric_limits<double>::quiet_NaN();
        for (TumNumberEdit *box : { f->umNumberEdit1, f->umNumberEdit2, f->umNumberEdit3,
                 f->umNumberEdit4, f->umNumberEdit5, f->umNumberEdit6 })
            box->setText(QStringLiteral("0"));
        f->Label5->clear();
        f->Label9->clear();
        return;
    }
    LocLon = position->Lon;
    LocLat = position->Lat;
    MyLat = LocLat;
    MyLon = LocLon;
    StoreSplit(SplitToDMS(MyLat, MyLon));
    ShowAngle({ f->umNumberEdit1, f->umNumberEdit2, f->umNumberEdit3 }, f->Label5, LatDeg, LatMin,
        LatSec, LatLabel(MyLat));
    ShowAngle({ f->umNumberEdit4, f->umNumberEdit5, f->umNumberEdit6 }, f->Label9, LonDeg, LonMin,
        LonSec, LonLabel(MyLon));
}

void ShowPoints()
{
    // A distance is at most 20003.4 km and a points text at most four characters, so the
    // product fits; it is formed in 64 bits and wrapped so that no input can overflow.
    const auto whole = static_cast<std::int32_t>(QRB);
    const auto points = static_cast<std::int32_t>(
        static_cast<std::uint32_t>(static_cast<std::int64_t>(whole) * PointsPerKm));
    Form1->umNumberEdit14->setText(QString::fromStdString(IntToStr(points)));
}

bool EvaluateCorrespondent(const QString &locator)
{
    TForm1 *f = Form1;
    const std::string text = Utf8ToCp1251(locator.toStdString());
    const auto position = DecodeLocator(text);
    if (!position)
        return false;
    LocLon = position->Lon;
    LocLat = position->Lat;
    StoreSplit(SplitToDMS(LocLat, LocLon));
    ShowAngle({ f->umNumberEdit7, f->umNumberEdit8, f->umNumberEdit9 }, f->Label18, LatDeg, LatMin,
        LatSec, LatLabel(LocLat));
    ShowAngle({ f->umNumberEdit10, f->umNumberEdit11, f->umNumberEdit12 }, f->Label19, LonDeg,
        LonMin, LonSec, LonLabel(LocLon));
    if (std::isnan(MyLat) || std::isnan(MyLon)) {
        // No own position: there is no distance to show.
        QRB = 0;
        f->umEdit3->clear();
    } else {
        QRB = static_cast<double>(CalcQRB(MyLon, MyLat, LocLon, LocLat));
        const std::string separator = QLocale().decimalPoint().toStdString();
        f->umEdit3->setText(QString::fromStdString(DistanceText(QRB, separator)));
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
