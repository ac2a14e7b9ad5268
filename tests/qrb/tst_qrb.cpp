#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Result
{
    int Status = -1;
    QByteArray Out, Err;
};

} // namespace

class TestQrb : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void results_data();
    void results();
    void ownLocatorFromSettingsFile();
    void points_data();
    void points();
    void refusals_data();
    void refusals();
    void shortCorrespondentIsReportedOthersProcessed();
    void standardInput();
    void streamsBeforeInputEnds();
    void help();
    void userLocaleSeparator();

private:
    Result Run(const QStringList &args, const QByteArray &input = {},
        const QProcessEnvironment &env = {}) const;
    void WriteSettings(const QByteArray &content) const;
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
    p.setProcessEnvironment(e);
    p.start(VESTREL_QRB_BINARY, args);
    Result r;
    if (!p.waitForStarted())
        return r;
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(30000))
        return r;
    r.Status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.Out = p.readAllStandardOutput();
    r.Err = p.readAllStandardError();
    return r;
}

void TestQrb::WriteSettings(const QByteArray &content) const
{
    QFile f(FDir->filePath("Vestrel.ini"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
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
    QTest::newRow("123456: decoded without check")
        << "JO62QM"
        << "123456"
        << "123456\t236 26 15 ю.ш.\t494 57 29 з.д.\t2070.750";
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

void TestQrb::points_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("points");
    QTest::newRow("144 MHz: 2 per km") << QStringList { "--band", "144" } << QByteArray("3230");
    QTest::newRow("432 MHz: 8 per km") << QStringList { "--band=432" } << QByteArray("12920");
    QTest::newRow("1296 MHz: 20 per km") << QStringList { "--band", "1296" } << QByteArray("32300");
    QTest::newRow("--ppk -3") << QStringList { "--ppk", "-3" } << QByteArray("-4845");
    QTest::newRow("--ppk in hexadecimal") << QStringList { "--ppk", "$10" } << QByteArray("25840");
    // Far beyond any band's four characters: the 32-bit product wraps as ShowPoints' does.
    QTest::newRow("--ppk product wraps in 32 bits")
        << QStringList { "--ppk", "2147483647" } << QByteArray("2147482033");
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
    QVERIFY(r.Out.startsWith(
        "Usage: vestrel-qrb [--own LOCATOR] [--band 144|432|1296 | --ppk N] [LOCATOR ...]\n"));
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

QTEST_GUILESS_MAIN(TestQrb)
#include "tst_qrb.moc"
