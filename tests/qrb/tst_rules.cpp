// SPDX-License-Identifier: MIT
// The scoring rules beside the window's distance: the IARU Region 1 distance and points, the
// beam heading and its text, and the Maidenhead range check.

#include "core/QsoRules.h"
#include "locator/Locator.h"

#include <QTest>

#include <cmath>

namespace {

LocatorPosition Decode(const QByteArray &text)
{
    const auto p = DecodeLocator(std::string_view(text.constData(), size_t(text.size())));
    if (!p)
        qFatal("no position for %s", text.constData());
    return *p;
}

// A point of the unit sphere as a 3-D vector, in doubles: another form of the same geometry
// than the library's, so a slip in either shows as a disagreement.
struct Vec
{
    double x, y, z;
};
Vec Unit(const LocatorPosition &p)
{
    const double lat = p.Lat * M_PI / 180, lon = p.Lon * M_PI / 180;
    return { std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat) };
}
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec Cross(Vec a, Vec b)
{
    return { a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x };
}
double Norm(Vec a) { return std::sqrt(Dot(a, a)); }

// Central angle in degrees, from the cross and dot products.
double AngleDeg(const LocatorPosition &a, const LocatorPosition &b)
{
    const Vec u = Unit(a), v = Unit(b);
    return std::atan2(Norm(Cross(u, v)), Dot(u, v)) * 180 / M_PI;
}

// Initial bearing: the target's components along the local east and north unit vectors.
double BearingDeg(const LocatorPosition &from, const LocatorPosition &to)
{
    const double lat = from.Lat * M_PI / 180, lon = from.Lon * M_PI / 180;
    const Vec east { -std::sin(lon), std::cos(lon), 0 };
    const Vec north { -std::sin(lat) * std::cos(lon), -std::sin(lat) * std::sin(lon),
        std::cos(lat) };
    const Vec t = Unit(to);
    const double b = std::atan2(Dot(t, east), Dot(t, north)) * 180 / M_PI;
    return b < 0 ? b + 360 : b;
}

// Difference of two headings, across north.
double HeadingGap(double a, double b)
{
    const double d = std::fabs(a - b);
    return d > 180 ? 360 - d : d;
}

} // namespace

class TestRules : public QObject
{
    Q_OBJECT

private slots:
    void pairs_data();
    void iaruDistanceOnTheSphere();
    void iaruDistanceOnTheSphere_data() { pairs_data(); }
    void bearingOnTheSphere();
    void bearingOnTheSphere_data() { pairs_data(); }
    void knownBearings_data();
    void knownBearings();
    void noBearingForEqualOrAntipodalPositions_data();
    void noBearingForEqualOrAntipodalPositions();
    void bearingText_data();
    void bearingText();
    void maidenheadRange_data();
    void maidenheadRange();
};

void TestRules::pairs_data()
{
    QTest::addColumn<QByteArray>("own");
    QTest::addColumn<QByteArray>("other");
    QTest::newRow("JO62QM-KO85UR") << QByteArray("JO62QM") << QByteArray("KO85UR");
    QTest::newRow("KO85UR-JO62QM: the way back") << QByteArray("KO85UR") << QByteArray("JO62QM");
    QTest::newRow("JO62QM-QF56OD: across the equator")
        << QByteArray("JO62QM") << QByteArray("QF56OD");
    QTest::newRow("JO62QM-FN31PR: westward across the Atlantic")
        << QByteArray("JO62QM") << QByteArray("FN31PR");
    QTest::newRow("RR00AA-AA00XA: across the date line")
        << QByteArray("RR00AA") << QByteArray("AA00XA");
    QTest::newRow("KO85UR-KO85US: neighbours") << QByteArray("KO85UR") << QByteArray("KO85US");
    QTest::newRow("AA00AA-RR99XX: nearly antipodal")
        << QByteArray("AA00AA") << QByteArray("RR99XX");
    QTest::newRow("II99XX-JJ00AA: around the origin")
        << QByteArray("II99XX") << QByteArray("JJ00AA");
}

// The IARU rule: 111.2 km to a degree of arc on the sphere; the points are the whole km + 1.
void TestRules::iaruDistanceOnTheSphere()
{
    QFETCH(QByteArray, own);
    QFETCH(QByteArray, other);
    const LocatorPosition a = Decode(own), b = Decode(other);
    const long double km = CalcIaruQRB(MakeQRBOrigin(a.Lon, a.Lat), b.Lon, b.Lat);
    const double expected = AngleDeg(a, b) * 111.2;
    QVERIFY2(std::fabs(static_cast<double>(km) - expected) < 1e-6,
        qPrintable(
            QString::number(double(km), 'f', 9) + " vs " + QString::number(expected, 'f', 9)));
    // None of the rows lies within a millionth of a km of a whole number.
    QCOMPARE(IaruPoints(km), static_cast<std::int32_t>(std::floor(expected)) + 1);
}

void TestRules::bearingOnTheSphere()
{
    QFETCH(QByteArray, own);
    QFETCH(QByteArray, other);
    const LocatorPosition a = Decode(own), b = Decode(other);
    const std::optional<long double> bearing
        = CalcBearing(MakeQRBOrigin(a.Lon, a.Lat), b.Lon, b.Lat);
    QVERIFY(bearing);
    QVERIFY(*bearing >= 0 && *bearing < 360);
    const double expected = BearingDeg(a, b);
    QVERIFY2(HeadingGap(static_cast<double>(*bearing), expected) < 1e-6,
        qPrintable(QString::number(double(*bearing), 'f', 9) + " vs "
            + QString::number(expected, 'f', 9)));
}

void TestRules::knownBearings_data()
{
    QTest::addColumn<QByteArray>("own");
    QTest::addColumn<QByteArray>("other");
    QTest::addColumn<QString>("text");
    QTest::newRow("JO62QM-KO85UR: Berlin to Moscow, east-north-east")
        << QByteArray("JO62QM") << QByteArray("KO85UR") << "67.6";
    QTest::newRow("KO85UR-JO62QM: not the reverse heading")
        << QByteArray("KO85UR") << QByteArray("JO62QM") << "267.4";
    QTest::newRow("JO62QM-JO62QN: due north")
        << QByteArray("JO62QM") << QByteArray("JO62QN") << "0.0";
    QTest::newRow("JO62QN-JO62QM: due south")
        << QByteArray("JO62QN") << QByteArray("JO62QM") << "180.0";
    QTest::newRow("JJ00AA-JJ00BA: east along the equator, a hair north of it")
        << QByteArray("JJ00AA") << QByteArray("JJ00BA") << "90.0";
    QTest::newRow("JJ00BA-JJ00AA: west") << QByteArray("JJ00BA") << QByteArray("JJ00AA") << "270.0";
    // A heading just west of north rounds up to 360.0, which is shown as 0.0.
    QTest::newRow("AA00AA-RR99XX: over the pole")
        << QByteArray("AA00AA") << QByteArray("RR99XX") << "0.0";
}

void TestRules::knownBearings()
{
    QFETCH(QByteArray, own);
    QFETCH(QByteArray, other);
    QFETCH(QString, text);
    const LocatorPosition a = Decode(own), b = Decode(other);
    QCOMPARE(
        QString::fromStdString(BearingText(CalcBearing(MakeQRBOrigin(a.Lon, a.Lat), b.Lon, b.Lat))),
        text);
}

void TestRules::noBearingForEqualOrAntipodalPositions_data()
{
    QTest::addColumn<QByteArray>("own");
    QTest::addColumn<QByteArray>("other");
    QTest::newRow("equal: JO62QM") << QByteArray("JO62QM") << QByteArray("JO62QM");
    QTest::newRow("equal: RR99XX near the pole") << QByteArray("RR99XX") << QByteArray("RR99XX");
    QTest::newRow("antipodes: AA00AA-JR09AX") << QByteArray("AA00AA") << QByteArray("JR09AX");
    QTest::newRow("antipodes: JJ00AA-AI09AX, on both sides of the equator")
        << QByteArray("JJ00AA") << QByteArray("AI09AX");
}

void TestRules::noBearingForEqualOrAntipodalPositions()
{
    QFETCH(QByteArray, own);
    QFETCH(QByteArray, other);
    const LocatorPosition a = Decode(own), b = Decode(other);
    QCOMPARE(
        QString::fromStdString(BearingText(CalcBearing(MakeQRBOrigin(a.Lon, a.Lat), b.Lon, b.Lat))),
        "-");
}

void TestRules::bearingText_data()
{
    QTest::addColumn<double>("degrees");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0.0 << "0.0";
    QTest::newRow("359.94 rounds down") << 359.94 << "359.9";
    QTest::newRow("359.96 rounds to 360.0, shown as 0.0") << 359.96 << "0.0";
    QTest::newRow("89.96 carries into the whole degrees") << 89.96 << "90.0";
    QTest::newRow("5.04 keeps its leading zero decimal") << 5.04 << "5.0";
    QTest::newRow("123.46") << 123.46 << "123.5";
}

void TestRules::bearingText()
{
    QFETCH(double, degrees);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(BearingText(static_cast<long double>(degrees))), text);
}

void TestRules::maidenheadRange_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("AA00AA: first") << QByteArray("AA00AA") << true;
    QTest::newRow("RR99XX: last") << QByteArray("RR99XX") << true;
    QTest::newRow("KO85UR12: only six are read") << QByteArray("KO85UR12") << true;
    QTest::newRow("SA00AA: field past R") << QByteArray("SA00AA") << false;
    QTest::newRow("AS00AA: field past R") << QByteArray("AS00AA") << false;
    QTest::newRow("AAA0AA: letter for a digit") << QByteArray("AAA0AA") << false;
    QTest::newRow("AA0AAA: letter for a digit") << QByteArray("AA0AAA") << false;
    QTest::newRow("AA00YA: subsquare past X") << QByteArray("AA00YA") << false;
    QTest::newRow("AA00AY: subsquare past X") << QByteArray("AA00AY") << false;
    QTest::newRow("ko85ur: lower case") << QByteArray("ko85ur") << false;
    QTest::newRow("KO85U: short") << QByteArray("KO85U") << false;
    QTest::newRow("@O85UR: the code before A") << QByteArray("@O85UR") << false;
    QTest::newRow("KO/5UR: the code before 0") << QByteArray("KO/5UR") << false;
    QTest::newRow("KO8:UR: the code after 9") << QByteArray("KO8:UR") << false;
}

void TestRules::maidenheadRange()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, valid);
    QCOMPARE(IsMaidenheadLocator(std::string_view(text.constData(), size_t(text.size()))), valid);
}

QTEST_GUILESS_MAIN(TestRules)
#include "tst_rules.moc"
