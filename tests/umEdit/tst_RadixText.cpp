// SPDX-License-Identifier: MIT
#include "umEdit/RadixText.h"

#include <QTest>

#include <cstdint>
#include <string>

class TestRadixText : public QObject
{
    Q_OBJECT
private slots:
    void intToHexText_data();
    void intToHexText();
    void hexTextToInt_data();
    void hexTextToInt();
    void intToBinText_data();
    void intToBinText();
    void binTextToInt_data();
    void binTextToInt();
    void byteAndWordHelpers();
    void roundTrip();
};

void TestRadixText::intToHexText_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("0: one digit kept") << 0 << "0";
    QTest::newRow("255: leading zeros removed") << 255 << "FF";
    QTest::newRow("0x0100: inner zeros kept") << 256 << "100";
    QTest::newRow("-1: two's complement, eight digits") << -1 << "FFFFFFFF";
    QTest::newRow("INT32_MIN: sign bit only") << INT32_MIN << "80000000";
    QTest::newRow("INT32_MAX") << INT32_MAX << "7FFFFFFF";
    QTest::newRow("0x0ABCDEF0: upper-case digits") << 0x0ABCDEF0 << "ABCDEF0";
}

void TestRadixText::intToHexText()
{
    QFETCH(int, value);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(IntToHexText(value)), text);
}

void TestRadixText::hexTextToInt_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("empty: 0") << QByteArray("") << 0;
    QTest::newRow("1ff: lower-case digits") << QByteArray("1ff") << 511;
    QTest::newRow("1FF: upper-case digits") << QByteArray("1FF") << 511;
    QTest::newRow("100000000: a ninth digit lies beyond 32 bits, ignored")
        << QByteArray("100000000") << 0;
    QTest::newRow("FFFFFFFF: wraps to -1") << QByteArray("FFFFFFFF") << -1;
    QTest::newRow("12345678FF: only the last eight count")
        << QByteArray("12345678FF") << 0x345678FF;
    // Characters outside the digits still count by their codes, with wrap-around.
    QTest::newRow("g: code - 55 = 48") << QByteArray("g") << 48;
    QTest::newRow("G: code - 55 = 16") << QByteArray("G") << 16;
    QTest::newRow("space: code - 48 = -16") << QByteArray(" ") << -16;
    QTest::newRow("' 1': -16*16 + 1") << QByteArray(" 1") << -255;
    QTest::newRow("0xE0 (Cyrillic a): 224 - 55") << QByteArray("\xE0") << 169;
}

void TestRadixText::hexTextToInt()
{
    QFETCH(QByteArray, text);
    QFETCH(int, value);
    QCOMPARE(HexTextToInt(std::string_view(text.constData(), size_t(text.size()))), value);
}

void TestRadixText::intToBinText_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("0: one digit kept") << 0 << "0";
    QTest::newRow("5") << 5 << "101";
    QTest::newRow("255: eight ones") << 255 << "11111111";
    QTest::newRow("-1: thirty-two ones") << -1 << QString(32, '1');
    QTest::newRow("INT32_MIN: 1 and 31 zeros") << INT32_MIN << "1" + QString(31, '0');
}

void TestRadixText::intToBinText()
{
    QFETCH(int, value);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(IntToBinText(value)), text);
}

void TestRadixText::binTextToInt_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("empty: 0") << QByteArray("") << 0;
    QTest::newRow("101") << QByteArray("101") << 5;
    QTest::newRow("1a01: anything but 1 is a clear bit") << QByteArray("1a01") << 9;
    QTest::newRow("32 ones: -1") << QByteArray(32, '1') << -1;
    QTest::newRow("1 and 32 zeros: a 33rd bit is ignored")
        << QByteArray("1") + QByteArray(32, '0') << 0;
    QTest::newRow("300 characters: only the last 32 count")
        << QByteArray(268, '1') + QByteArray("0000000000000000000000000000011") + "1" << 7;
}

void TestRadixText::binTextToInt()
{
    QFETCH(QByteArray, text);
    QFETCH(int, value);
    QCOMPARE(BinTextToInt(std::string_view(text.constData(), size_t(text.size()))), value);
}

void TestRadixText::byteAndWordHelpers()
{
    // Fixed widths, high part first.
    QCOMPARE(ByteToHexText(0x0F), std::string("0F"));
    QCOMPARE(WordToHexText(0x00A5), std::string("00A5"));
    QCOMPARE(ByteToBinText(0x05), std::string("00000101"));
    QCOMPARE(WordToBinText(0x8001), std::string("1000000000000001"));
}

void TestRadixText::roundTrip()
{
    // Every bit pattern survives text and back in both radixes (one per bit, and some mixed).
    for (int bit = 0; bit < 32; ++bit) {
        for (const std::uint32_t extra : { 0u, 0x5A5A5A5Au, 0xFFFFFFFFu }) {
            const auto n = static_cast<std::int32_t>((1u << bit) | (extra >> (31 - bit)));
            QCOMPARE(HexTextToInt(IntToHexText(n)), n);
            QCOMPARE(BinTextToInt(IntToBinText(n)), n);
        }
    }
}

QTEST_GUILESS_MAIN(TestRadixText)
#include "tst_RadixText.moc"
