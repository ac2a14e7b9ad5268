// SPDX-License-Identifier: MIT
#include "locator/ExtendedTrig.h"
#include "locator/Locator.h"

#include <QTest>

#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

// The shortest decimal text that reads back as v: two equal texts are two equal doubles.
QByteArray Shortest(double v)
{
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return QByteArray(buf, int(r.ptr - buf));
}

// Ten significant digits, as the distance table gives them.
QByteArray TenDigits(long double v)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.10Lg", v);
    return QByteArray(buf);
}

LocatorPosition Decode(const char *text)
{
    const auto p = DecodeLocator(text);
    if (!p)
        qFatal("no position for %s", text);
    return *p;
}

} // namespace

class TestLocator : public QObject
{
    Q_OBJECT

private slots:
    void decodeAndSplit_data();
    void decodeAndSplit();
    void minutesKeepTheirRounding();
    void onlySixCharactersAreRead();
    void shortTextGivesNoPosition();
    void distance_data();
    void distance();
    void distanceIsSymmetric();
    void equalPositionsGiveZero();
    void antipodesGiveHalfTheCircle();
    void extendedSineAndCosine_data();
    void extendedSineAndCosine();
};

void TestLocator::decodeAndSplit_data()
{
    QTest::addColumn<QByteArray>("locator");
    QTest::addColumn<QByteArray>("lon");
    QTest::addColumn<QByteArray>("lat");
    QTest::addColumn<QList<int>>("latDms");
    QTest::addColumn<QList<int>>("lonDms");
    QTest::addColumn<QString>("latLabel");
    QTest::addColumn<QString>("lonLabel");

    // Rows whose seconds come out one below the exact centre (44, 29, 14) catch a step that
    // rounds to double where the extended value should be kept.
    QTest::newRow("JO62QM: exact centre")
        << QByteArray("JO62QM") << QByteArray("13.375") << QByteArray("52.520833333333336")
        << QList<int> { 52, 31, 15 } << QList<int> { 13, 22, 30 } << "с.ш."
        << "в.д.";
    QTest::newRow("KO85UR: latitude 44 s, longitude 30 s")
        << QByteArray("KO85UR") << QByteArray("37.708333333333336")
        << QByteArray("55.729166666666664") << QList<int> { 55, 43, 44 }
        << QList<int> { 37, 42, 30 } << "с.ш."
        << "в.д.";
    QTest::newRow("QF56OD: south; longitude 30 s only at extended precision")
        << QByteArray("QF56OD") << QByteArray("151.20833333333334")
        << QByteArray("-33.854166666666664") << QList<int> { -33, -51, -14 }
        << QList<int> { 151, 12, 30 } << "ю.ш."
        << "в.д.";
    QTest::newRow("FF10AA: south-west, 44 and 29 s")
        << QByteArray("FF10AA") << QByteArray("-77.95833333333333")
        << QByteArray("-39.979166666666664") << QList<int> { -39, -58, -44 }
        << QList<int> { -77, -57, -29 } << "ю.ш."
        << "з.д.";
    QTest::newRow("JJ00AA: degrees 0, label by sign; 15/30 s only at extended precision")
        << QByteArray("JJ00AA") << QByteArray("0.04166666666666667")
        << QByteArray("0.020833333333333336") << QList<int> { 0, 1, 15 } << QList<int> { 0, 2, 30 }
        << "с.ш."
        << "в.д.";
    QTest::newRow("II99XX: degrees 0, label by the negative angle")
        << QByteArray("II99XX") << QByteArray("-0.04166666666666667")
        << QByteArray("-0.020833333333333336") << QList<int> { 0, -1, -15 }
        << QList<int> { 0, -2, -30 } << "ю.ш."
        << "з.д.";
    QTest::newRow("AA00AA: south-west corner")
        << QByteArray("AA00AA") << QByteArray("-179.95833333333334")
        << QByteArray("-89.97916666666667") << QList<int> { -89, -58, -45 }
        << QList<int> { -179, -57, -30 } << "ю.ш."
        << "з.д.";
    QTest::newRow("RR99XX: north-east corner")
        << QByteArray("RR99XX") << QByteArray("179.95833333333334")
        << QByteArray("89.97916666666667") << QList<int> { 89, 58, 45 }
        << QList<int> { 179, 57, 30 } << "с.ш."
        << "в.д.";
    QTest::newRow("ZZ99ZZ: past R and X decodes without check")
        << QByteArray("ZZ99ZZ") << QByteArray("340.125") << QByteArray("170.0625")
        << QList<int> { 170, 3, 45 } << QList<int> { 340, 7, 30 } << "с.ш."
        << "в.д.";
    QTest::newRow("123456: digits in letter places")
        << QByteArray("123456") << QByteArray("-494.9583333333333") << QByteArray("-236.4375")
        << QList<int> { -236, -26, -15 } << QList<int> { -494, -57, -29 } << "ю.ш."
        << "з.д.";
    QTest::newRow("ko85ur: lower case is not folded")
        << QByteArray("ko85ur") << QByteArray("680.375") << QByteArray("377.0625")
        << QList<int> { 377, 3, 45 } << QList<int> { 680, 22, 30 } << "с.ш."
        << "в.д.";
}

void TestLocator::decodeAndSplit()
{
    QFETCH(QByteArray, locator);
    QFETCH(QByteArray, lon);
    QFETCH(QByteArray, lat);
    QFETCH(QList<int>, latDms);
    QFETCH(QList<int>, lonDms);
    QFETCH(QString, latLabel);
    QFETCH(QString, lonLabel);

    const LocatorPosition p = Decode(locator.constData());
    QCOMPARE(Shortest(p.Lon), lon);
    QCOMPARE(Shortest(p.Lat), lat);
    const SplitAngles s = SplitToDMS(p.Lat, p.Lon);
    QCOMPARE((QList<int> { s.LatDeg, s.LatMin, s.LatSec }), latDms);
    QCOMPARE((QList<int> { s.LonDeg, s.LonMin, s.LonSec }), lonDms);
    QCOMPARE(QString::fromUtf8(LatLabel(p.Lat)), latLabel);
    QCOMPARE(QString::fromUtf8(LonLabel(p.Lon)), lonLabel);
}

void TestLocator::minutesKeepTheirRounding()
{
    // KO85UR: the minutes held are 43.75 and 42.5 give or take a few units of the last place,
    // so the latitude reads 44 seconds and the longitude 30.
    const LocatorPosition p = Decode("KO85UR");
    const SplitAngles s = SplitToDMS(p.Lat, p.Lon);
    QCOMPARE(Shortest(s.LatMinutes), QByteArray("43.74999999999986"));
    QCOMPARE(Shortest(s.LonMinutes), QByteArray("42.50000000000014"));
}

void TestLocator::onlySixCharactersAreRead()
{
    const LocatorPosition six = Decode("KO85UR");
    const LocatorPosition eight = Decode("KO85UR12");
    QCOMPARE(Shortest(eight.Lon), Shortest(six.Lon));
    QCOMPARE(Shortest(eight.Lat), Shortest(six.Lat));
}

void TestLocator::shortTextGivesNoPosition()
{
    // Guards against reading past the end of a short text: the view ends at five characters
    // inside a longer buffer.
    const char buffer[] = "KO85UR";
    QVERIFY(!DecodeLocator(std::string_view(buffer, 5)));
    QVERIFY(!DecodeLocator(""));
    QVERIFY(DecodeLocator(std::string_view(buffer, 6)).has_value());
}

void TestLocator::distance_data()
{
    QTest::addColumn<QByteArray>("own");
    QTest::addColumn<QByteArray>("other");
    QTest::addColumn<QByteArray>("km");

    QTest::newRow("JO62QM-KO85UR")
        << QByteArray("JO62QM") << QByteArray("KO85UR") << QByteArray("1615.280784");
    QTest::newRow("KO85UR-JO62QM: swapped")
        << QByteArray("KO85UR") << QByteArray("JO62QM") << QByteArray("1615.280784");
    QTest::newRow("JO62QM-QF56OD: beyond 10000 km")
        << QByteArray("JO62QM") << QByteArray("QF56OD") << QByteArray("16085.82618");
    QTest::newRow("AA00AA-RR99XX: corners")
        << QByteArray("AA00AA") << QByteArray("RR99XX") << QByteArray("19998.76958");
    QTest::newRow("KO85UR-KO85US: neighbouring subsquares, 2.5 minutes")
        << QByteArray("KO85UR") << QByteArray("KO85US") << QByteArray("4.630416667");
    // Rounding carries the cosine argument of these antipodes just below -1: without holding
    // it there the distance is a NaN.
    QTest::newRow("AA00AX-JR09AA: antipodes, argument below -1")
        << QByteArray("AA00AX") << QByteArray("JR09AA") << QByteArray("20003.4");
}

void TestLocator::distance()
{
    QFETCH(QByteArray, own);
    QFETCH(QByteArray, other);
    QFETCH(QByteArray, km);
    const LocatorPosition a = Decode(own.constData());
    const LocatorPosition b = Decode(other.constData());
    const long double q = CalcQRB(a.Lon, a.Lat, b.Lon, b.Lat);
    QCOMPARE(TenDigits(q), km);
    // The precomputed own-position form (used by vestrel-qrb) keeps every rounding.
    const long double viaOrigin = CalcQRB(MakeQRBOrigin(a.Lon, a.Lat), b.Lon, b.Lat);
    QCOMPARE(Shortest(static_cast<double>(viaOrigin)), Shortest(static_cast<double>(q)));
}

void TestLocator::distanceIsSymmetric()
{
    const char *const locators[] = { "JO62QM", "KO85UR", "QF56OD", "FF10AA", "AA00AA", "RR99XX" };
    for (const char *l1 : locators) {
        for (const char *l2 : locators) {
            const LocatorPosition a = Decode(l1), b = Decode(l2);
            const auto ab = static_cast<double>(CalcQRB(a.Lon, a.Lat, b.Lon, b.Lat));
            const auto ba = static_cast<double>(CalcQRB(b.Lon, b.Lat, a.Lon, a.Lat));
            QVERIFY2(Shortest(ab) == Shortest(ba), l1);
        }
    }
}

void TestLocator::equalPositionsGiveZero()
{
    // Rounding can carry the cosine argument just past 1; without holding it to 1 the distance
    // would be a NaN; held there, equal squares give 0 or a trace of a metre: "0.000".
    for (char f1 = 'A'; f1 <= 'R'; ++f1) {
        for (char f2 = 'A'; f2 <= 'R'; ++f2) {
            for (char s = 'A'; s <= 'X'; s += 3) {
                const char loc[] = { f1, f2, '5', '5', s, char('X' - (s - 'A')), 0 };
                const LocatorPosition p = Decode(loc);
                const long double q = CalcQRB(p.Lon, p.Lat, p.Lon, p.Lat);
                QVERIFY2(q >= 0 && q < 0.0005L, loc);
            }
        }
    }
    // Where the argument rounds to exactly 1 the distance is exactly 0.
    const LocatorPosition p = Decode("KO85UR");
    QCOMPARE(Shortest(double(CalcQRB(p.Lon, p.Lat, p.Lon, p.Lat))), QByteArray("0"));
}

void TestLocator::antipodesGiveHalfTheCircle()
{
    // AA00AA and JR09AX are antipodes; the argument may round just below -1.
    const LocatorPosition a = Decode("AA00AA"), b = Decode("JR09AX");
    const long double q = CalcQRB(a.Lon, a.Lat, b.Lon, b.Lat);
    QCOMPARE(TenDigits(q), QByteArray("20003.4"));
    // Exact antipodes by construction, in all four quadrants.
    for (double lat : { 10.5, -47.25, 89.9 }) {
        for (double lon : { -170.0, 3.0, 100.25 }) {
            const long double d = CalcQRB(lon, lat, lon + 180.0, -lat);
            QVERIFY(!std::isnan(d));
            QCOMPARE(TenDigits(d), QByteArray("20003.4"));
        }
    }
}

void TestLocator::extendedSineAndCosine_data()
{
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::newRow("within pi/4: no reduction") << -0.785 << 0.785;
    QTest::newRow("latitudes, -pi/2..pi/2") << -1.5708 << 1.5708;
    QTest::newRow("longitude differences, -2 pi..2 pi: every quadrant") << -6.2832 << 6.2832;
    QTest::newRow("near pi/2: the reduction's cancellation") << 1.5707963 << 1.5707964;
    QTest::newRow("near pi") << 3.1415926 << 3.1415927;
    QTest::newRow("tiny angles") << -1e-9 << 1e-9;
}

// Our own sine and cosine (the same bits on Linux and Windows) stay within one unit in the last
// place of the C library's: a wrong coefficient, sign or quadrant would be far off.
void TestLocator::extendedSineAndCosine()
{
#ifdef _WIN32
    QSKIP("MinGW's sinl and cosl use the x87 instructions, inexact near multiples of pi: no "
          "reference here (the Windows build's bits are compared with Linux's by the wine tests)");
#endif
    QFETCH(double, from);
    QFETCH(double, to);
    const auto withinOneUlp = [](long double ours, long double library) {
        return std::fabs(ours - library) <= std::fabs(library) * 0x1p-63L + 0x1p-16445L;
    };
    constexpr int Steps = 20000;
    for (int i = 0; i <= Steps; ++i) {
        // Steps through the range with arguments that use all 64 bits of the significand.
        const long double x
            = from + (to - from) * (static_cast<long double>(i) / Steps) * 0.99999999999L;
        if (!withinOneUlp(SinL(x), sinl(x)) || !withinOneUlp(CosL(x), cosl(x)))
            QFAIL(qPrintable(QStringLiteral("x = %1: sin %2 / %3, cos %4 / %5")
                                 .arg(static_cast<double>(x), 0, 'g', 21)
                                 .arg(static_cast<double>(SinL(x)), 0, 'g', 21)
                                 .arg(static_cast<double>(sinl(x)), 0, 'g', 21)
                                 .arg(static_cast<double>(CosL(x)), 0, 'g', 21)
                                 .arg(static_cast<double>(cosl(x)), 0, 'g', 21)));
    }
    QCOMPARE(static_cast<double>(SinL(0.0L)), 0.0);
    QCOMPARE(static_cast<double>(CosL(0.0L)), 1.0);
}

QTEST_GUILESS_MAIN(TestLocator)
#include "tst_locator.moc"
