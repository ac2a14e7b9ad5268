// SPDX-License-Identifier: MIT
#include "tests/common/ProgramRun.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Result = TProgramResult;

} // namespace

class TestQrb : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void results_data();
    void results();
    void ownLocatorFromSettingsFile();
    void settingsFileLookup_data();
    void settingsFileLookup();
    void points_data();
    void points();
    void ownLocatorFromSettingsInCapitals();
    void refusals_data();
    void refusals();
    void shortCorrespondentIsReportedOthersProcessed();
    void standardInput();
    void streamsBeforeInputEnds();
    void help();
    void userLocaleSeparator();
    void notMaidenheadIsComputedAndNamed_data();
    void notMaidenheadIsComputedAndNamed();
    void lineLengthLimitIsExact_data();
    void lineLengthLimitIsExact();
    void controlBytesAreEscaped_data();
    void controlBytesAreEscaped();
    void iaruRuleAndAzimuth_data();
    void iaruRuleAndAzimuth();
    void ediLogs_data();
    void ediLogs();
    void ediSummaryOnly();
    void ediFilesThatCannotBeScored();
    void ediFromStandardInput();
    void ediOverlongRecord();
    void ediHostileTexts_data();
    void ediHostileTexts();
    void ctrlZEndsTheInput_data();
    void ctrlZEndsTheInput();

private:
    Result Run(const QStringList &args, const QByteArray &input = {},
        const QProcessEnvironment &env = {}) const;
    void WriteSettings(const QByteArray &content) const;
    static QByteArray Fixture(const QString &name);
    std::unique_ptr<QTemporaryDir> FDir;
};

void TestQrb::init()
{
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
}

Result TestQrb::Run(
    const QStringList &args, const QByteArray &input, const QProcessEnvironment &env) const
{
    QProcess p;
    p.setWorkingDirectory(FDir->path());
    QProcessEnvironment e = env.isEmpty() ? QProcessEnvironment::systemEnvironment() : env;
    if (env.isEmpty())
        e.insert("LC_ALL", "C.UTF-8"); // "." as the decimal separator
    // The user's own settings file never takes part.
    if (!e.contains("XDG_CONFIG_HOME"))
        e.insert("XDG_CONFIG_HOME", FDir->filePath("config"));
    p.setProcessEnvironment(e);
    p.start(VESTREL_QRB_BINARY, args);
    if (!p.waitForStarted())
        return {};
    p.write(input);
    p.closeWriteChannel();
    return Collect(p, 30000);
}

void TestQrb::WriteSettings(const QByteArray &content) const
{
    QFile f(FDir->filePath("Vestrel.ini"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

QByteArray TestQrb::Fixture(const QString &name)
{
    QFile f(QStringLiteral(VESTREL_QRB_FIXTURES "/") + name);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("no fixture %s", qPrintable(name));
    return f.readAll();
}

void TestQrb::results_data()
{
    QTest::addColumn<QString>("own");
    QTest::addColumn<QString>("correspondent");
    QTest::addColumn<QString>("line");

    // Own JO62QM, as the window shows the correspondents.
    QTest::newRow("ko85ur: upper-cased") << "JO62QM"
                                         << "ko85ur"
                                         << "KO85UR\t55 43 44 с.ш.\t37 42 30 в.д.\t1615.281";
    QTest::newRow("KO85UR12: decoded from six, shown whole")
        << "JO62QM"
        << "KO85UR12"
        << "KO85UR12\t55 43 44 с.ш.\t37 42 30 в.д.\t1615.281";
    QTest::newRow("QF56OD: south, third decimal 0")
        << "JO62QM"
        << "QF56OD"
        << "QF56OD\t33 51 14 ю.ш.\t151 12 30 в.д.\t16085.830";
    QTest::newRow("JO62QN") << "JO62QM"
                            << "JO62QN"
                            << "JO62QN\t52 33 45 с.ш.\t13 22 30 в.д.\t4.630";
    QTest::newRow("JO72QM") << "JO62QM"
                            << "JO72QM"
                            << "JO72QM\t52 31 15 с.ш.\t15 22 30 в.д.\t135.235";
    QTest::newRow("JO62QM: own locator reads 0.000")
        << "JO62QM"
        << "JO62QM"
        << "JO62QM\t52 31 15 с.ш.\t13 22 30 в.д.\t0.000";
    QTest::newRow("FF10AA: 44 and 29 seconds, west")
        << "JO62QM"
        << "FF10AA"
        << "FF10AA\t39 58 44 ю.ш.\t77 57 29 з.д.\t13489.080";
    QTest::newRow("JJ00AA: 0 degrees, north-east by the angle")
        << "JO62QM"
        << "JJ00AA"
        << "JJ00AA\t0 1 15 с.ш.\t0 2 30 в.д.\t5964.941";
    QTest::newRow("II99XX: 0 degrees, south-west by the angle")
        << "JO62QM"
        << "II99XX"
        << "II99XX\t0 1 15 ю.ш.\t0 2 30 з.д.\t5971.117";
    // The distance table, own position first.
    QTest::newRow("KO85UR-JO62QM") << "KO85UR"
                                   << "JO62QM"
                                   << "JO62QM\t52 31 15 с.ш.\t13 22 30 в.д.\t1615.281";
    QTest::newRow("AA00AA-RR99XX") << "AA00AA"
                                   << "RR99XX"
                                   << "RR99XX\t89 58 45 с.ш.\t179 57 30 в.д.\t19998.770";
    QTest::newRow("KO85UR-KO85US") << "KO85UR"
                                   << "KO85US"
                                   << "KO85US\t55 46 15 с.ш.\t37 42 30 в.д.\t4.630";
    QTest::newRow("AA00AA-JR09AX: antipodes") << "AA00AA"
                                              << "JR09AX"
                                              << "JR09AX\t89 58 45 с.ш.\t0 2 30 в.д.\t20003.400";
    QTest::newRow("--own upper-cased like the prompt's answer")
        << "jo62qmxx"
        << "KO85UR"
        << "KO85UR\t55 43 44 с.ш.\t37 42 30 в.д.\t1615.281";
}

void TestQrb::results()
{
    QFETCH(QString, own);
    QFETCH(QString, correspondent);
    QFETCH(QString, line);
    const Result r = Run({ "--own", own, correspondent });
    QCOMPARE(r.Err, QByteArray());
    QCOMPARE(r.Status, 0);
    QCOMPARE(QString::fromUtf8(r.Out), line + "\n");
}

void TestQrb::ownLocatorFromSettingsFile()
{
    WriteSettings("JO62QM\r\n2\r\n8\r\n20\r\n");
    const Result r = Run({ "KO85UR" });
    QCOMPARE(r.Status, 0);
    QCOMPARE(QString::fromUtf8(r.Out), "KO85UR\t55 43 44 с.ш.\t37 42 30 в.д.\t1615.281\n");
}

void TestQrb::settingsFileLookup_data()
{
    QTest::addColumn<bool>("here"); // ./Vestrel.ini, own JO62QM
    QTest::addColumn<bool>("user"); // the user's file, own KO85UR
    QTest::addColumn<QStringList>("ini"); // --ini other.ini holds own KO85UR
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("expected"); // the end of the output, or the message

    // The distance to KO85UR tells which file was read: 1615.281 from JO62QM, 0.000 from KO85UR.
    QTest::newRow("the current folder's file first")
        << true << true << QStringList() << 0 << QByteArray("\t1615.281\n");
    QTest::newRow("no ./Vestrel.ini: the user's file")
        << false << true << QStringList() << 0 << QByteArray("\t0.000\n");
    QTest::newRow("--ini over both")
        << true << true << QStringList { "--ini", "other.ini" } << 0 << QByteArray("\t0.000\n");
    QTest::newRow("--ini=FILE") << true << false << QStringList { "--ini=other.ini" } << 0
                                << QByteArray("\t0.000\n");
    QTest::newRow("neither: both named")
        << false << false << QStringList() << 2
        << QByteArray("cannot open Vestrel.ini in the current directory, nor ");
    QTest::newRow("--ini names a missing file: no other file instead")
        << true << true << QStringList { "--ini", "missing.ini" } << 2
        << QByteArray("cannot open missing.ini; give --own LOCATOR");
}

void TestQrb::settingsFileLookup()
{
    QFETCH(bool, here);
    QFETCH(bool, user);
    QFETCH(QStringList, ini);
    QFETCH(int, status);
    QFETCH(QByteArray, expected);
    if (here)
        WriteSettings("JO62QM\r\n2\r\n8\r\n20\r\n");
    auto write = [](const QString &path) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("KO85UR\r\n2\r\n8\r\n20\r\n");
    };
    if (user) {
        QVERIFY(QDir(FDir->path()).mkpath("config/vestrel"));
        write(FDir->filePath("config/vestrel/Vestrel.ini"));
    }
    write(FDir->filePath("other.ini"));
    const Result r = Run(ini + QStringList { "KO85UR" });
    QCOMPARE(r.Status, status);
    if (status == 0)
        QVERIFY2(r.Out.endsWith(expected), r.Out.constData());
    else
        QVERIFY2(r.Err.contains(expected), r.Err.constData());
}

void TestQrb::points_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("points");
    QTest::newRow("144 MHz: 2 per km") << QStringList { "--band", "144" } << QByteArray("3230");
    QTest::newRow("432 MHz: 8 per km") << QStringList { "--band=432" } << QByteArray("12920");
    QTest::newRow("1296 MHz: 20 per km") << QStringList { "--band", "1296" } << QByteArray("32300");
    QTest::newRow("--ppk -3") << QStringList { "--ppk", "-3" } << QByteArray("-4845");
    QTest::newRow("--ppk in hexadecimal") << QStringList { "--ppk", "$10" } << QByteArray("25840");
    // The ends of what a band's figure of four characters holds.
    QTest::newRow("--ppk 9999: largest four-character figure")
        << QStringList { "--ppk", "9999" } << QByteArray("16148385");
    QTest::newRow("--ppk -999: smallest four-character figure")
        << QStringList { "--ppk", "-999" } << QByteArray("-1613385");
}

void TestQrb::points()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, points);
    WriteSettings("JO62QM\r\n2\r\n8\r\n20\r\n");
    const Result r = Run(options + QStringList { "ko85ur" });
    QCOMPARE(r.Status, 0);
    QCOMPARE(r.Out, "KO85UR\t55 43 44 с.ш.\t37 42 30 в.д.\t1615.281\t" + points + "\n");
}

// The own locator of a settings file written in small letters is read in capitals, as the
// window shows and scores it (it was computed as given: 6039.252 km, status 3).
void TestQrb::ownLocatorFromSettingsInCapitals()
{
    WriteSettings("jo62qm\r\n2\r\n8\r\n20\r\n");
    const Result r = Run({ "ko85ur" });
    QCOMPARE(r.Err, QByteArray());
    QCOMPARE(r.Status, 0);
    QCOMPARE(r.Out, QByteArray("KO85UR\t55 43 44 с.ш.\t37 42 30 в.д.\t1615.281\n"));
}

void TestQrb::refusals_data()
{
    QTest::addColumn<QByteArray>("settings"); // "-" for no file
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("no settings file, no --own")
        << QByteArray("-") << QStringList { "KO85UR" } << QByteArray("give --own LOCATOR");
    QTest::newRow("short own locator in the file") << QByteArray(
        "KO8\r\n2\r\n") << QStringList { "KO85UR" } << QByteArray("'KO8' has fewer than six");
    QTest::newRow("empty settings file")
        << QByteArray("") << QStringList { "KO85UR" } << QByteArray("'' has fewer than six");
    QTest::newRow("short --own") << QByteArray("-") << QStringList { "--own", "KO8", "KO85UR" }
                                 << QByteArray("'KO8' has fewer than six");
    QTest::newRow("--own without a value")
        << QByteArray("-") << QStringList { "--own" } << QByteArray("--own needs a value");
    QTest::newRow("unknown option") << QByteArray("-") << QStringList { "--km", "KO85UR" }
                                    << QByteArray("unknown option '--km'");
    QTest::newRow("bad band") << QByteArray("JO62QM\r\n")
                              << QStringList { "--band", "50", "KO85UR" }
                              << QByteArray("give --band 144, 432 or 1296");
    QTest::newRow("--band without a settings file")
        << QByteArray("-") << QStringList { "--own", "JO62QM", "--band", "144", "KO85UR" }
        << QByteArray("cannot open Vestrel.ini");
    QTest::newRow("band figure no integer: the window's message")
        << QByteArray("JO62QM\r\n2\r\n8 x\r\n20\r\n") << QStringList { "--band", "432", "KO85UR" }
        << QByteArray("'8 x' is not a valid integer value");
    QTest::newRow("empty band figure")
        << QByteArray("JO62QM\r\n") << QStringList { "--band", "144", "KO85UR" }
        << QByteArray("'' is not a valid integer value");
    QTest::newRow("--ppk with a trailing blank")
        << QByteArray("JO62QM\r\n") << QStringList { "--ppk", "2 ", "KO85UR" }
        << QByteArray("'2 ' is not a valid integer value");
    QTest::newRow("Cyrillic band figure (Windows-1251 in the file): message in UTF-8")
        << QByteArray("JO62QM\r\n\xE6\r\n") << QStringList { "--band", "144", "KO85UR" }
        << QByteArray("'\xD0\xB6' is not a valid integer value");
    QTest::newRow("Cyrillic --ppk (UTF-8 argument): quoted as given")
        << QByteArray("JO62QM\r\n") << QStringList { "--ppk", QStringLiteral("ж"), "KO85UR" }
        << QByteArray("'\xD0\xB6' is not a valid integer value");
    // A figure past four characters used to wrap the 32-bit points into negative numbers.
    QTest::newRow("--ppk 99999999: beyond four characters")
        << QByteArray("JO62QM\r\n") << QStringList { "--ppk", "99999999", "KO85UR" }
        << QByteArray("--ppk 99999999 is out of range: the points per kilometre are -999 to 9999");
    QTest::newRow("--ppk 10000: one past the largest")
        << QByteArray("JO62QM\r\n") << QStringList { "--ppk", "10000", "KO85UR" }
        << QByteArray("--ppk 10000 is out of range");
    QTest::newRow("--ppk -1000: one past the smallest")
        << QByteArray("JO62QM\r\n") << QStringList { "--ppk=-1000", "KO85UR" }
        << QByteArray("--ppk -1000 is out of range");
    QTest::newRow("--ppk 2147483647: the 32-bit limit")
        << QByteArray("JO62QM\r\n") << QStringList { "--ppk", "2147483647", "KO85UR" }
        << QByteArray("--ppk 2147483647 is out of range");
    QTest::newRow("unknown option with an ESC byte: quoted safely")
        << QByteArray("-") << QStringList { QString::fromLatin1("--x\x1b[2J") }
        << QByteArray("unknown option '--x\\x1B[2J'");
    QTest::newRow("unknown rule") << QByteArray("-")
                                  << QStringList { "--own", "JO62QM", "--rule", "arrl", "KO85UR" }
                                  << QByteArray("give --rule vestrel or --rule iaru");
    QTest::newRow("--rule iaru with --ppk")
        << QByteArray("-") << QStringList { "--own", "JO62QM", "--rule", "iaru", "--ppk", "2" }
        << QByteArray("--rule iaru uses no points per kilometre");
    QTest::newRow("--summary without --edi")
        << QByteArray("-") << QStringList { "--own", "JO62QM", "--summary" }
        << QByteArray("--summary needs --edi");
    QTest::newRow("--edi with a non-Maidenhead --own")
        << QByteArray("-") << QStringList { "--edi", "--own", "ZZ99ZZ", "x.edi" }
        << QByteArray("'ZZ99ZZ' is not a Maidenhead locator");
    QTest::newRow("lone '-' without --edi: still no option") << QByteArray(
        "-") << QStringList { "--own", "JO62QM", "-" } << QByteArray("unknown option '-'");
    QTest::newRow("--band and --ppk")
        << QByteArray("JO62QM\r\n") << QStringList { "--band", "144", "--ppk", "2", "KO85UR" }
        << QByteArray("either --band or --ppk");
}

void TestQrb::refusals()
{
    QFETCH(QByteArray, settings);
    QFETCH(QStringList, args);
    QFETCH(QByteArray, message);
    if (settings != "-")
        WriteSettings(settings);
    const Result r = Run(args);
    QCOMPARE(r.Status, 2);
    QCOMPARE(r.Out, QByteArray()); // nothing on standard output
    QVERIFY2(r.Err.contains(message), r.Err.constData());
    QCOMPARE(r.Err.count('\n'), 1); // one line
}

void TestQrb::shortCorrespondentIsReportedOthersProcessed()
{
    const Result r = Run({ "--own", "JO62QM", "KO85UR", "ko8", "JO62QN" });
    QCOMPARE(r.Status, 1);
    QCOMPARE(r.Out.count('\n'), 2);
    QVERIFY(r.Out.startsWith("KO85UR\t"));
    QVERIFY(r.Out.contains("\nJO62QN\t"));
    QVERIFY2(r.Err.contains("argument 2: 'ko8'"), r.Err.constData());
}

void TestQrb::standardInput()
{
    // CR LF line ends, blank lines skipped but counted, a short line named by its number, a
    // last line without a line end.
    const QByteArray input = "ko85ur\r\n\n   \nQF56OD\nJO6\r\nJO62QN";
    const Result r = Run({ "--own", "JO62QM", "--ppk", "2" }, input);
    QCOMPARE(r.Status, 1);
    QCOMPARE(QString::fromUtf8(r.Out),
        "KO85UR\t55 43 44 с.ш.\t37 42 30 в.д.\t1615.281\t3230\n"
        "QF56OD\t33 51 14 ю.ш.\t151 12 30 в.д.\t16085.830\t32170\n"
        "JO62QN\t52 33 45 с.ш.\t13 22 30 в.д.\t4.630\t8\n");
    QVERIFY2(r.Err.contains("line 5: 'JO6'"), r.Err.constData());
    QCOMPARE(r.Err.count('\n'), 1);
}

void TestQrb::streamsBeforeInputEnds()
{
    // Through a pipe, each line's result must come out while the input is still open.
    QProcess p;
    p.setWorkingDirectory(FDir->path());
    p.start(VESTREL_QRB_BINARY, { "--own", "JO62QM" });
    QVERIFY(p.waitForStarted());
    for (const QByteArray &loc : { QByteArray("KO85UR"), QByteArray("QF56OD") }) {
        p.write(loc + "\n");
        QByteArray got;
        while (!got.endsWith('\n') && p.waitForReadyRead(10000))
            got += p.readAllStandardOutput();
        QVERIFY2(got.startsWith(loc + "\t"), got.constData());
    }
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitCode(), 0);
}

void TestQrb::help()
{
    const Result r = Run({ "--help" });
    QCOMPARE(r.Status, 0);
    // The usage lines come from the manual page's synopsis, which names every option.
    QVERIFY2(r.Out.startsWith("Usage:\n    vestrel-qrb [--own LOCATOR] [--band 144|432|1296 | "
                              "--ppk N] [--azimuth]\n"),
        r.Out.constData());
}

void TestQrb::userLocaleSeparator()
{
    // On purpose, once: the distance takes the decimal separator of the user's locale. The
    // locale is compiled into the test's directory, as CI images carry only C.
    const QString locales = FDir->filePath("locales");
    QDir().mkpath(locales);
    const int rc = QProcess::execute(
        "localedef", { "-i", "ru_RU", "-f", "UTF-8", locales + "/ru_RU.UTF-8" });
    if (rc != 0 && !QFile::exists(locales + "/ru_RU.UTF-8/LC_NUMERIC"))
        QSKIP("localedef cannot build ru_RU.UTF-8 here");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LOCPATH", locales);
    env.insert("LC_ALL", "ru_RU.UTF-8");
    const Result r = Run({ "--own", "JO62QM", "KO85UR", "QF56OD" }, {}, env);
    QCOMPARE(r.Status, 0);
    QCOMPARE(QString::fromUtf8(r.Out),
        "KO85UR\t55 43 44 с.ш.\t37 42 30 в.д.\t1615,281\n"
        "QF56OD\t33 51 14 ю.ш.\t151 12 30 в.д.\t16085,830\n");
}

void TestQrb::notMaidenheadIsComputedAndNamed_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("quoted");
    QTest::newRow("123456: digits where letters belong")
        << QByteArray("123456") << QByteArray("123456\t236 26 15 ю.ш.\t494 57 29 з.д.\t2070.750")
        << QByteArray("'123456'");
    QTest::newRow("ZZ99ZZ: letters past R and X")
        << QByteArray("zz99zz") << QByteArray("ZZ99ZZ\t170 3 45 с.ш.\t340 7 30 в.д.\t12375.750")
        << QByteArray("'zz99zz'");
    // Cyrillic К and О look like the Latin letters but decode by their Windows-1251 codes.
    QTest::newRow("Cyrillic look-alikes: КО85UR")
        << QByteArray("\xD0\x9A\xD0\x9E"
                      "85UR")
        << QByteArray("\xD0\x9A\xD0\x9E"
                      "85UR\t1325 43 45 с.ш.\t2577 42 30 в.д.\t17165.890")
        << QByteArray("'\xD0\x9A\xD0\x9E"
                      "85UR'");
    // A byte-order mark has no Windows-1251 form and becomes '?', shifting the locator.
    QTest::newRow("byte-order mark before KO85UR")
        << QByteArray("\xEF\xBB\xBFKO85UR")
        << QByteArray("?KO85UR\t18 51 15 с.ш.\t158 57 30 з.д.\t12036.940")
        << QByteArray("'\xEF\xBB\xBFKO85UR'");
}

// A text outside AA00AA..RR99XX used to pass silently with status 0.
void TestQrb::notMaidenheadIsComputedAndNamed()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, quoted);
    const Result r = Run({ "--own", "JO62QM" }, "KO85UR\n" + input + "\n");
    QCOMPARE(r.Status, 3);
    QCOMPARE(r.Out, "KO85UR\t55 43 44 с.ш.\t37 42 30 в.д.\t1615.281\n" + line + "\n");
    QCOMPARE(r.Err,
        "vestrel-qrb: line 2: " + quoted
            + " is not a Maidenhead locator (AA00AA..RR99XX); computed as given\n");
}

void TestQrb::lineLengthLimitIsExact_data()
{
    const int max = 64 * 1024;
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<int>("status");
    const QByteArray at = "KO85UR" + QByteArray(max - 6, 'X');
    const QByteArray over = at + 'X';
    const QByteArray tail = "\t55 43 44 с.ш.\t37 42 30 в.д.\t1615.281\n";
    QTest::newRow("exactly 65536 bytes: scored") << at + "\n" << at + tail << 0;
    QTest::newRow("65536 bytes and CR LF: scored") << at + "\r\n" << at + tail << 0;
    QTest::newRow("65537 bytes: skipped") << over + "\nKO85UR\n"
                                          << "KO85UR" + tail << 1;
    QTest::newRow("65537 bytes, no line end: skipped") << over << QByteArray() << 1;
    // The read that gets the first block ends inside the line; the rest comes with the next.
    QTest::newRow("100000 bytes after a short line: skipped")
        << "KO85UR\nKO85UR" + QByteArray(100000, 'X') + "\nKO85UR\n"
        << "KO85UR" + tail + "KO85UR" + tail << 1;
    QTest::newRow("130000 bytes across three reads: skipped")
        << "KO85UR" + QByteArray(130000, 'X') + "\nKO85UR\n"
        << "KO85UR" + tail << 1;
}

// A line that ended in the next block was scored, so lines up to about 128 KiB got through.
void TestQrb::lineLengthLimitIsExact()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, out);
    QFETCH(int, status);
    const Result r = Run({ "--own", "JO62QM" }, input);
    QCOMPARE(r.Status, status);
    QCOMPARE(r.Out, out);
    if (status)
        QVERIFY2(r.Err.contains("longer than 65536 bytes"), r.Err.constData());
}

void TestQrb::controlBytesAreEscaped_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("TAB") << QByteArray("KO85UR\tx") << QByteArray("KO85UR\\x09X");
    QTest::newRow("CR inside the line") << QByteArray("KO85UR\rx") << QByteArray("KO85UR\\x0DX");
    QTest::newRow("NUL") << QByteArray("KO85UR\0x", 8) << QByteArray("KO85UR\\x00X");
    QTest::newRow("ESC sequence") << QByteArray("KO85UR\x1b[2J") << QByteArray("KO85UR\\x1B[2J");
    QTest::newRow("DEL") << QByteArray("KO85UR\x7f") << QByteArray("KO85UR\\x7F");
    QTest::newRow("backslash doubled, so an escape is never ambiguous")
        << QByteArray("KO85UR\\x09") << QByteArray("KO85UR\\\\X09");
    // U+0098 is the one C1 control that survives the Windows-1251 round trip.
    QTest::newRow("C1 control U+0098")
        << QByteArray("KO85UR\xc2\x98") << QByteArray("KO85UR\\xC2\\x98");
    QTest::newRow("Cyrillic kept") << QByteArray("KO85URж") << QByteArray("KO85URЖ");
}

// TAB, CR, NUL and ESC bytes of the input reached standard output and broke the fields.
void TestQrb::controlBytesAreEscaped()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, text);
    const Result r = Run({ "--own", "JO62QM" }, input + "\n");
    QCOMPARE(r.Status, 0);
    QCOMPARE(r.Out, text + "\t55 43 44 с.ш.\t37 42 30 в.д.\t1615.281\n");
    // The same rule quotes a skipped text on standard error: no control byte but the line end.
    const Result skipped = Run({ "--own", "JO62QM" }, input.mid(6) + "\n");
    QCOMPARE(skipped.Status, 1);
    QVERIFY2(skipped.Err.contains("has fewer than six characters"), skipped.Err.constData());
    for (const char c : skipped.Err.chopped(1))
        QVERIFY2(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f, skipped.Err.constData());
}

void TestQrb::iaruRuleAndAzimuth_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("out");
    // 1616.298 km by 111.2 km per degree: 1616 + 1 points; heading 67.6 degrees.
    QTest::newRow("--rule iaru JO62QM-KO85UR: whole km + 1")
        << QStringList { "--own", "JO62QM", "--rule", "iaru", "KO85UR" }
        << QByteArray("KO85UR\t55 43 44 с.ш.\t37 42 30 в.д.\t1616.298\t1617\n");
    QTest::newRow("--rule iaru on the own locator: 0 km, 1 point")
        << QStringList { "--own", "JO62QM", "--rule=iaru", "JO62QM" }
        << QByteArray("JO62QM\t52 31 15 с.ш.\t13 22 30 в.д.\t0.000\t1\n");
    QTest::newRow("--azimuth: last field, after the points")
        << QStringList { "--own", "JO62QM", "--ppk", "2", "--azimuth", "KO85UR", "FN31PR" }
        << QByteArray("KO85UR\t55 43 44 с.ш.\t37 42 30 в.д.\t1615.281\t3230\t67.6\n"
                      "FN31PR\t41 43 44 с.ш.\t72 42 29 з.д.\t6223.001\t12446\t296.1\n");
    QTest::newRow("--azimuth: due north") << QStringList { "--own", "JO62QM", "--azimuth",
        "JO62QN" } << QByteArray("JO62QN\t52 33 45 с.ш.\t13 22 30 в.д.\t4.630\t0.0\n");
    QTest::newRow("--azimuth: equal positions give -") << QStringList { "--own", "JO62QM",
        "--azimuth", "JO62QM" } << QByteArray("JO62QM\t52 31 15 с.ш.\t13 22 30 в.д.\t0.000\t-\n");
    QTest::newRow("--azimuth: antipodes give -") << QStringList { "--own", "AA00AA", "--azimuth",
        "JR09AX" } << QByteArray("JR09AX\t89 58 45 с.ш.\t0 2 30 в.д.\t20003.400\t-\n");
}

void TestQrb::iaruRuleAndAzimuth()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, out);
    const Result r = Run(args);
    QCOMPARE(r.Err, QByteArray());
    QCOMPARE(r.Status, 0);
    QCOMPARE(r.Out, out);
}

void TestQrb::ediLogs_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<int>("status");

    // Own JO62QM, 144 MHz with 1 point per km from Vestrel.ini. By hand: DL1ABC 1615 km (ok),
    // OK1XYZ 135 km claimed as 136 (diff), SP2AAA 4 km (ok), DL1ABC again (repeat, 0), G4XYZ
    // marked D (dupe, 0), JO62YY past X (badloc, 0), F5AAA in the own square (0 km, ok).
    // Claimed 1615+136+4+1615+0+10+0 = 3380, computed 1615+135+4+0 = 1754, one diff line;
    // status 4 as claims differ.
    QTest::newRow("worked log, --rule vestrel, --azimuth")
        << "worked.edi" << QStringList { "--azimuth" }
        << QByteArray("worked.edi:14\tDL1ABC\tKO85UR\t1615.281\t1615\t1615\tok\t67.6\n"
                      "worked.edi:15\tOK1XYZ\tJO72QM\t135.235\t136\t135\tdiff\t89.2\n"
                      "worked.edi:16\tSP2AAA\tJO62QN\t4.630\t4\t4\tok\t0.0\n"
                      "worked.edi:17\tDL1ABC\tKO85UR\t1615.281\t1615\t0\trepeat\t67.6\n"
                      "worked.edi:18\tG4XYZ\tJO72QM\t135.235\t0\t0\tdupe\t89.2\n"
                      "worked.edi:19\tVK2ZZZ\tJO62YY\t\t10\t0\tbadloc\t\n"
                      "worked.edi:20\tF5AAA\tJO62QM\t0.000\t0\t0\tok\t-\n"
                      "#\tworked.edi\tOK1TST\tJO62QM\t144\t7\t4\t3380\t1754\t1"
                      "\tDL1ABC\tKO85UR\t1615.281\n")
        << 4;
    // The IARU rule: 1616 + 1, 135 + 1, 4 + 1 and 0 + 1 points; 1759 in all, three diff lines.
    QTest::newRow("worked log, --rule iaru")
        << "worked.edi" << QStringList { "--rule", "iaru" }
        << QByteArray("worked.edi:14\tDL1ABC\tKO85UR\t1616.298\t1615\t1617\tdiff\n"
                      "worked.edi:15\tOK1XYZ\tJO72QM\t135.320\t136\t136\tok\n"
                      "worked.edi:16\tSP2AAA\tJO62QN\t4.633\t4\t5\tdiff\n"
                      "worked.edi:17\tDL1ABC\tKO85UR\t1616.298\t1615\t0\trepeat\n"
                      "worked.edi:18\tG4XYZ\tJO72QM\t135.320\t0\t0\tdupe\n"
                      "worked.edi:19\tVK2ZZZ\tJO62YY\t\t10\t0\tbadloc\n"
                      "worked.edi:20\tF5AAA\tJO62QM\t0.000\t0\t1\tdiff\n"
                      "#\tworked.edi\tOK1TST\tJO62QM\t144\t7\t4\t3380\t1759\t3"
                      "\tDL1ABC\tKO85UR\t1616.298\n")
        << 4;
    QTest::newRow("CR LF line ends, 432 MHz: 8 per km")
        << "crlf.edi" << QStringList {}
        << QByteArray("crlf.edi:14\tDL1ABC\tKO85UR\t1615.281\t12920\t12920\tok\n"
                      "crlf.edi:15\tOK1XYZ\tJO72QM\t135.235\t1080\t1080\tok\n"
                      "#\tcrlf.edi\tOK1TST\tJO62QM\t432\t2\t2\t14000\t14000\t0"
                      "\tDL1ABC\tKO85UR\t1615.281\n")
        << 0;
    QTest::newRow("UTF-8 byte-order mark before [REG1TEST")
        << "bom.edi" << QStringList {}
        << QByteArray("bom.edi:14\tDL1ABC\tKO85UR\t1615.281\t1615\t1615\tok\n"
                      "#\tbom.edi\tOK1TST\tJO62QM\t144\t1\t1\t1615\t1615\t0"
                      "\tDL1ABC\tKO85UR\t1615.281\n")
        << 0;
    // A file that starts with its header's PCall line: the mark is no part of the key.
    QTest::newRow("a byte-order mark before PCall= in a log without [REG1TEST")
        << "bompcall.edi" << QStringList {}
        << QByteArray("bompcall.edi:5\tDL1ABC\tKO85UR\t1615.281\t1615\t1615\tok\n"
                      "#\tbompcall.edi\tOK1TST\tJO62QM\t144\t1\t1\t1615\t1615\t0"
                      "\tDL1ABC\tKO85UR\t1615.281\n")
        << 0;
    // Windows-1251 and -1252 bytes are no UTF-8: a call carrying one shows it as \xHH.
    QTest::newRow("Windows-1251/1252 bytes in names, remarks, exchange and a call")
        << "codepages.edi" << QStringList {}
        << QByteArray("codepages.edi:14\tDL1ABC\tKO85UR\t1615.281\t1615\t1615\tok\n"
                      "codepages.edi:15\tDL1M\\xDCL\tJO72QM\t135.235\t135\t135\tok\n"
                      "#\tcodepages.edi\tOK1TST\tJO62QM\t144\t2\t2\t1750\t1750\t0"
                      "\tDL1ABC\tKO85UR\t1615.281\n")
        << 0;
    QTest::newRow("lower-case locators and PWWLo")
        << "lowercase.edi" << QStringList {}
        << QByteArray("lowercase.edi:14\tDL1ABC\tKO85UR\t1615.281\t1615\t1615\tok\n"
                      "lowercase.edi:15\tOK1XYZ\tJO72QM\t135.235\t135\t135\tok\n"
                      "#\tlowercase.edi\tOK1TST\tJO62QM\t144\t2\t2\t1750\t1750\t0"
                      "\tDL1ABC\tKO85UR\t1615.281\n")
        << 0;
    // Records of 11, 12 and 14 fields are read; one of 5 fields is named and not scored (a
    // record needs 10, up to the locator, as vestrel-check reads it).
    QTest::newRow("missing trailing fields; a record of five fields")
        << "fields.edi" << QStringList {}
        << QByteArray("fields.edi:14\tDL1ABC\tKO85UR\t1615.281\t1615\t1615\tok\n"
                      "fields.edi:15\tOK1XYZ\tJO72QM\t135.235\t135\t135\tok\n"
                      "fields.edi:17\tSP2AAA\tJO62QN\t4.630\t4\t4\tok\n"
                      "#\tfields.edi\tOK1TST\tJO62QM\t144\t4\t3\t1754\t1754\t0"
                      "\tDL1ABC\tKO85UR\t1615.281\n")
        << 1;
    QTest::newRow("blank lines everywhere, 1,3 GHz: 20 per km")
        << "blank.edi" << QStringList {}
        << QByteArray("blank.edi:11\tDL1ABC\tKO85UR\t1615.281\t32300\t32300\tok\n"
                      "blank.edi:14\tOK1XYZ\tJO72QM\t135.235\t2700\t2700\tok\n"
                      "#\tblank.edi\tOK1TST\tJO62QM\t1296\t2\t2\t35000\t35000\t0"
                      "\tDL1ABC\tKO85UR\t1615.281\n")
        << 0;
    QTest::newRow("header without [REG1TEST")
        << "noheader.edi" << QStringList {}
        << QByteArray("noheader.edi:13\tDL1ABC\tKO85UR\t1615.281\t1615\t1615\tok\n"
                      "#\tnoheader.edi\tOK1TST\tJO62QM\t144\t1\t1\t1615\t1615\t0"
                      "\tDL1ABC\tKO85UR\t1615.281\n")
        << 0;
    QTest::newRow("three records where one is declared")
        << "extra.edi" << QStringList {}
        << QByteArray("extra.edi:14\tDL1ABC\tKO85UR\t1615.281\t1615\t1615\tok\n"
                      "extra.edi:15\tOK1XYZ\tJO72QM\t135.235\t135\t135\tok\n"
                      "extra.edi:16\tSP2AAA\tJO62QN\t4.630\t4\t4\tok\n"
                      "#\textra.edi\tOK1TST\tJO62QM\t144\t3\t3\t1754\t1754\t0"
                      "\tDL1ABC\tKO85UR\t1615.281\n")
        << 0;
    // By hand: an earlier dupe (D) or badloc record of a call does not make its next record a
    // repeat; the same call in lower case does; a portable call is another call; an ESC
    // sequence and a TAB in a call are escaped. Claimed 0+135+10+4+135+135+4 = 423, computed
    // 135+4+135+4 = 278, no diff line; status 4 for the claims of the badloc and the repeat.
    QTest::newRow("repeats, dupes and a call with control bytes")
        << "repeats.edi" << QStringList {}
        << QByteArray("repeats.edi:6\tG4XYZ\tJO72QM\t135.235\t0\t0\tdupe\n"
                      "repeats.edi:7\tG4XYZ\tJO72QM\t135.235\t135\t135\tok\n"
                      "repeats.edi:8\tVK2ZZZ\tJO62YY\t\t10\t0\tbadloc\n"
                      "repeats.edi:9\tVK2ZZZ\tJO62QN\t4.630\t4\t4\tok\n"
                      "repeats.edi:10\tG4XYZ\tJO72QM\t135.235\t135\t0\trepeat\n"
                      "repeats.edi:11\tG4XYZ/P\tJO72QM\t135.235\t135\t135\tok\n"
                      "repeats.edi:12\t\\x1B[31MX\\x09Y\tJO62QN\t4.630\t4\t4\tok\n"
                      "#\trepeats.edi\tOK1TST\tJO62QM\t144\t7\t4\t423\t278\t0"
                      "\tG4XYZ\tJO72QM\t135.235\n")
        << 4;
    // The duplicate mark in lower case is the mark: the first record is the dupe, the second
    // no repeat of it.
    QTest::newRow("a d mark in lower case is a dupe, not a repeat")
        << "dupemark.edi" << QStringList {}
        << QByteArray("dupemark.edi:6\tG4XYZ\tJO72QM\t135.235\t0\t0\tdupe\n"
                      "dupemark.edi:7\tG4XYZ\tJO72QM\t135.235\t135\t135\tok\n"
                      "#\tdupemark.edi\tOK1TST\tJO62QM\t144\t2\t1\t135\t135\t0"
                      "\tG4XYZ\tJO72QM\t135.235\n")
        << 0;
    // A second header after records is a second log pasted into the file: named, and its
    // records are not scored as the first log's (they were, and its PWWLo, with an ESC
    // sequence, once reached the summary line raw).
    QTest::newRow("a second header after the records: the rest not scored")
        << "twoheaders.edi" << QStringList {}
        << QByteArray("twoheaders.edi:6\tDL1ABC\tKO85UR\t1615.281\t1615\t1615\tok\n"
                      "#\ttwoheaders.edi\tOK1TST\tJO62QM\t144\t1\t1\t1615\t1615\t0"
                      "\tDL1ABC\tKO85UR\t1615.281\n")
        << 1;
    // --own and --ppk override PWWLo and the band's figure: from KO85UR at 2 per km.
    QTest::newRow("--own and --ppk override the header")
        << "crlf.edi" << QStringList { "--own", "ko85ur", "--ppk", "2" }
        << QByteArray("crlf.edi:14\tDL1ABC\tKO85UR\t0.000\t12920\t0\tdiff\n"
                      "crlf.edi:15\tOK1XYZ\tJO72QM\t1490.369\t1080\t2980\tdiff\n"
                      "#\tcrlf.edi\tOK1TST\tKO85UR\t432\t2\t2\t14000\t2980\t2"
                      "\tOK1XYZ\tJO72QM\t1490.369\n")
        << 4;
}

void TestQrb::ediLogs()
{
    QFETCH(QString, fixture);
    QFETCH(QStringList, options);
    QFETCH(QByteArray, out);
    QFETCH(int, status);
    WriteSettings("JO62QM\r\n1\r\n8\r\n20\r\n");
    QFile f(FDir->filePath(fixture));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(Fixture(fixture));
    f.close();
    const Result r = Run(QStringList { "--edi" } + options + QStringList { fixture });
    QCOMPARE(r.Out, out);
    QCOMPARE(r.Status, status);
    if (status == 1)
        QVERIFY2(
            r.Err.contains(fixture == "fields.edi"
                    ? "fields.edi:16: a QSO record needs at least 10 fields, this one has 5; not "
                      "scored\n"
                    : "twoheaders.edi:7: a second header after the QSO records: two logs in one "
                      "file; the rest is not scored\n"),
            r.Err.constData());
    else
        QCOMPARE(r.Err, QByteArray());
}

void TestQrb::ediSummaryOnly()
{
    WriteSettings("JO62QM\r\n1\r\n8\r\n20\r\n");
    for (const char *name : { "worked.edi", "crlf.edi" }) {
        QFile f(FDir->filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(Fixture(name));
    }
    const Result r = Run({ "--edi", "--summary", "worked.edi", "crlf.edi" });
    QCOMPARE(r.Status, 4);
    QCOMPARE(r.Out,
        "#\tworked.edi\tOK1TST\tJO62QM\t144\t7\t4\t3380\t1754\t1\tDL1ABC\tKO85UR\t1615.281\n"
        "#\tcrlf.edi\tOK1TST\tJO62QM\t432\t2\t2\t14000\t14000\t0\tDL1ABC\tKO85UR\t1615.281\n");
}

// Each unusable file is named and skipped; the others are still scored.
void TestQrb::ediFilesThatCannotBeScored()
{
    for (const char *name : { "nowwl.edi", "oddband.edi", "bom.edi" }) {
        QFile f(FDir->filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(Fixture(name));
    }
    QVERIFY(QDir(FDir->path()).mkdir("folder.edi"));
    // No Vestrel.ini: the band's figure is missing too.
    const Result r
        = Run({ "--edi", "missing.edi", "nowwl.edi", "oddband.edi", "folder.edi", "bom.edi" });
    QCOMPARE(r.Status, 1);
    QVERIFY2(r.Err.contains("vestrel-qrb: missing.edi: cannot open: "), r.Err.constData());
    QVERIFY2(r.Err.contains("vestrel-qrb: nowwl.edi: no own locator (PWWLo); give --own "
                            "LOCATOR; file skipped\n"),
        r.Err.constData());
    QVERIFY2(r.Err.contains("vestrel-qrb: oddband.edi: the band (PBand) '50 MHz' is not 144, "
                            "432 or 1296 MHz; give --ppk N; file skipped\n"),
        r.Err.constData());
    QVERIFY2(r.Err.contains("vestrel-qrb: folder.edi: cannot read: "), r.Err.constData());
    QVERIFY2(r.Err.contains("vestrel-qrb: bom.edi: cannot open Vestrel.ini in the current "
                            "directory, nor "
                 + QFile::encodeName(FDir->filePath("config/vestrel/Vestrel.ini"))
                 + "; give --ppk N; file skipped\n"),
        r.Err.constData());
    QCOMPARE(r.Err.count('\n'), 5);
    QCOMPARE(r.Out, QByteArray());

    // With --ppk the band is not needed; with --rule iaru no figure at all.
    const Result iaru = Run({ "--edi", "--rule", "iaru", "oddband.edi", "bom.edi" });
    QCOMPARE(iaru.Err, QByteArray());
    QCOMPARE(iaru.Status, 4);
    QCOMPARE(iaru.Out.count('\n'), 4);
}

void TestQrb::ediFromStandardInput()
{
    const Result r = Run({ "--edi", "--ppk", "1" }, Fixture("lowercase.edi"));
    QCOMPARE(r.Status, 0);
    QCOMPARE(r.Out,
        "-:14\tDL1ABC\tKO85UR\t1615.281\t1615\t1615\tok\n"
        "-:15\tOK1XYZ\tJO72QM\t135.235\t135\t135\tok\n"
        "#\t-\tOK1TST\tJO62QM\t144\t2\t2\t1750\t1750\t0\tDL1ABC\tKO85UR\t1615.281\n");
}

// A record line past the limit is named and not scored; the records after it still are.
void TestQrb::ediOverlongRecord()
{
    const QByteArray log = "PWWLo=JO62QM\n[QSORecords;2]\n240504;1402;DL1ABC;1;59;001;59;001;"
        + QByteArray(70000, 'x') + ";KO85UR;1615;;N;N;\n"
        + "240504;1410;OK1XYZ;1;59;001;59;001;;JO72QM;135;;N;N;\n";
    const Result r = Run({ "--edi", "--ppk", "1", "-" }, log);
    QCOMPARE(r.Status, 1);
    QCOMPARE(r.Err, "vestrel-qrb: -:3: longer than 65536 bytes; not scored\n");
    QCOMPARE(r.Out,
        "-:4\tOK1XYZ\tJO72QM\t135.235\t135\t135\tok\n"
        "#\t-\t\tJO62QM\t\t2\t1\t135\t135\t0\tOK1XYZ\tJO72QM\t135.235\n");
}

// Texts that are no log, or that carry terminal controls: each is named, escaped, with the
// status that says so.
void TestQrb::ediHostileTexts_data()
{
    QTest::addColumn<QByteArray>("settings"); // Vestrel.ini
    QTest::addColumn<QByteArray>("log"); // log.edi
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");

    const QByteArray settings = "JO62QM\r\n1\r\n8\r\n20\r\n";
    const QByteArray crlf = Fixture("crlf.edi");
    const QByteArray crlfOut = "log.edi:14\tDL1ABC\tKO85UR\t1615.281\t12920\t12920\tok\n"
                               "log.edi:15\tOK1XYZ\tJO72QM\t135.235\t1080\t1080\tok\n"
                               "#\tlog.edi\tOK1TST\tJO62QM\t432\t2\t2\t14000\t14000\t0\tDL1ABC"
                               "\tKO85UR\t1615.281\n";
    const QStringList log { "log.edi" };
    const QStringList withOwn { "--own", "JO62QM", "--ppk", "1", "log.edi" };
    // The conversion error's text reached the terminal raw.
    QTest::newRow("band figure ESC [2J: escaped in the message")
        << QByteArray("JO62QM\r\n1\r\n\x1B[2J\r\n20\r\n") << crlf << log << 1 << QByteArray()
        << QByteArray("vestrel-qrb: log.edi: the 432 MHz figure in Vestrel.ini: '\\x1B[2J' is "
                      "not a valid integer value; file skipped\n");
    QTest::newRow("PWWLo with ESC and a bell: escaped in the message")
        << settings << QByteArray("PWWLo=JO\x1B]0;x\x07\n[QSORecords;0]\n") << log << 1
        << QByteArray()
        << QByteArray("vestrel-qrb: log.edi: the own locator (PWWLo) 'JO\\x1B]0;x\\x07' is not "
                      "AA00AA..RR99XX; give --own LOCATOR; file skipped\n");
    // These passed as logs without QSOs, status 0.
    QTest::newRow("a password file: not an EDI log")
        << settings << QByteArray("root:x:0:0:root:/root:/bin/bash\nPBand=144\n") << withOwn << 1
        << QByteArray()
        << QByteArray("vestrel-qrb: log.edi: not an EDI log (no [QSORecords section); file "
                      "skipped\n");
    QTest::newRow("a binary file: not an EDI log")
        << settings
        << QByteArray("\x7F"
                      "ELF\x02\x01\x01\0\0\0\xFF\n\x1B[2J\0",
               17)
        << withOwn << 1 << QByteArray()
        << QByteArray("vestrel-qrb: log.edi: not an EDI log (no [QSORecords section); file "
                      "skipped\n");
    QTest::newRow("a header without [QSORecords: not an EDI log")
        << settings << QByteArray("[REG1TEST;1]\r\nPCall=OK1TST\r\nPWWLo=JO62QM\r\n") << log << 1
        << QByteArray()
        << QByteArray("vestrel-qrb: log.edi: not an EDI log (no [QSORecords section); file "
                      "skipped\n");
    // A 70 kB PCall gave an empty call and status 0.
    QTest::newRow("a header line over the limit: named, the records scored")
        << settings
        << "[REG1TEST;1]\nPCall=" + QByteArray(70000, 'X')
            + "\nPWWLo=JO62QM\n[QSORecords;1]\n"
              "240504;1410;OK1XYZ;1;59;001;59;001;;JO72QM;135;;N;N;\n"
        << withOwn << 1
        << QByteArray("log.edi:5\tOK1XYZ\tJO72QM\t135.235\t135\t135\tok\n"
                      "#\tlog.edi\t\tJO62QM\t\t1\t1\t135\t135\t0\tOK1XYZ\tJO72QM\t135.235\n")
        << QByteArray("vestrel-qrb: log.edi:2: a header line longer than 65536 bytes; not read\n");
    // CR-only files were one overlong line.
    QTest::newRow("CR-only line ends: read like CR LF")
        << settings << QByteArray(crlf).replace("\r\n", "\r") << log << 0 << crlfOut
        << QByteArray();
    // The reader takes 64 KiB at a time: the CR ends one read, its LF starts the next.
    QTest::newRow("CR LF split between two reads: one line end")
        << settings << QByteArray(65535, 'x') + "\r\n" + crlf << log << 0
        << QByteArray(crlfOut)
               .replace("log.edi:15", "log.edi:16")
               .replace("log.edi:14", "log.edi:15")
        << QByteArray();
    QTest::newRow("'-' twice: a usage error")
        << settings << crlf << QStringList { "-", "log.edi", "-" } << 2 << QByteArray()
        << QByteArray("vestrel-qrb: standard input ('-') given more than once\n");
}

void TestQrb::ediHostileTexts()
{
    QFETCH(QByteArray, settings);
    QFETCH(QByteArray, log);
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    WriteSettings(settings);
    QFile f(FDir->filePath("log.edi"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(log);
    f.close();
    const Result r = Run(QStringList { "--edi" } + args);
    QCOMPARE(r.Err, err);
    QCOMPARE(r.Out, out);
    QCOMPARE(r.Status, status);
}

void TestQrb::ctrlZEndsTheInput_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("without"); // the same input as it reads without Ctrl-Z
    const QStringList plain { "--own", "JO62QM" };
    QTest::newRow("Ctrl-Z after the last line ending: no line of its own")
        << plain << QByteArray("KO85UR\r\n\x1A") << QByteArray("KO85UR\r\n");
    QTest::newRow("Ctrl-Z with a line ending after it")
        << plain << QByteArray("KO85UR\r\n\x1A\r\n") << QByteArray("KO85UR\r\n");
    QTest::newRow("Ctrl-Z ends the last line")
        << plain << QByteArray("KO85UR\x1A") << QByteArray("KO85UR");
    QTest::newRow("nothing after Ctrl-Z is read")
        << plain << QByteArray("KO85UR\n\x1AJO62QM\nkn2\n") << QByteArray("KO85UR\n");
    const QByteArray log = Fixture("crlf.edi");
    QTest::newRow("EDI log ending in Ctrl-Z: no malformed record")
        << QStringList { "--edi", "--ppk", "1" } << log + "\x1A" << log;
    // Saved as "Unicode" by a Windows editor: UTF-16 with its byte-order mark.
    const auto utf16 = [](const QByteArray &utf8) {
        const QString text = QString::fromUtf8(utf8);
        QByteArray bytes("\xFF\xFE");
        for (const QChar c : text)
            bytes.append(static_cast<char>(c.unicode() & 0xFF))
                .append(static_cast<char>(c.unicode() >> 8));
        return bytes;
    };
    QTest::newRow("UTF-16 EDI log ending in Ctrl-Z")
        << QStringList { "--edi", "--ppk", "1" } << utf16(log + "\x1A") << utf16(log);
    // U+041A is the bytes 1A 04 in UTF-16: a letter, no Ctrl-Z.
    const QByteArray club
        = log.left(log.indexOf('\n') + 1) + "PClub=КЛУБ\r\n" + log.mid(log.indexOf('\n') + 1);
    QTest::newRow("UTF-16 К (the bytes 1A 04) ends nothing")
        << QStringList { "--edi", "--ppk", "1" } << utf16(club) << club;
}

// A Ctrl-Z at the end of the input, as DOS and Windows editors write it, counted as a line of
// its own ("has fewer than six characters", status 1) or a malformed last record.
void TestQrb::ctrlZEndsTheInput()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, without);
    const Result expected = Run(args, without);
    QCOMPARE(expected.Err, QByteArray());
    QVERIFY(!expected.Out.isEmpty());
    const Result r = Run(args, input);
    QCOMPARE(r.Err, expected.Err);
    QCOMPARE(r.Status, expected.Status);
    QCOMPARE(r.Out, expected.Out);
}

QTEST_GUILESS_MAIN(TestQrb)
#include "tst_qrb.moc"
