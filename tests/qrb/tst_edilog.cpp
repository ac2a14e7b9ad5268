// SPDX-License-Identifier: MIT
// The EDI log scorer as a unit: the band names, the set of calls already scored, and the log
// fed line by line without a file.

#include "core/SafeText.h"
#include "qrb/CallSet.h"
#include "qrb/EdiLog.h"

#include <QTest>

#include <cstdint>
#include <limits>
#include <string>

class TestEdiLog : public QObject
{
    Q_OBJECT

private slots:
    void bandNames_data();
    void bandNames();
    void callSetIsExactAcrossGrowth();
    void callSetHasNoTextLimit();
    void feedLineByLine();
    void safeField_data();
    void safeField();
};

void TestEdiLog::bandNames_data()
{
    QTest::addColumn<QByteArray>("pband");
    QTest::addColumn<int>("band");
    QTest::newRow("144 MHz") << QByteArray("144 MHz") << 144;
    QTest::newRow("145 MHz") << QByteArray("145 MHz") << 144;
    QTest::newRow("144 without unit") << QByteArray("144") << 144;
    QTest::newRow("144mhz, lower case, no blank") << QByteArray("144mhz") << 144;
    QTest::newRow("432 MHz") << QByteArray("432 MHz") << 432;
    QTest::newRow("435 MHz") << QByteArray("435 MHz") << 432;
    QTest::newRow("1.3 GHz") << QByteArray("1.3 GHz") << 1296;
    QTest::newRow("1,3 GHz: decimal comma") << QByteArray("1,3 GHz") << 1296;
    QTest::newRow("1296 MHz") << QByteArray("1296 MHz") << 1296;
    QTest::newRow("blanks around") << QByteArray("  432 MHz ") << 432;
    QTest::newRow("50 MHz: no figure in Vestrel.ini") << QByteArray("50 MHz") << 0;
    QTest::newRow("2320 MHz") << QByteArray("2320 MHz") << 0;
    QTest::newRow("1440: not 144 with a digit more") << QByteArray("1440") << 0;
    QTest::newRow("empty") << QByteArray("") << 0;
}

void TestEdiLog::bandNames()
{
    QFETCH(QByteArray, pband);
    QFETCH(int, band);
    QCOMPARE(BandFromEdi(pband.toStdString()), band);
}

// A call set that lost or invented members while growing would turn QSOs into repeats or the
// other way round.
void TestEdiLog::callSetIsExactAcrossGrowth()
{
    TCallSet set;
    QVERIFY(!set.Contains("DL1ABC"));
    for (int i = 0; i < 5000; ++i)
        QVERIFY(set.Insert("DL" + std::to_string(i) + "ABC"));
    QCOMPARE(set.Size(), std::size_t(5000));
    for (int i = 0; i < 5000; ++i)
        QVERIFY(!set.Insert("DL" + std::to_string(i) + "ABC"));
    QVERIFY(set.Contains("DL4999ABC"));
    QVERIFY(!set.Contains("DL5000ABC"));
    QVERIFY(!set.Contains("DL1AB")); // a prefix of a member is no member
    QVERIFY(!set.Contains(""));
    QVERIFY(set.Insert("")); // an empty call is a call like any other
    QVERIFY(set.Contains(""));
    QVERIFY(set.Insert(std::string("A\0B", 3)));
    QVERIFY(!set.Contains("A"));
}

// With 32-bit offsets, a call stored past 4 GiB of call text wrapped around and was compared with
// another call's text, so repeats went unseen. (Filling 4 GiB is too much for a test: the set
// must be able to address every byte a string can hold.)
void TestEdiLog::callSetHasNoTextLimit()
{
    QCOMPARE(TCallSet::MaxTextBytes, std::uint64_t(std::numeric_limits<std::size_t>::max()));
}

void TestEdiLog::feedLineByLine()
{
    TEdiOptions opt;
    opt.PointsPerKm = 1;
    std::string out;
    TEdiLog log(opt, "log", out);
    for (const char *line : { "\xEF\xBB\xBF[REG1TEST;1]", "PCall=OK1TST", "pwwlo = jo62qm ",
             "[QSORecords;2]", "240504;1402;DL1ABC;1;59;001;59;001;;KO85UR; 1615 ;;N;N;",
             "240504;1410;OK1XYZ;1;59;001;59;001;;JO72QM;+135" }) {
        log.Line(line);
    }
    log.Finish();
    QCOMPARE(QByteArray::fromStdString(out),
        "log:5\tDL1ABC\tKO85UR\t1615.281\t1615\t1615\tok\n"
        "log:6\tOK1XYZ\tJO72QM\t135.235\t+135\t135\tok\n"
        "#\tlog\tOK1TST\tJO62QM\t\t2\t2\t1750\t1750\t0\tDL1ABC\tKO85UR\t1615.281\n");
    QCOMPARE(QByteArray::fromStdString(log.Err()), QByteArray());
    QCOMPARE(log.Status(), 0);
}

void TestEdiLog::safeField_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("safe");
    QTest::newRow("plain ASCII kept") << QByteArray("KO85UR ok") << QByteArray("KO85UR ok");
    QTest::newRow("Cyrillic UTF-8 kept") << QByteArray("с.ш.") << QByteArray("с.ш.");
    QTest::newRow("4-byte UTF-8 kept")
        << QByteArray("\xF0\x9F\x93\xA1") << QByteArray("\xF0\x9F\x93\xA1");
    QTest::newRow("TAB, CR, LF") << QByteArray("a\tb\rc\n") << QByteArray("a\\x09b\\x0Dc\\x0A");
    QTest::newRow("NUL") << QByteArray("a\0b", 3) << QByteArray("a\\x00b");
    QTest::newRow("ESC and DEL") << QByteArray("\x1b[0m\x7f") << QByteArray("\\x1B[0m\\x7F");
    QTest::newRow("backslash doubled") << QByteArray("a\\x09") << QByteArray("a\\\\x09");
    QTest::newRow("C1 control U+009B") << QByteArray("\xC2\x9B") << QByteArray("\\xC2\\x9B");
    QTest::newRow("C1 control U+009F, the last")
        << QByteArray("OK1\xC2\x9F") << QByteArray("OK1\\xC2\\x9F");
    QTest::newRow("U+0080, the first") << QByteArray("\xC2\x80") << QByteArray("\\xC2\\x80");
    QTest::newRow("U+00A0 is no control") << QByteArray("\xC2\xA0") << QByteArray("\xC2\xA0");
    QTest::newRow("Windows-1251 byte, no UTF-8")
        << QByteArray("\xC8\xE2") << QByteArray("\\xC8\\xE2");
    QTest::newRow("cut sequence at the end")
        << QByteArray("a\xE2\x82") << QByteArray("a\\xE2\\x82");
    QTest::newRow("overlong encoding of '/'") << QByteArray("\xC0\xAF") << QByteArray("\\xC0\\xAF");
    QTest::newRow("surrogate U+D800")
        << QByteArray("\xED\xA0\x80") << QByteArray("\\xED\\xA0\\x80");
    QTest::newRow("past U+10FFFF")
        << QByteArray("\xF4\x90\x80\x80") << QByteArray("\\xF4\\x90\\x80\\x80");
}

void TestEdiLog::safeField()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, safe);
    QCOMPARE(QByteArray::fromStdString(
                 SafeField(std::string_view(text.constData(), size_t(text.size())))),
        safe);
}

QTEST_GUILESS_MAIN(TestEdiLog)
#include "tst_edilog.moc"
