// SPDX-License-Identifier: MIT
#include "core/Cp1251.h"
#include "core/Errors.h"
#include "core/TextConv.h"

#include <QRandomGenerator>
#include <QTest>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Reference for the distance text, written independently of the library: the exact decimal
// expansion of the double (glibc prints it exactly), rounded by hand on the digit string.
QByteArray ReferenceDistance(double km)
{
    std::vector<char> buf(1400);
    std::snprintf(buf.data(), buf.size(), "%.1100f", km);
    QByteArray s(buf.data());
    const int point = static_cast<int>(s.indexOf('.'));
    QByteArray digits = s.left(point) + s.mid(point + 1); // all digits, point after `point`
    int firstSig = 0;
    while (firstSig < point - 1 && digits[firstSig] == '0')
        ++firstSig;
    const int keep = qMin(point + 3, firstSig + 7); // the fewer of the two digit counts
    QByteArray head = digits.left(keep);
    if (digits[keep] >= '5') {
        auto k = head.size();
        while (k > 0 && head[k - 1] == '9')
            head[--k] = '0';
        if (k == 0) {
            head.prepend('1');
        } else {
            head[k - 1] = char(head[k - 1] + 1);
        }
    }
    const int intLen
        = point + static_cast<int>(head.size() - keep); // a carry adds a digit in front
    head.append(QByteArray(point + 3 - keep, '0'));
    QByteArray whole = head.left(intLen);
    while (whole.size() > 1 && whole[0] == '0')
        whole.remove(0, 1);
    return whole + ',' + head.mid(intLen, 3);
}

} // namespace

class TestCore : public QObject
{
    Q_OBJECT

private slots:
    void intToStr_data();
    void intToStr();
    void strToIntAccepts_data();
    void strToIntAccepts();
    void strToIntRefuses_data();
    void strToIntRefuses();
    void distanceText_data();
    void distanceText();
    void distanceTextMatchesExactRounding();
    void cp1251RoundTrip();
    void cp1251Characters_data();
    void cp1251Characters();
    void upperCase1251_data();
    void upperCase1251();
    void ioErrorMessages_data();
    void ioErrorMessages();
    void ioErrorCodesFromErrno_data();
    void ioErrorCodesFromErrno();
};

void TestCore::intToStr_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("zero") << 0 << QByteArray("0");
    QTest::newRow("points 32300, no separator") << 32300 << QByteArray("32300");
    QTest::newRow("negative points") << -4845 << QByteArray("-4845");
    QTest::newRow("lowest 32-bit value") << int(INT32_MIN) << QByteArray("-2147483648");
}

void TestCore::intToStr()
{
    QFETCH(int, n);
    QFETCH(QByteArray, text);
    QCOMPARE(QByteArray::fromStdString(IntToStr(n)), text);
}

void TestCore::strToIntAccepts_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("plain") << QByteArray("20") << 20;
    QTest::newRow("leading blanks") << QByteArray("   8") << 8;
    QTest::newRow("plus sign") << QByteArray("+2") << 2;
    QTest::newRow("minus sign") << QByteArray("-3") << -3;
    QTest::newRow("leading zeros") << QByteArray("0007") << 7;
    QTest::newRow("highest") << QByteArray("2147483647") << int(INT32_MAX);
    QTest::newRow("lowest") << QByteArray("-2147483648") << int(INT32_MIN);
    QTest::newRow("dollar hex") << QByteArray("$ff") << 255;
    QTest::newRow("x hex") << QByteArray("x1A") << 26;
    QTest::newRow("X hex") << QByteArray("X10") << 16;
    QTest::newRow("0x hex") << QByteArray("0x10") << 16;
    QTest::newRow("0X hex after blanks") << QByteArray(" 0XfF") << 255;
    QTest::newRow("eight hex digits are the signed pattern") << QByteArray("$FFFFFFFF") << -1;
    QTest::newRow("hex 80000000 is the lowest value") << QByteArray("$80000000") << int(INT32_MIN);
    QTest::newRow("hex leading zeros are not significant") << QByteArray("$000000001") << 1;
}

void TestCore::strToIntAccepts()
{
    QFETCH(QByteArray, text);
    QFETCH(int, value);
    QCOMPARE(StrToInt(text.toStdString()), value);
    QCOMPARE(TryStrToInt(text.toStdString()), std::optional<std::int32_t>(value));
}

void TestCore::strToIntRefuses_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("empty") << QByteArray("");
    QTest::newRow("blanks only") << QByteArray("   ");
    QTest::newRow("trailing blank") << QByteArray("2 ");
    QTest::newRow("sign only") << QByteArray("-");
    QTest::newRow("two signs") << QByteArray("+-2");
    QTest::newRow("blank after sign") << QByteArray("- 2");
    QTest::newRow("letters") << QByteArray("abc");
    QTest::newRow("decimal point") << QByteArray("2.5");
    QTest::newRow("above the range") << QByteArray("2147483648");
    QTest::newRow("below the range") << QByteArray("-2147483649");
    QTest::newRow("far above the range, no wrap") << QByteArray("99999999999999999999");
    QTest::newRow("signed hex") << QByteArray("-$10");
    QTest::newRow("dollar without digits") << QByteArray("$");
    QTest::newRow("0x without digits") << QByteArray("0x");
    QTest::newRow("nine significant hex digits") << QByteArray("$100000000");
    QTest::newRow("bad hex digit") << QByteArray("$1G");
    QTest::newRow("tab is no blank") << QByteArray("\t2");
    QTest::newRow("Windows-1251 text quoted in UTF-8 (the box must not show mojibake)")
        << QByteArray("\xE4\xE2\xE0");
}

void TestCore::strToIntRefuses()
{
    QFETCH(QByteArray, text);
    QVERIFY(!TryStrToInt(text.toStdString()));
    try {
        StrToInt(text.toStdString());
        QFAIL("no error");
    } catch (const EConvertError &e) {
        QCOMPARE(QByteArray(e.what()),
            "'" + QByteArray::fromStdString(Cp1251ToUtf8(text.toStdString()))
                + "' is not a valid integer value");
    }
}

void TestCore::distanceText_data()
{
    QTest::addColumn<double>("km");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("JO62QM-KO85UR") << 1615.280784 << QByteArray("1615,281");
    QTest::newRow("from 10000 km the third decimal is 0") << 16085.82618 << QByteArray("16085,830");
    QTest::newRow("neighbouring subsquares") << 4.630416667 << QByteArray("4,630");
    QTest::newRow("zero") << 0.0 << QByteArray("0,000");
    QTest::newRow("few millionths read 0.000") << 2.09656862992e-06 << QByteArray("0,000");
    QTest::newRow("antipodes") << 20003.4 << QByteArray("20003,400");
    QTest::newRow("corners: 19998.76958") << 19998.76958 << QByteArray("19998,770");
    // Exactly representable halves are rounded up, not to even.
    QTest::newRow("half up: 0.0625") << 0.0625 << QByteArray("0,063");
    QTest::newRow("half up: 1.0625") << 1.0625 << QByteArray("1,063");
    QTest::newRow("half up: 0.1875") << 0.1875 << QByteArray("0,188");
    QTest::newRow("half up at 7 digits: 10000.125") << 10000.125 << QByteArray("10000,130");
    QTest::newRow("half up at 7 digits: 10000.375") << 10000.375 << QByteArray("10000,380");
    // The double nearest 0.0005 lies above it, the one nearest 1.2345 below: the exact value
    // decides, not the decimal literal.
    QTest::newRow("0.0005 is just above the half") << 0.0005 << QByteArray("0,001");
    QTest::newRow("1.2345 is just below the half") << 1.2345 << QByteArray("1,234");
    QTest::newRow("carry into the whole part") << 9.9996 << QByteArray("10,000");
    QTest::newRow("carry to 10000 km") << 9999.9996 << QByteArray("10000,000");
    QTest::newRow("seven digits carry to a longer number") << 99999.996 << QByteArray("100000,000");
    QTest::newRow("beyond 10^15, slow path")
        << 1234567890123456789.0 << QByteArray("1234568000000000000,000");
    QTest::newRow("negative") << -1.0625 << QByteArray("-1,063");
    QTest::newRow("negative rounding to zero has no sign") << -0.0001 << QByteArray("0,000");
}

void TestCore::distanceText()
{
    QFETCH(double, km);
    QFETCH(QByteArray, text);
    QCOMPARE(QByteArray::fromStdString(DistanceText(km, ",")), text);
    QCOMPARE(QByteArray::fromStdString(DistanceText(km, ".")), QByteArray(text).replace(',', '.'));
}

void TestCore::distanceTextMatchesExactRounding()
{
    // Guards the fast integer rounding against the exact decimal expansion, on random doubles
    // across the range distances take and on values one unit in the last place around halves.
    QRandomGenerator rng(20240501);
    for (int i = 0; i < 20000; ++i) {
        double km;
        if (i % 2) {
            km = rng.generateDouble() * std::pow(10.0, rng.bounded(-5, 8));
        } else {
            const double half = (double(rng.bounded(0, 20000000)) + 0.5) / 1000.0;
            km = std::nextafter(half, (i % 4) ? 0.0 : 1e9);
            if (i % 8 == 0)
                km = half;
        }
        const QByteArray expected = ReferenceDistance(km);
        const QByteArray actual = QByteArray::fromStdString(DistanceText(km, ","));
        if (actual != expected) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.17g", km);
            QFAIL(qPrintable(QString("%1: %2, expected %3").arg(buf, actual, expected)));
        }
    }
}

void TestCore::cp1251RoundTrip()
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += char(b);
    const std::string utf8 = Cp1251ToUtf8(all);
    QVERIFY(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())).size() == 256);
    QCOMPARE(QByteArray::fromStdString(Utf8ToCp1251(utf8)), QByteArray::fromStdString(all));
}

void TestCore::cp1251Characters_data()
{
    QTest::addColumn<QByteArray>("cp1251");
    QTest::addColumn<QString>("text");
    QTest::newRow("ASCII") << QByteArray("KO85UR") << "KO85UR";
    QTest::newRow("Cyrillic") << QByteArray("\xC2\xE2\xE5\xE4\xE8\xF2\xE5") << "Введите";
    QTest::newRow("yo and YO") << QByteArray("\xB8\xA8") << "ёЁ";
    QTest::newRow("Ukrainian and Serbian letters")
        << QByteArray("\xB2\xB3\xAA\xBA\xA5\xB4\x80\x90") << "ІіЄєҐґЂђ";
    QTest::newRow("signs") << QByteArray("\x88\xB9\x96\xAB\xBB") << "€№–«»";
}

void TestCore::cp1251Characters()
{
    QFETCH(QByteArray, cp1251);
    QFETCH(QString, text);
    const std::string utf8 = Cp1251ToUtf8(cp1251.toStdString());
    QCOMPARE(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())), text);
    QCOMPARE(QByteArray::fromStdString(Utf8ToCp1251(text.toStdString())), cp1251);
}

void TestCore::upperCase1251_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("upper");
    QTest::newRow("Latin, digits stay") << "ko85ur12"
                                        << "KO85UR12";
    QTest::newRow("Cyrillic а-я") << "абвгдежзийклмнопрстуфхцчшщъыьэюя"
                                  << "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ";
    QTest::newRow("ё") << "ё"
                       << "Ё";
    QTest::newRow("other Cyrillic of the code page") << "ђѓўјґєїіѕќљњћџ"
                                                     << "ЂЃЎЈҐЄЇІЅЌЉЊЋЏ";
    QTest::newRow("signs and capitals stay") << "ЁЖ-+. µ№"
                                             << "ЁЖ-+. µ№";
}

void TestCore::upperCase1251()
{
    QFETCH(QString, text);
    QFETCH(QString, upper);
    const std::string bytes = UpperCase1251(Utf8ToCp1251(text.toStdString()));
    QCOMPARE(QString::fromStdString(Cp1251ToUtf8(bytes)), upper);
}

void TestCore::ioErrorMessages_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("2") << 2 << QByteArray("File not found");
    QTest::newRow("3") << 3 << QByteArray("Invalid filename");
    QTest::newRow("4") << 4 << QByteArray("Too many open files");
    QTest::newRow("5") << 5 << QByteArray("File access denied");
    QTest::newRow("100") << 100 << QByteArray("Read beyond end of file");
    QTest::newRow("101") << 101 << QByteArray("Disk full");
    QTest::newRow("106") << 106 << QByteArray("Invalid numeric input");
    QTest::newRow("32: sharing conflict") << 32 << QByteArray("I/O error 32");
    QTest::newRow("112: full disk") << 112 << QByteArray("I/O error 112");
}

void TestCore::ioErrorMessages()
{
    QFETCH(int, code);
    QFETCH(QByteArray, message);
    const EInOutError e(code);
    QCOMPARE(e.Code(), code);
    QCOMPARE(QByteArray(e.what()), message);
}

// What the error box says for a failing system call, by its errno.
void TestCore::ioErrorCodesFromErrno_data()
{
    QTest::addColumn<int>("err");
    QTest::addColumn<QByteArray>("shown");
    QTest::newRow("ENOENT") << ENOENT << QByteArray("File not found");
    QTest::newRow("ENOTDIR") << ENOTDIR << QByteArray("Invalid filename");
    QTest::newRow("ENAMETOOLONG") << ENAMETOOLONG << QByteArray("Invalid filename");
    QTest::newRow("EMFILE") << EMFILE << QByteArray("Too many open files");
    QTest::newRow("ENFILE") << ENFILE << QByteArray("Too many open files");
    QTest::newRow("EACCES") << EACCES << QByteArray("File access denied");
    QTest::newRow("EPERM") << EPERM << QByteArray("File access denied");
    QTest::newRow("EROFS") << EROFS << QByteArray("File access denied");
    QTest::newRow("EISDIR") << EISDIR << QByteArray("File access denied");
    QTest::newRow("EBUSY: a sharing conflict") << EBUSY << QByteArray("I/O error 32");
    QTest::newRow("ETXTBSY: a sharing conflict") << ETXTBSY << QByteArray("I/O error 32");
    QTest::newRow("EAGAIN: a sharing conflict") << EAGAIN << QByteArray("I/O error 32");
    QTest::newRow("ENOSPC: a full disk") << ENOSPC << QByteArray("I/O error 112");
    QTest::newRow("EDQUOT: a full disk") << EDQUOT << QByteArray("I/O error 112");
    QTest::newRow("EFBIG: a full disk") << EFBIG << QByteArray("I/O error 112");
    QTest::newRow("EIO: a general failure") << EIO << QByteArray("I/O error 31");
    QTest::newRow("other: ELOOP keeps its number") << ELOOP << QByteArray("I/O error 40");
    // An errno equal to a code of its own meaning must not borrow that code's message.
    QTest::newRow("ESRCH (3) is no 'Invalid filename'") << ESRCH << QByteArray("I/O error 31");
    QTest::newRow("EINTR (4) is no 'Too many open files'") << EINTR << QByteArray("I/O error 31");
    QTest::newRow("EPIPE (32) is no sharing conflict") << EPIPE << QByteArray("I/O error 31");
    QTest::newRow("ENETDOWN (100) is no 'Read beyond end of file'")
        << ENETDOWN << QByteArray("I/O error 31");
    QTest::newRow("ENETUNREACH (101) is no 'Disk full'")
        << ENETUNREACH << QByteArray("I/O error 31");
    QTest::newRow("EISCONN (106) is no 'Invalid numeric input'")
        << EISCONN << QByteArray("I/O error 31");
    QTest::newRow("EHOSTDOWN (112) is no full disk") << EHOSTDOWN << QByteArray("I/O error 31");
}

void TestCore::ioErrorCodesFromErrno()
{
    QFETCH(int, err);
    QFETCH(QByteArray, shown);
    QCOMPARE(QByteArray(EInOutError(EInOutError::CodeFromErrno(err)).what()), shown);
}

QTEST_GUILESS_MAIN(TestCore)
#include "tst_core.moc"
