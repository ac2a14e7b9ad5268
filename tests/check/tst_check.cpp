// SPDX-License-Identifier: MIT
#include "edi/EdiReader.h"
#include "locator/Locator.h"
#include "tests/check/CheckLogs.h"
#include "tests/common/ProgramRun.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <algorithm>
#include <memory>
#include <random>
#include <tuple>
#include <utime.h>

namespace {

using Result = TProgramResult;

} // namespace

class TestCheck : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void classes_data();
    void classes();
    void headerFaultsCostOnlyTheLog_data();
    void headerFaultsCostOnlyTheLog();
    void generatedContestClassedExactly();
    void manyRecordsOfOneCallPairAsTheSortedList();
    void rulesFileOfTheManual();
    void badRulesFileRefused_data();
    void badRulesFileRefused();
    void points_data();
    void points();
    void reportWordingFollowsOptions_data();
    void reportWordingFollowsOptions();
    void resultIgnoresOrderAndFileTimes();
    void resubmissionSupersedes();
    void exactWholeKmInBothPrograms();
    void misspeltHeaderAndWindows1251();
    void rejectedFilesAreListed();
    void refusalsWriteNothing_data();
    void refusalsWriteNothing();
    void reportsAndWellFormedPage();
    void missingLogsMostWorkedFirst();
    void helpNamesEveryOption();
    void bandNames_data();
    void bandNames();
    void bothProgramsReadLogsAlike_data();
    void bothProgramsReadLogsAlike();
    void headerNamesTheOperators_data();
    void headerNamesTheOperators();

private:
    Result Run(const char *binary, const QStringList &args) const;
    void Write(const QString &name, const QByteArray &content) const;
    // CLASS of every line of qso.tsv, by FILE:LINE (the file's name without its folder).
    QMap<QString, QString> Classes(const QByteArray &qso) const;
    QString Path(const QString &name) const { return FDir->filePath(name); }
    std::unique_ptr<QTemporaryDir> FDir;
};

void TestCheck::init()
{
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
    QVERIFY(QDir(FDir->path()).mkdir("logs"));
}

Result TestCheck::Run(const char *binary, const QStringList &args) const
{
    QProcess p;
    p.setWorkingDirectory(FDir->path());
    p.start(binary, args);
    return Collect(p, 60000);
}

void TestCheck::Write(const QString &name, const QByteArray &content) const
{
    WriteTestFile(Path(name), content);
}

QMap<QString, QString> TestCheck::Classes(const QByteArray &qso) const
{
    QMap<QString, QString> out;
    for (const QByteArray &line : qso.split('\n')) {
        const QList<QByteArray> f = line.split('\t');
        if (f.size() < 10 || line.startsWith('#'))
            continue;
        out[QString::fromUtf8(f[0]).section('/', -1)] = QString::fromUtf8(f[7]);
    }
    return out;
}

// Each row is a small contest of two to five logs (a.edi, b.edi, c.edi ...: OK1AAA in JO70AA,
// OK1BBB in JO60AA, OK1CCC in JO80AA, 144 MHz unless said) and the classes of both sides.
void TestCheck::classes_data()
{
    QTest::addColumn<QList<QByteArray>>("logs");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("expected"); // "a.edi:9 ok"

    const QByteArray a = "OK1AAA", b = "OK1BBB", c = "OK1CCC";
    const QByteArray la = "JO70AA", lb = "JO60AA", lc = "JO80AA";
    auto row = [](const char *name, const QList<QByteArray> &logs, const QStringList &expected,
                   const QStringList &options = {}) {
        QTest::newRow(name) << logs << options << expected;
    };
    row("ok: both copies right, a minute apart",
        { Log(a, la, { Qso("1400", "OK1BBB", "001", "001", "JO60AA") }),
            Log(b, lb, { Qso("1401", "OK1AAA", "001", "001", "JO70AA") }) },
        { "a.edi:9 ok", "b.edi:9 ok" });
    row("busted-loc: the partner miscopied my locator, I keep the QSO",
        { Log(a, la, { Qso("1400", "OK1BBB", "001", "001", "JO60AB") }),
            Log(b, lb, { Qso("1400", "OK1AAA", "001", "001", "JO70AA") }) },
        { "a.edi:9 busted-loc", "b.edi:9 ok" });
    row("busted-exch: the partner miscopied my serial, I keep the QSO",
        { Log(a, la, { Qso("1400", "OK1BBB", "001", "007", "JO60AA") }),
            Log(b, lb, { Qso("1400", "OK1AAA", "001", "001", "JO70AA") }) },
        { "a.edi:9 busted-exch", "b.edi:9 ok" });
    row("serials compare as numbers: 001 is 1",
        { Log(a, la, { Qso("1400", "OK1BBB", "1", "001", "JO60AA") }),
            Log(b, lb, { Qso("1400", "OK1AAA", "001", "1", "JO70AA") }) },
        { "a.edi:9 ok", "b.edi:9 ok" });
    row("a serial written 010/ is 10",
        { Log(a, la, { Qso("1400", "OK1BBB", "001", "010/", "JO60AA") }),
            Log(b, lb, { Qso("1400", "OK1AAA", "10", "#1", "JO70AA") }) },
        { "a.edi:9 ok", "b.edi:9 ok" });
    row("report differs: no cost by default",
        { Log(a, la, { Qso("1400", "OK1BBB", "001", "001", "JO60AA", "57") }),
            Log(b, lb, { Qso("1400", "OK1AAA", "001", "001", "JO70AA") }) },
        { "a.edi:9 ok", "b.edi:9 ok" });
    row("report differs, --check-rst: busted-exch for the side that miscopied",
        { Log(a, la, { Qso("1400", "OK1BBB", "001", "001", "JO60AA", "57") }),
            Log(b, lb, { Qso("1400", "OK1AAA", "001", "001", "JO70AA") }) },
        { "a.edi:9 busted-exch", "b.edi:9 ok" }, { "--check-rst" });
    row("mode differs, --check-mode: neither copy can be told right, both lose it",
        { Log(a, la,
              { QByteArray(Qso("1400", "OK1BBB", "001", "001", "JO60AA"))
                      .replace(";1;59;", ";2;59;") }),
            Log(b, lb, { Qso("1400", "OK1AAA", "001", "001", "JO70AA") }) },
        { "a.edi:9 busted-exch", "b.edi:9 busted-exch" }, { "--check-mode" });
    row("ok: exactly --tolerance apart (5 minutes), both sides keep it",
        { Log(a, la, { Qso("1400", "OK1BBB", "001", "001", "JO60AA") }),
            Log(b, lb, { Qso("1405", "OK1AAA", "001", "001", "JO70AA") }) },
        { "a.edi:9 ok", "b.edi:9 ok" });
    row("time: paired 8 minutes apart, both sides lose it",
        { Log(a, la, { Qso("1400", "OK1BBB", "001", "001", "JO60AA") }),
            Log(b, lb, { Qso("1408", "OK1AAA", "001", "001", "JO70AA") }) },
        { "a.edi:9 time", "b.edi:9 time" });
    row("busted-call: I logged OK1BBC, OK1BBB logged me; OK1BBB keeps the QSO",
        { Log(a, la, { Qso("1400", "OK1BBC", "001", "001", "JO60AA") }),
            Log(b, lb, { Qso("1401", "OK1AAA", "001", "001", "JO70AA") }) },
        { "a.edi:9 busted-call", "b.edi:9 ok" });
    row("busted-call: exactly --tolerance apart",
        { Log(a, la, { Qso("1400", "OK1BBC", "001", "001", "JO60AA") }),
            Log(b, lb, { Qso("1405", "OK1AAA", "001", "001", "JO70AA") }) },
        { "a.edi:9 busted-call", "b.edi:9 ok" });
    row("busted-call: a /P suffix the station did not send",
        { Log(a, la, { Qso("1400", "OK1BBB/P", "001", "001", "JO60AA") }),
            Log(b, lb, { Qso("1400", "OK1AAA", "001", "001", "JO70AA") }) },
        { "a.edi:9 busted-call", "b.edi:9 ok" });
    // The header's form is adopted only when more than half of the records that name the
    // station use another one: here OK1AAA/P is in 2 of 4, OK1AAA/M and OK1AAA in one each.
    row("a suffix at exactly half is not adopted: who logged OK1AAA keeps the QSO",
        { Log(a, la,
              { Qso("1400", "OK1BBB", "001", "001", "JO60AA"),
                  Qso("1410", "OK1CCC", "002", "001", "JO80AA"),
                  Qso("1420", "OK1DDD", "003", "001", "JO90AA"),
                  Qso("1430", "OK1EEE", "004", "001", "JO50AA") }),
            Log(b, lb, { Qso("1400", "OK1AAA/P", "001", "001", "JO70AA") }),
            Log(c, lc, { Qso("1410", "OK1AAA/P", "001", "002", "JO70AA") }),
            Log("OK1DDD", "JO90AA", { Qso("1420", "OK1AAA/M", "001", "003", "JO70AA") }),
            Log("OK1EEE", "JO50AA", { Qso("1430", "OK1AAA", "001", "004", "JO70AA") }) },
        { "a.edi:9 ok", "a.edi:10 ok", "a.edi:11 ok", "a.edi:12 ok", "b.edi:9 busted-call",
            "c.edi:9 busted-call", "d.edi:9 busted-call", "e.edi:9 ok" });
    // A "/" suffix is one to three characters (/P, /QRP, /1); a longer tail makes another call.
    row("a four-character tail is no suffix: OK1AAA/ABCD is not adopted",
        { Log(a, la,
              { Qso("1400", "OK1BBB", "001", "001", "JO60AA"),
                  Qso("1410", "OK1CCC", "002", "001", "JO80AA"),
                  Qso("1420", "OK1DDD", "003", "001", "JO90AA") }),
            Log(b, lb, { Qso("1400", "OK1AAA/ABCD", "001", "001", "JO70AA") }),
            Log(c, lc, { Qso("1410", "OK1AAA/ABCD", "001", "002", "JO70AA") }),
            Log("OK1DDD", "JO90AA", { Qso("1420", "OK1AAA", "001", "003", "JO70AA") }) },
        { "a.edi:9 ok", "a.edi:10 ok", "a.edi:11 ok", "b.edi:9 busted-call", "c.edi:9 busted-call",
            "d.edi:9 ok" });
    row("--ignore-suffix: OK1BBB/P is OK1BBB",
        { Log(a, la, { Qso("1400", "OK1BBB/P", "001", "001", "JO60AA") }),
            Log(b, lb, { Qso("1400", "OK1AAA", "001", "001", "JO70AA") }) },
        { "a.edi:9 ok", "b.edi:9 ok" }, { "--ignore-suffix" });
    // OK1AAA sent a 432 MHz log too: which of the two filed the QSO in the wrong log cannot be
    // told, and neither counts it. (A station without a log on the other band filed it in the
    // wrong one itself: tst_match.)
    row("band: the partner logged me on 432 MHz, both sides",
        { Log(a, la, { Qso("1400", "OK1BBB", "001", "001", "JO60AA") }),
            Log(b, lb, { Qso("1500", "OK1CCC", "001", "001", "JO80AA") }),
            Log(b, lb, { Qso("1401", "OK1AAA", "001", "001", "JO70AA") }, "432 MHz"),
            Log(a, la, { Qso("1500", "OK1CCC", "002", "001", "JO80AA") }, "432 MHz") },
        { "a.edi:9 band", "b.edi:9 unique", "c.edi:9 band", "d.edi:9 unique" });
    row("band: exactly --tolerance apart",
        { Log(a, la, { Qso("1400", "OK1BBB", "001", "001", "JO60AA") }),
            Log(b, lb, { Qso("1500", "OK1CCC", "001", "001", "JO80AA") }),
            Log(b, lb, { Qso("1405", "OK1AAA", "001", "001", "JO70AA") }, "432 MHz"),
            Log(a, la, { Qso("1500", "OK1CCC", "002", "001", "JO80AA") }, "432 MHz") },
        { "a.edi:9 band", "b.edi:9 unique", "c.edi:9 band", "d.edi:9 unique" });
    row("nil: the partner's log has no record of me",
        { Log(a, la, { Qso("1400", "OK1BBB", "001", "001", "JO60AA") }),
            Log(b, lb, { Qso("1500", "OK1CCC", "001", "001", "JO80AA") }) },
        { "a.edi:9 nil", "b.edi:9 unique" });
    row("nolog: two logs worked a station that sent none",
        { Log(a, la, { Qso("1400", "OK1ZZZ", "001", "001", "JO80AA") }),
            Log(b, lb, { Qso("1410", "OK1ZZZ", "001", "004", "JO80AA") }) },
        { "a.edi:9 nolog", "b.edi:9 nolog" });
    row("unique: nobody else worked it",
        { Log(a, la, { Qso("1400", "OK1ZZZ", "001", "001", "JO80AA") }),
            Log(b, lb, { Qso("1410", "OK1YYY", "001", "004", "JO80AA") }) },
        { "a.edi:9 unique", "b.edi:9 unique" });
    row("dupe: the second of two records of one call, the paired one counts",
        { Log(a, la,
              { Qso("1300", "OK1BBB", "001", "009", "JO60AA"),
                  Qso("1400", "OK1BBB", "002", "001", "JO60AA") }),
            Log(b, lb, { Qso("1400", "OK1AAA", "001", "002", "JO70AA") }) },
        { "a.edi:9 dupe", "a.edi:10 ok", "b.edi:9 ok" });
    row("self: a record of the log's own call",
        { Log(a, la, { Qso("1400", "OK1AAA", "001", "001", "JO70AA") }), Log(b, lb, {}) },
        { "a.edi:9 self" });
    row("badloc: not AA00AA..RR99XX; the partner keeps the QSO",
        { Log(a, la, { Qso("1400", "OK1BBB", "001", "001", "JO60") }),
            Log(b, lb, { Qso("1400", "OK1AAA", "001", "001", "JO70AA") }) },
        { "a.edi:9 badloc", "b.edi:9 ok" });
    row("malformed: a time that does not parse, too few fields, an empty call; the partner "
        "keeps the QSO the short record names",
        { Log(a, la,
              { Qso("2460", "OK1BBB", "001", "001", "JO60AA"), "260704;1400;OK1BBB;1",
                  Qso("1400", " ", "001", "001", "JO60AA") }),
            Log(b, lb, { Qso("1400", "OK1AAA", "001", "001", "JO70AA") }) },
        { "a.edi:9 malformed", "a.edi:10 malformed", "a.edi:11 malformed", "b.edi:9 ok" });
    row("outside by a clock error: the partner keeps the QSO",
        { Log(a, la, { Qso("1402", "OK1BBB", "001", "001", "JO60AA") }),
            Log(b, lb, { Qso("1350", "OK1AAA", "001", "001", "JO70AA") }) },
        { "a.edi:9 ok", "b.edi:9 outside" }, { "--start", "202607041400" });
    // Two faults in one record: the first in the order wins.
    row("busted-loc before time: a wrong locator 8 minutes off; the partner's copy is right",
        { Log(a, la, { Qso("1400", "OK1BBB", "001", "001", "JO60AB") }),
            Log(b, lb, { Qso("1408", "OK1AAA", "001", "001", "JO70AA") }) },
        { "a.edi:9 busted-loc", "b.edi:9 time" });
    row("busted-exch before time",
        { Log(a, la, { Qso("1400", "OK1BBB", "001", "007", "JO60AA") }),
            Log(b, lb, { Qso("1408", "OK1AAA", "001", "001", "JO70AA") }) },
        { "a.edi:9 busted-exch", "b.edi:9 time" });
    row("busted-loc before busted-exch",
        { Log(a, la, { Qso("1400", "OK1BBB", "001", "007", "JO60AB") }),
            Log(b, lb, { Qso("1400", "OK1AAA", "001", "001", "JO70AA") }) },
        { "a.edi:9 busted-loc", "b.edi:9 ok" });
    row("busted-exch before busted-call",
        { Log(a, la, { Qso("1400", "OK1BBC", "001", "007", "JO60AA") }),
            Log(b, lb, { Qso("1400", "OK1AAA", "001", "001", "JO70AA") }) },
        { "a.edi:9 busted-exch", "b.edi:9 ok" });
    row("malformed before outside; outside before self",
        { Log(a, la, { "260704;1300;OK1BBB;1", Qso("1300", "OK1AAA", "001", "001", "JO70AA") }),
            Log(b, lb, {}) },
        { "a.edi:9 malformed", "a.edi:10 outside" }, { "--start", "202607041400" });
    row("badloc before dupe: the copy that is no locator never counts",
        { Log(a, la,
              { Qso("1400", "OK1BBB", "001", "001", "JO6"),
                  Qso("1405", "OK1BBB", "002", "001", "JO60AA") }),
            Log(b, lb, { Qso("1405", "OK1AAA", "001", "002", "JO70AA") }) },
        { "a.edi:9 badloc", "a.edi:10 ok", "b.edi:9 ok" });
    row("dupe before busted-loc: the correct repeat counts, the busted first copy is the dupe",
        { Log(a, la,
              { Qso("1400", "OK1BBB", "001", "001", "JO60AB"),
                  Qso("1430", "OK1BBB", "002", "002", "JO60AA") }),
            Log(b, lb,
                { Qso("1400", "OK1AAA", "001", "001", "JO70AA"),
                    Qso("1430", "OK1AAA", "002", "002", "JO70AA") }) },
        { "a.edi:9 dupe", "a.edi:10 ok", "b.edi:9 ok", "b.edi:10 dupe" });
    row("band needs a record nobody confirms: the 432 MHz QSO is another QSO",
        { Log(a, la, { Qso("1400", "OK1BBB", "001", "001", "JO60AA") }),
            Log(a, la, { Qso("1402", "OK1BBB", "001", "001", "JO60AA") }, "432 MHz"),
            Log(b, lb, { Qso("1402", "OK1AAA", "001", "001", "JO70AA") }, "432 MHz") },
        { "a.edi:9 unique", "b.edi:9 ok", "c.edi:9 ok" });
    row("outside: before --start and at --end",
        { Log(a, la,
              { Qso("1359", "OK1BBB", "001", "001", "JO60AA"),
                  Qso("1500", "OK1CCC", "002", "001", "JO80AA") }),
            Log(b, lb, { Qso("1359", "OK1AAA", "001", "001", "JO70AA") }),
            Log(c, lc, { Qso("1500", "OK1AAA", "001", "002", "JO70AA") }) },
        { "a.edi:9 outside", "a.edi:10 outside", "b.edi:9 outside", "c.edi:9 outside" },
        { "--start", "202607041400", "--end", "202607041500" });
}

void TestCheck::classes()
{
    QFETCH(QList<QByteArray>, logs);
    QFETCH(QStringList, options);
    QFETCH(QStringList, expected);
    const char *names[] = { "a.edi", "b.edi", "c.edi", "d.edi", "e.edi" };
    QVERIFY(logs.size() <= int(std::size(names)));
    for (int i = 0; i < logs.size(); ++i)
        Write(QString("logs/") + names[i], logs[i]);
    const Result r = Run(VESTREL_CHECK_BINARY, options + QStringList { "--out", "out", "logs" });
    QVERIFY2(r.Status == 0, r.Err.constData());
    QFile qso(Path("out/qso.tsv"));
    QVERIFY(qso.open(QIODevice::ReadOnly));
    const QMap<QString, QString> classes = Classes(qso.readAll());
    QCOMPARE(classes.size(), expected.size());
    for (const QString &e : expected)
        QCOMPARE(e.section(' ', 0, 0) + ' ' + classes.value(e.section(' ', 0, 0)), e);
}

// A log whose header or columns are wrong as a whole: its partners keep the QSOs they copied
// right, and the log is named in a warning on standard error, in the results and its report.
void TestCheck::headerFaultsCostOnlyTheLog_data()
{
    QTest::addColumn<QList<QByteArray>>("logs");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QByteArray>("warning"); // for a.edi

    const QByteArray a = "OK1AAA", b = "OK1BBB", c = "OK1CCC", d = "OK1DDD";
    const QByteArray la = "JO70AA", lb = "JO60AA", lc = "JO80AA", ld = "JO90AA";
    QTest::newRow("PCall without the /P most partners logged; the one who logged no /P busted")
        << QList<QByteArray> { Log(a, la,
                                   { Qso("1400", "OK1BBB", "001", "001", "JO60AA"),
                                       Qso("1410", "OK1CCC", "002", "001", "JO80AA"),
                                       Qso("1420", "OK1DDD", "003", "001", "JO90AA") }),
               Log(b, lb, { Qso("1400", "OK1AAA/P", "001", "001", "JO70AA") }),
               Log(c, lc, { Qso("1410", "OK1AAA/P", "001", "002", "JO70AA") }),
               Log(d, ld, { Qso("1420", "OK1AAA", "001", "003", "JO70AA") }) }
        << QStringList { "a.edi:9 ok", "a.edi:10 ok", "a.edi:11 ok", "b.edi:9 ok", "c.edi:9 ok",
               "d.edi:9 busted-call" }
        << QByteArray("most partners logged it as OK1AAA/P (2 of 3 QSO records), PCall is "
                      "OK1AAA: counted as OK1AAA/P");
    QTest::newRow("sent serials empty: the partners' received serials are not held against it")
        << QList<QByteArray> { Log(a, la,
                                   { Qso("1400", "OK1BBB", "", "001", "JO60AA"),
                                       Qso("1410", "OK1CCC", "", "001", "JO80AA") }),
               Log(b, lb, { Qso("1400", "OK1AAA", "001", "001", "JO70AA") }),
               Log(c, lc, { Qso("1410", "OK1AAA", "001", "002", "JO70AA") }) }
        << QStringList { "a.edi:9 ok", "a.edi:10 ok", "b.edi:9 ok", "c.edi:9 ok" }
        << QByteArray("the sent serial is empty in 2 of 2 QSO records: the partners' received "
                      "serials are not checked against it");
    QTest::newRow("serial columns swapped: read the other way round")
        << QList<QByteArray> { Log(a, la,
                                   { Qso("1400", "OK1BBB", "005", "001", "JO60AA"),
                                       Qso("1410", "OK1CCC", "007", "002", "JO80AA") }),
               Log(b, lb, { Qso("1400", "OK1AAA", "005", "001", "JO70AA") }),
               Log(c, lc, { Qso("1410", "OK1AAA", "007", "002", "JO70AA") }) }
        << QStringList { "a.edi:9 ok", "a.edi:10 ok", "b.edi:9 ok", "c.edi:9 ok" }
        << QByteArray("the sent and received serials look swapped (2 of 2 paired QSOs): read the "
                      "other way round");
    QTest::newRow("PBand names another band than its partners': counted where they pair")
        << QList<QByteArray> { Log(a, la,
                                   { Qso("1400", "OK1BBB", "001", "001", "JO60AA"),
                                       Qso("1410", "OK1CCC", "002", "001", "JO80AA") },
                                   "432 MHz"),
               Log(b, lb, { Qso("1400", "OK1AAA", "001", "001", "JO70AA") }),
               Log(c, lc, { Qso("1410", "OK1AAA", "001", "002", "JO70AA") }) }
        << QStringList { "a.edi:9 ok", "a.edi:10 ok", "b.edi:9 ok", "c.edi:9 ok" }
        << QByteArray("2 of its 2 QSO records pair with 144 MHz logs, PBand is '432 MHz': "
                      "counted on 144 MHz");
}

void TestCheck::headerFaultsCostOnlyTheLog()
{
    QFETCH(QList<QByteArray>, logs);
    QFETCH(QStringList, expected);
    QFETCH(QByteArray, warning);
    const char *names[] = { "a.edi", "b.edi", "c.edi", "d.edi" };
    for (int i = 0; i < logs.size(); ++i)
        Write(QString("logs/") + names[i], logs[i]);
    const Result r = Run(VESTREL_CHECK_BINARY, { "--out", "out", "logs" });
    QCOMPARE(r.Status, 0);
    QCOMPARE(r.Err, "vestrel-check: logs/a.edi: warning: " + warning + "\n");
    QVERIFY2(r.Out.contains("\t" + warning + "\tlogs/a.edi\n"), r.Out);
    QFile report(Path("out/ubn/OK1AAA_144.txt"));
    QVERIFY(report.open(QIODevice::ReadOnly));
    QVERIFY(report.readAll().contains("\nWarning: " + warning + "\n"));
    QFile qso(Path("out/qso.tsv"));
    QVERIFY(qso.open(QIODevice::ReadOnly));
    const QMap<QString, QString> classes = Classes(qso.readAll());
    QCOMPARE(classes.size(), expected.size());
    for (const QString &e : expected)
        QCOMPARE(e.section(' ', 0, 0) + ' ' + classes.value(e.section(' ', 0, 0)), e);
}

// Two logs with 120 records of each other each, at times with many ties and out of line order:
// the pairing of a large group must be the one of the whole list of pairs sorted by time
// difference and lines, taken greedily.
void TestCheck::manyRecordsOfOneCallPairAsTheSortedList()
{
    constexpr int N = 120, Window = 180;
    std::mt19937 random(8000);
    int minuteA[N], minuteB[N];
    QList<QByteArray> a, b;
    auto stamp = [](int minute) {
        return QByteArray::number(minute / 60 + 100).right(2)
            + QByteArray::number(minute % 60 + 100).right(2);
    };
    for (int i = 0; i < N; ++i) {
        minuteA[i] = 600 + static_cast<int>(random() % 400);
        minuteB[i] = 600 + static_cast<int>(random() % 400);
        a << Qso(stamp(minuteA[i]).constData(), "OK1BBB", "001", "001", "JO60AA");
        b << Qso(stamp(minuteB[i]).constData(), "OK1AAA", "001", "001", "JO70AA");
    }
    struct TPair
    {
        int Dt, A, B;
    };
    std::vector<TPair> pairs;
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j)
            if (std::abs(minuteA[i] - minuteB[j]) <= Window)
                pairs.push_back({ std::abs(minuteA[i] - minuteB[j]), i, j });
    std::sort(pairs.begin(), pairs.end(), [](const TPair &p, const TPair &q) {
        return std::tie(p.Dt, p.A, p.B) < std::tie(q.Dt, q.A, q.B);
    });
    int partnerA[N], partnerB[N];
    std::fill(partnerA, partnerA + N, -1);
    std::fill(partnerB, partnerB + N, -1);
    for (const TPair &p : pairs)
        if (partnerA[p.A] < 0 && partnerB[p.B] < 0) {
            partnerA[p.A] = p.B;
            partnerB[p.B] = p.A;
        }
    QStringList expected;
    for (int i = 0; i < N; ++i) {
        expected << QString("a.edi:%1 %2")
                        .arg(i + 9)
                        .arg(partnerA[i] < 0 ? QString("-")
                                             : QString("logs/b.edi:%1").arg(partnerA[i] + 9));
        expected << QString("b.edi:%1 %2")
                        .arg(i + 9)
                        .arg(partnerB[i] < 0 ? QString("-")
                                             : QString("logs/a.edi:%1").arg(partnerB[i] + 9));
    }
    expected.sort();

    Write("logs/a.edi", Log("OK1AAA", "JO70AA", a));
    Write("logs/b.edi", Log("OK1BBB", "JO60AA", b));
    const Result r = Run(VESTREL_CHECK_BINARY, { "--out", "out", "logs" });
    QVERIFY2(r.Status == 0, r.Err.constData());
    QFile qso(Path("out/qso.tsv"));
    QVERIFY(qso.open(QIODevice::ReadOnly));
    QStringList got;
    for (const QByteArray &line : qso.readAll().split('\n')) {
        const QList<QByteArray> f = line.split('\t');
        if (f.size() >= 10 && !line.startsWith('#'))
            got << QString::fromUtf8(f[0]).section('/', -1) + ' ' + QString::fromUtf8(f[9]);
    }
    got.sort();
    QCOMPARE(got, expected);
}

// The manual's example rules file, as it stands there: two bands, two periods, three
// categories (one over both bands) and a call filter.
void TestCheck::rulesFileOfTheManual()
{
    QFile manual(VESTREL_CHECK_MANUAL);
    QVERIFY(manual.open(QIODevice::ReadOnly));
    const QByteArray page = manual.readAll();
    const qsizetype from = page.indexOf(".SS \"Example rules file\"\n.EX\n");
    QVERIFY(from >= 0);
    const qsizetype start = page.indexOf(".EX\n", from) + 4;
    Write("rules.ini", page.mid(start, page.indexOf(".EE\n", start) - start));
    QVERIFY(QDir(FDir->path()).mkdir("cl"));

    auto on = [](const char *day, QByteArray record) { return record.replace("260704;", day); };
    const char *may2 = "260502;", *may3 = "260503;";
    // OK1AAA works OK1BBB in each period: no dupe.
    Write("logs/a.edi",
        Log("OK1AAA", "JO70AA",
            { on(may2, Qso("1400", "OK1BBB", "001", "001", "JO60AA")),
                on(may3, Qso("0100", "OK1BBB", "002", "002", "JO60AA")),
                on(may2, Qso("1500", "DL1FFF", "003", "001", "JO80AA")),
                on(may3, Qso("1400", "OK1BBB", "004", "003", "JO60AA")) },
            "145.300", "single"));
    Write("logs/b.edi",
        Log("OK1BBB", "JO60AA",
            { on(may2, Qso("1400", "OK1AAA", "001", "001", "JO70AA")),
                on(may3, Qso("0100", "OK1AAA", "002", "002", "JO70AA")) },
            "2m", "SOSB"));
    // OK1CCC in the two-band category: ranked by the sum, 432 MHz counting twice.
    Write("logs/c144.edi",
        Log("OK1CCC", "JO80AA", { on(may2, Qso("1600", "OK0ZZZ", "001", "001", "JO80AB")) },
            "144 MHz", "Multi"));
    Write("logs/c432.edi",
        Log("OK1CCC", "JO80AA", { on(may2, Qso("1600", "OK0ZZZ", "001", "001", "JO80AB")) },
            "432 MHz", "MO"));
    Write("logs/e.edi",
        Log("OK1EEE", "JO80AA", { on(may2, Qso("1600", "OK1AAA", "001", "001", "JO70AA")) },
            "1296 MHz"));
    // A call the filter does not rank: it still confirms OK1AAA, whose QSO with it scores
    // nothing.
    Write("logs/f.edi",
        Log("DL1FFF", "JO80AA", { on(may2, Qso("1500", "OK1AAA", "001", "003", "JO70AA")) }));
    // A checklog through --checklog, whatever its PSect.
    Write("cl/g.edi",
        Log("OK1GGG", "JO90AA", { on(may2, Qso("1700", "OK1AAA", "001", "001", "JO70AA")) }));

    const Result r = Run(VESTREL_CHECK_BINARY,
        { "--rules", "rules.ini", "--checklog", "cl", "--out", "out", "logs" });
    QCOMPARE(r.Status, 1);
    QCOMPARE(r.Err,
        QByteArray("vestrel-check: logs/e.edi: rejected: band: PBand '1296 MHz' is none of the "
                   "bands of the rules\n"));
    const QList<QByteArray> lines = r.Out.split('\n');
    QStringList rows; // BAND CATEGORY RANK CALL STATUS CONFIRMED POINTS
    QCOMPARE(lines.value(0),
        QByteArray("#callregexp 'ok|ol' of rules.ini: only the calls it matches are ranked, and "
                   "QSOs with other calls score nothing (filtered)"));
    for (const QByteArray &line : lines.mid(2)) {
        const QList<QByteArray> f = line.split('\t');
        if (f.size() > 8)
            rows << QString::fromUtf8(
                f[0] + ' ' + f[1] + ' ' + f[2] + ' ' + f[3] + ' ' + f[5] + ' ' + f[7] + ' ' + f[8]);
    }
    QCOMPARE(rows,
        QStringList({ "144 Multi operator, two bands 1 OK1CCC ranked 0 5",
            "144 Single operator 1 OK1AAA ranked 2 286",
            "144 Single operator 1 OK1BBB ranked 2 286",
            "144 Single operator - DL1FFF unranked:callregexp 'ok|ol' does not match PCall DL1FFF "
            "1 143",
            "144 Single operator - OK1GGG checklog 0 0",
            "432 Multi operator, two bands 1 OK1CCC ranked 0 10",
            "- SINGLE - OK1EEE rejected:band: PBand '1296 MHz' is none of the bands of the rules - "
            "-" }));
    QFile qso(Path("out/qso.tsv"));
    QVERIFY(qso.open(QIODevice::ReadOnly));
    const QMap<QString, QString> classes = Classes(qso.readAll());
    QCOMPARE(classes.value("a.edi:10"), QString("ok")); // worked again in the second period
    QCOMPARE(classes.value("a.edi:12"), QString("outside")); // after the last period
    QCOMPARE(classes.value("f.edi:9"), QString("ok"));
    QCOMPARE(classes.value("a.edi:11"), QString("filtered")); // DL1FFF: not scored
    QFile report(Path("out/ubn/OK1CCC_432.txt"));
    QVERIFY(report.open(QIODevice::ReadOnly));
    // The options override the file: one period from --start and --end (OK1AAA's later records
    // of OK1BBB are dupes now), the multipliers from --multiplier.
    const Result over = Run(VESTREL_CHECK_BINARY,
        { "--rules", "rules.ini", "--start", "202605021400", "--end", "202605031500",
            "--multiplier", "432=3", "--out", "over", "logs" });
    QCOMPARE(over.Status, 1);
    QVERIFY2(
        over.Out.contains("432\tMulti operator, two bands\t1\tOK1CCC\tJO80AA\tranked\t1\t0\t15\t"),
        over.Out);
    QFile overQso(Path("over/qso.tsv"));
    QVERIFY(overQso.open(QIODevice::ReadOnly));
    const QMap<QString, QString> overClasses = Classes(overQso.readAll());
    QCOMPARE(overClasses.value("a.edi:10"), QString("dupe"));
    QCOMPARE(overClasses.value("a.edi:12"), QString("dupe"));
    QVERIFY2(report.readAll().contains("Rank: 1 of 1 in Multi operator, two bands, by the sum over "
                                       "its bands (144 MHz, 432 MHz): 15 points\n"),
        "the two-band total");
}

void TestCheck::badRulesFileRefused_data()
{
    QTest::addColumn<QByteArray>("rules");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("a line that is no key=value")
        << QByteArray("[contest]\nname Cup\n") << QByteArray("line 2 is no 'key=value'");
    QTest::newRow("a band that names none") << QByteArray("[band1]\nband=28\nregexp=28\n")
                                            << QByteArray("[band1] band '28' names no band");
    QTest::newRow("a regexp that does not compile") << QByteArray(
        "[band1]\nband=144\nregexp=(144\n") << QByteArray("[band1] regexp '(144' is not");
    QTest::newRow("a period over a band not listed") << QByteArray(
        "[band1]\nband=144\nregexp=144\n[period1]\nbegindate=20260502\nbeginhour=1400\n"
        "enddate=20260502\nendhour=1559\nbands=band2\n")
                                                     << QByteArray("[period1] bands names 'band2'");
    QTest::newRow("a date that is none")
        << QByteArray("[contest]\nbegindate=20260231\nbeginhour=1400\n")
        << QByteArray("[contest] begindate '20260231' and beginhour '1400' are no date");
}

void TestCheck::badRulesFileRefused()
{
    QFETCH(QByteArray, rules);
    QFETCH(QByteArray, message);
    Write("rules.ini", rules);
    Write("logs/a.edi", Log("OK1AAA", "JO70AA", { Qso("1400", "OK1BBB", "001", "001", "JO60AA") }));
    const Result r = Run(VESTREL_CHECK_BINARY, { "--rules", "rules.ini", "--out", "out", "logs" });
    QCOMPARE(r.Status, 2);
    QVERIFY2(r.Err.startsWith("vestrel-check: --rules rules.ini: " + message), r.Err);
    QCOMPARE(r.Out, QByteArray());
    QVERIFY(!QFile::exists(Path("out")));
}

// A contest generated with known errors, one kind per QSO (two faults in one record among
// them), sown on a random side: every record must get exactly the class its error implies, on
// both sides of the QSO.
void TestCheck::generatedContestClassedExactly()
{
    const char *const calls[] = { "OK1AAA", "OK1BBB", "OK1CCC", "OK1DDD", "OK1EEE", "OK1FFF",
        "OK1GGG", "OK1HHH", "OK1III", "OK1JJJ" };
    const char *const wwls[] = { "JO70AA", "JO60AA", "JO80AA", "JN79AA", "JN69AA", "JO71AB",
        "JO50CC", "JN89DD", "KN09EE", "JO40FF" };
    const char *const nologs[] = { "DL0XAA", "DL0XBB", "DL0XCC", "DL0XDD" };
    constexpr int Logs = 10, Start = 14 * 60; // minutes from 4 July 00:00
    std::mt19937 random(26);
    QList<QByteArray> records[Logs];
    QStringList expected[Logs];
    int serial[Logs] = {};
    auto stamp = [](int minute) {
        return QByteArray(minute < 1440 ? "260704;" : "260705;")
            + QByteArray::number(minute % 1440 / 60 + 100).right(2)
            + QByteArray::number(minute % 60 + 100).right(2);
    };
    auto add = [&](int log, int minute, const QByteArray &call, int received, const QByteArray &wwl,
                   const QString &cls, bool shortRecord = false) {
        const QByteArray sent = QByteArray::number(++serial[log]);
        records[log] << (shortRecord ? stamp(minute) + ";" + call + ";1"
                                     : stamp(minute) + ";" + call + ";1;59;" + sent + ";59;"
                    + QByteArray::number(received) + ";;" + wwl + ";;;;;");
        expected[log] << QString("s%1.edi:%2 %3").arg(log).arg(records[log].size() + 8).arg(cls);
        return serial[log] + 1; // the serial this log sends next
    };
    enum {
        None,
        Loc,
        Nr,
        Call,
        Clock,
        LocClock,
        NrLoc,
        CallLoc,
        Missing,
        Dupe,
        Outside,
        Malformed,
        BadLoc,
        CallNr,
        NrClock,
        Kinds
    };
    for (int i = 0; i < Logs; ++i)
        for (int j = i + 1; j < Logs; ++j) {
            if (random() % 10 < 3)
                continue;
            const int kind = static_cast<int>(random() % Kinds);
            const bool swap = random() % 2;
            const int x = swap ? j : i, y = swap ? i : j; // x makes the error
            int t = Start + 20 + static_cast<int>(random() % (1440 - 60));
            QByteArray call = calls[y], wwl = wwls[y];
            int tx = t;
            if (kind == Loc || kind == LocClock || kind == NrLoc || kind == CallLoc)
                wwl[4] = wwl[4] == 'A' ? 'B' : 'A';
            if (kind == Call || kind == CallLoc || kind == CallNr)
                call[5] = 'Q';
            if (kind == Clock || kind == LocClock || kind == NrClock)
                tx += 8;
            if (kind == Outside) {
                t = Start + 2;
                tx = Start - 10;
            }
            const int nrX = serial[x] + 1, nrY = serial[y] + 1;
            const int receivedX = nrY
                + (kind == Nr || kind == NrLoc || kind == CallNr || kind == NrClock ? 100 : 0);
            static const char *const classX[Kinds] = { "ok", "busted-loc", "busted-exch",
                "busted-call", "time", "busted-loc", "busted-loc", "busted-loc", "", "ok",
                "outside", "malformed", "badloc", "busted-exch", "busted-exch" };
            static const char *const classY[Kinds] = { "ok", "ok", "ok", "ok", "time", "time", "ok",
                "ok", "nil", "ok", "ok", "ok", "ok", "ok", "time" };
            if (kind != Missing)
                add(x, tx, call, receivedX, kind == BadLoc ? QByteArray("JO7") : wwl, classX[kind],
                    kind == Malformed);
            else
                ++serial[x];
            add(y, t, calls[x], nrX, wwls[x], classY[kind]);
            if (kind == Dupe)
                add(x, tx + 30, call, nrY, wwl, "dupe");
        }
    // Stations that sent no log: nolog when two logs worked them, else unique.
    QMap<int, QList<int>> workedBy;
    for (int l = 0; l < Logs; ++l)
        for (int n = 0; n < 4; ++n)
            if (random() % 4 == 0)
                workedBy[n] << l;
    for (auto it = workedBy.cbegin(); it != workedBy.cend(); ++it)
        for (const int l : it.value())
            add(l, Start + 100 + it.key(), nologs[it.key()], 1, "JO90AA",
                it.value().size() >= 2 ? "nolog" : "unique");

    QStringList all;
    for (int l = 0; l < Logs; ++l) {
        Write(QString("logs/s%1.edi").arg(l), Log(calls[l], wwls[l], records[l]));
        all += expected[l];
    }
    const Result r = Run(VESTREL_CHECK_BINARY,
        { "--start", "202607041400", "--end", "202607051400", "--out", "out", "logs" });
    QVERIFY2(r.Status == 0, r.Err.constData());
    QFile qso(Path("out/qso.tsv"));
    QVERIFY(qso.open(QIODevice::ReadOnly));
    const QMap<QString, QString> classes = Classes(qso.readAll());
    QStringList got;
    for (auto it = classes.cbegin(); it != classes.cend(); ++it)
        got << it.key() + ' ' + it.value();
    all.sort();
    QCOMPARE(got, all);
}

// The points rules: KN12KR to KN13KX is 1.25 degrees, 139 km by the IARU rule and 138.9125 km
// by ours; the QSO is unique.
void TestCheck::points_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("points");
    // true: a second log worked OK1ZZZ too, which makes the QSO nolog instead of unique.
    QTest::addColumn<bool>("nolog");
    QTest::newRow("iaru, the default: whole km + 1") << QStringList {} << 140 << false;
    QTest::newRow("iaru, multiplier 3 on 144")
        << QStringList { "--multiplier", "432=2,144=3" } << 420 << false;
    QTest::newRow("iaru, a multiplier of another band")
        << QStringList { "--multiplier", "432=2" } << 140 << false;
    QTest::newRow("vestrel: whole km x 2 per km")
        << QStringList { "--rule", "vestrel", "--ppk", "144=2,432=8,1296=20" } << 276 << false;
    QTest::newRow("--unique drop") << QStringList { "--unique", "drop" } << 0 << false;
    QTest::newRow("--nolog drop: a unique QSO keeps its points")
        << QStringList { "--nolog", "drop" } << 140 << false;
    QTest::newRow("nolog QSOs earn by default") << QStringList {} << 140 << true;
    QTest::newRow("--nolog drop: a nolog QSO earns nothing")
        << QStringList { "--nolog", "drop" } << 0 << true;
    QTest::newRow("--unique drop: a nolog QSO keeps its points")
        << QStringList { "--unique", "drop" } << 140 << true;
}

void TestCheck::points()
{
    QFETCH(QStringList, options);
    QFETCH(int, points);
    QFETCH(bool, nolog);
    Write("logs/a.edi",
        Log("OK1AAA", "KN12KR", { "260704;1400;OK1ZZZ;1;59;001;59;001;;KN13KX;140;;;;" }));
    if (nolog)
        Write("logs/b.edi",
            Log("OK1BBB", "KN22KR", { "260704;1410;OK1ZZZ;1;59;001;59;002;;KN13KX;;;;;" }));
    const Result r = Run(VESTREL_CHECK_BINARY, options + QStringList { "logs" });
    QCOMPARE(r.Status, 0);
    QList<QByteArray> fields;
    for (const QByteArray &line : r.Out.split('\n'))
        if (line.split('\t').value(3) == "OK1AAA")
            fields = line.split('\t');
    QCOMPARE(fields.value(3), QByteArray("OK1AAA"));
    QCOMPARE(fields.value(8).toInt(), points);
}

void TestCheck::reportWordingFollowsOptions_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("title");
    QTest::newRow("unique QSOs kept")
        << QStringList {}
        << QByteArray("Unique calls (no log, worked by no other station): they count, but nobody "
                      "confirms them: 1\n");
    QTest::newRow("--unique drop: they earn nothing, and the report says so")
        << QStringList { "--unique", "drop" }
        << QByteArray("Unique calls (no log, worked by no other station): they earn no points "
                      "(--unique drop): 1\n");
}

void TestCheck::reportWordingFollowsOptions()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, title);
    Write("logs/a.edi", Log("OK1AAA", "JO70AA", { Qso("1405", "OK1ZZZ", "001", "001", "JO80AA") }));
    const Result r = Run(VESTREL_CHECK_BINARY, options + QStringList { "--out", "out", "logs" });
    QCOMPARE(r.Status, 0);
    QFile report(Path("out/ubn/OK1AAA_144.txt"));
    QVERIFY(report.open(QIODevice::ReadOnly));
    const QByteArray text = report.readAll();
    QVERIFY2(text.contains(title), text);
    // qso.tsv ends each line with the QSO's date and time.
    QFile qso(Path("out/qso.tsv"));
    QVERIFY(qso.open(QIODevice::ReadOnly));
    const QByteArray lines = qso.readAll();
    QVERIFY2(lines.startsWith("#FILE:LINE\tBAND\tLOGCALL\tWORKED\tWWL\tKM\tPOINTS\tCLASS\tDETAIL"
                              "\tPARTNER\tDATE\tTIME\n"),
        lines);
    QVERIFY2(lines.endsWith("\tunique\t-\t-\t2026-07-04\t14:05\n"), lines);
}

// The result never depends on the order of the arguments, of the folder, or the files' times.
void TestCheck::resultIgnoresOrderAndFileTimes()
{
    Write("logs/a.edi",
        Log("OK1AAA", "JO70AA",
            { Qso("1400", "OK1BBB", "001", "001", "JO60AA"),
                Qso("1410", "OK1CCC", "002", "001", "JO80AB") }));
    Write("logs/b.edi", Log("OK1BBB", "JO60AA", { Qso("1401", "OK1AAA", "001", "001", "JO70AA") }));
    Write("logs/c.edi", Log("OK1CCC", "JO80AA", { Qso("1410", "OK1AAA", "001", "002", "JO70AA") }));
    // Two files of one log: the one that sorts last counts, whatever the times say.
    Write(
        "logs/c2.edi", Log("OK1CCC", "JO80AA", { Qso("1411", "OK1AAA", "001", "002", "JO70AA") }));

    auto files = [&](const QString &dir) {
        QMap<QString, QByteArray> out;
        for (const char *name : { "results.tsv", "qso.tsv", "missing.tsv", "results.html",
                 "ubn/OK1AAA_144.txt", "ubn/OK1CCC_144.txt" }) {
            QFile f(Path(dir + "/" + QString(name)));
            if (f.open(QIODevice::ReadOnly))
                out[name] = f.readAll();
        }
        return out;
    };
    const Result first = Run(VESTREL_CHECK_BINARY, { "--out", "one", "logs" });
    const Result second = Run(VESTREL_CHECK_BINARY,
        { "--out", "two", "logs/c2.edi", "logs/c.edi", "logs/b.edi", "logs/a.edi" });
    // Newest first the other way round.
    const char *byTime[] = { "logs/c2.edi", "logs/b.edi", "logs/c.edi", "logs/a.edi" };
    for (int i = 0; i < 4; ++i) {
        const utimbuf t { 1000000000L + i * 1000, 1000000000L + i * 1000 };
        QCOMPARE(utime(Path(byTime[i]).toLocal8Bit().constData(), &t), 0);
    }
    const Result third = Run(VESTREL_CHECK_BINARY, { "--out", "three", "logs" });
    QCOMPARE(first.Status, 1); // c.edi superseded
    QCOMPARE(second.Out, first.Out);
    QCOMPARE(third.Out, first.Out);
    QCOMPARE(second.Err, first.Err);
    const QMap<QString, QByteArray> one = files("one");
    QCOMPARE(one.size(), 6);
    QCOMPARE(files("two"), one);
    QCOMPARE(files("three"), one);
}

void TestCheck::resubmissionSupersedes()
{
    Write("logs/a.edi", Log("OK1AAA", "JO70AA", { Qso("1400", "OK1BBB", "001", "001", "JO60AA") }));
    Write("logs/b-first.edi",
        Log("OK1BBB", "JO60AA", { Qso("1400", "OK1AAA", "001", "009", "JO70AA") }));
    Write("logs/b-second.edi",
        Log("ok1bbb", "JO60AA", { Qso("1400", "OK1AAA", "001", "001", "JO70AA") }));
    const Result r = Run(VESTREL_CHECK_BINARY, { "--out", "out", "logs" });
    QCOMPARE(r.Status, 1);
    QCOMPARE(
        r.Err, QByteArray("vestrel-check: logs/b-first.edi: superseded by logs/b-second.edi\n"));
    QVERIFY2(
        r.Out.contains("\tOK1BBB\tJO60AA\tsuperseded:by logs/b-second.edi\t1\t-\t-\t0\t-\t-\t-\t"),
        r.Out);
    QVERIFY2(r.Out.contains("144\tSINGLE\t1\tOK1AAA\tJO70AA\tranked\t1\t1\t"), r.Out);
    QVERIFY2(r.Out.contains("144\tSINGLE\t1\tOK1BBB\tJO60AA\tranked\t1\t1\t"), r.Out);
    QFile qso(Path("out/qso.tsv"));
    QVERIFY(qso.open(QIODevice::ReadOnly));
    const QMap<QString, QString> classes = Classes(qso.readAll());
    QCOMPARE(classes.value("b-first.edi:9"), QString("superseded"));
    QCOMPARE(classes.value("b-second.edi:9"), QString("ok"));

    // --use picks the file that counts, named as the user writes it.
    const Result used = Run(VESTREL_CHECK_BINARY,
        { "--use", "./logs/b-first.edi", "--use", "logs/none.edi", "--out", "used", "logs" });
    QCOMPARE(used.Status, 1);
    QCOMPARE(used.Err,
        QByteArray("vestrel-check: logs/b-second.edi: superseded by logs/b-first.edi (--use)\n"
                   "vestrel-check: --use logs/none.edi: not among the logs read\n"));
    QVERIFY2(used.Out.contains("\tOK1BBB\tJO60AA\tsuperseded:by logs/b-first.edi (--use)\t1\t"),
        used.Out);
    QFile usedQso(Path("used/qso.tsv"));
    QVERIFY(usedQso.open(QIODevice::ReadOnly));
    const QMap<QString, QString> usedClasses = Classes(usedQso.readAll());
    QCOMPARE(usedClasses.value("b-first.edi:9"), QString("busted-exch"));
    QCOMPARE(usedClasses.value("b-second.edi:9"), QString("superseded"));
}

// KN12KR to KN13KX lies on one meridian, 1.25 degrees apart: exactly 139 km by the IARU rule,
// 140 points, though the 80-bit arithmetic lands a hair below 139.
void TestCheck::exactWholeKmInBothPrograms()
{
    const LocatorPosition a = *DecodeLocator("KN12KR"), b = *DecodeLocator("KN13KX");
    QCOMPARE(IaruExactWholeKm(a, b), std::optional<std::int32_t>(139));
    QCOMPARE(IaruExactWholeKm(b, a), std::optional<std::int32_t>(139));
    QCOMPARE(IaruExactWholeKm(*DecodeLocator("JR00AX"), *DecodeLocator("JR00AX")),
        std::optional<std::int32_t>(0));
    // Opposite meridians: the arc goes over the pole, 180 - (lat1 + lat2) degrees.
    QCOMPARE(IaruExactWholeKm(*DecodeLocator("AR00AH"), *DecodeLocator("JR02AE")),
        std::optional<std::int32_t>(1946));
    // On one meridian but not a whole km (1/48 degree apart): no exact value.
    QCOMPARE(IaruExactWholeKm(a, *DecodeLocator("KN12KS")), std::nullopt);
    // 474.999996 km, not on one meridian: it stays below 475 (474 km, 475 points).
    QCOMPARE(IaruExactWholeKm(a, *DecodeLocator("JN81OV")), std::nullopt);

    Write("logs/a.edi",
        Log("OK1AAA", "KN12KR",
            { "260704;1400;OK1ZZZ;1;59;001;59;001;;KN13KX;140;;;;",
                "260704;1410;OK1YYY;1;59;002;59;001;;JN81OV;475;;;;" }));
    const Result check = Run(VESTREL_CHECK_BINARY, { "--out", "out", "logs/a.edi" });
    QCOMPARE(check.Status, 0);
    QVERIFY2(check.Out.contains("\tOK1AAA\tKN12KR\tranked\t2\t0\t615\t615\t"), check.Out);
    QFile qso(Path("out/qso.tsv"));
    QVERIFY(qso.open(QIODevice::ReadOnly));
    const QByteArray lines = qso.readAll();
    QVERIFY2(
        lines.contains("logs/a.edi:9\t144\tOK1AAA\tOK1ZZZ\tKN13KX\t139.000\t140\tunique\t"), lines);
    QVERIFY2(lines.contains("logs/a.edi:10\t144\tOK1AAA\tOK1YYY\tJN81OV\t475.000\t475\tunique\t"),
        lines);
    const Result qrb = Run(VESTREL_QRB_BINARY, { "--edi", "--rule", "iaru", "logs/a.edi" });
    QCOMPARE(qrb.Status, 0);
    QVERIFY2(qrb.Out.startsWith("logs/a.edi:9\tOK1ZZZ\tKN13KX\t139.000\t140\t140\tok\n"
                                "logs/a.edi:10\tOK1YYY\tJN81OV\t475.000\t475\t475\tok\n"),
        qrb.Out);
}

// The misspelt section line of some loggers, and a header in Windows-1251: both programs read
// the log; the category is shown in UTF-8.
void TestCheck::misspeltHeaderAndWindows1251()
{
    const QByteArray sect = "\xCE\xE4\xE8\xED \xee\xef\xe5\xf0\xe0\xf2\xee\xf0"; // "Один оператор"
    Write("logs/a.edi",
        Log("OK1AAA", "JO70AA", { Qso("1400", "OK1BBB", "001", "001", "JO60AA") }, "144 MHz", sect,
            "[REGITEST;1]")
            .replace("TName=Test", "TName=\xD2\xE5\xF1\xF2 \xE2 cp1251"));
    Write("logs/b.edi",
        Log("OK1BBB", "JO60AA", { Qso("1400", "OK1AAA", "001", "001", "JO70AA") }, "145", "single",
            "[REGITEST;1]"));
    const Result check = Run(VESTREL_CHECK_BINARY, { "logs" });
    QVERIFY2(check.Status == 0, check.Err.constData());
    QVERIFY2(check.Out.contains(
                 QString("144\tОДИН ОПЕРАТОР\t1\tOK1AAA\tJO70AA\tranked\t1\t1\t").toUtf8()),
        check.Out);
    QVERIFY2(check.Out.contains("144\tSINGLE\t1\tOK1BBB\tJO60AA\tranked\t1\t1\t"), check.Out);
    // The same category in UTF-8 and in small letters: the same table, upper-cased alike.
    Write("logs/c.edi",
        Log("OK1CCC", "JO80AA", { Qso("1500", "OK1ZZZ", "001", "001", "JO80AB") }, "144 MHz",
            QString("один оператор").toUtf8()));
    const Result utf8 = Run(VESTREL_CHECK_BINARY, { "logs" });
    QVERIFY2(utf8.Out.contains(
                 QString("144\tОДИН ОПЕРАТОР\t2\tOK1CCC\tJO80AA\tranked\t1\t0\t").toUtf8()),
        utf8.Out);
    // A rules category in UTF-8 small letters names both.
    Write("rules.ini",
        QString("[band1]\nband=144\nregexp=14\n[category1]\nname=Один\nregexp=од\nbands=band1\n")
            .toUtf8());
    const Result rules = Run(VESTREL_CHECK_BINARY, { "--rules", "rules.ini", "logs" });
    QVERIFY2(rules.Out.contains(QString("144\tОдин\t1\tOK1AAA\t").toUtf8()), rules.Out);
    QVERIFY2(rules.Out.contains(QString("144\tОдин\t2\tOK1CCC\t").toUtf8()), rules.Out);
    const Result qrb = Run(VESTREL_QRB_BINARY, { "--edi", "--rule", "iaru", "logs/a.edi" });
    QCOMPARE(qrb.Status, 4); // scored: the log claims no points
    QVERIFY2(qrb.Out.contains("#\tlogs/a.edi\tOK1AAA\tJO70AA\t144\t1\t1\t"), qrb.Out);
}

void TestCheck::rejectedFilesAreListed()
{
    Write("logs/a.edi", Log("OK1AAA", "JO70AA", { Qso("1400", "OK1BBB", "001", "001", "JO60AA") }));
    Write("logs/nowwl.edi", Log("OK1BBB", "", { Qso("1400", "OK1AAA", "001", "001", "JO70AA") }));
    Write("logs/noband.edi",
        Log("OK1CCC", "JO80AA", { Qso("1400", "OK1AAA", "001", "001", "JO70AA") }, "28 MHz"));
    Write("logs/nocall.edi", Log("", "JO80AA", {}));
    const Result r = Run(VESTREL_CHECK_BINARY, { "logs", "logs/missing.edi" });
    QCOMPARE(r.Status, 1);
    QCOMPARE(r.Err,
        QByteArray("vestrel-check: logs/missing.edi: rejected: cannot read: No such file or "
                   "directory\n"
                   "vestrel-check: logs/noband.edi: rejected: PBand '28 MHz' names no band\n"
                   "vestrel-check: logs/nocall.edi: rejected: no PCall\n"
                   "vestrel-check: logs/nowwl.edi: rejected: no PWWLo\n"));
    const QList<QByteArray> lines = r.Out.split('\n');
    QCOMPARE(lines.size(), 7); // the column line, five files, the final line end
    QVERIFY(lines[0].startsWith("#BAND\tCATEGORY\tRANK\tCALL\tWWL\tSTATUS\tRECORDS\tCONFIRMED"
                                "\tPOINTS\t"));
    QVERIFY(lines[0].endsWith("\tFILE"));
    QVERIFY2(lines[1].startsWith("144\tSINGLE\t1\tOK1AAA\tJO70AA\tranked\t1\t0\t"), lines[1]);
    QVERIFY2(r.Out.contains("\tOK1BBB\t-\trejected:no PWWLo\t1\t"), r.Out);
    QVERIFY2(r.Out.contains("\trejected:cannot read: No such file or directory\t0\t"), r.Out);
}

void TestCheck::refusalsWriteNothing_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("unknown option")
        << QStringList { "--fast", "logs" } << QByteArray("unknown option '--fast'");
    QTest::newRow("window not a number") << QStringList { "--window", "3h", "logs" }
                                         << QByteArray("--window '3h' is not a whole number");
    QTest::newRow("start not a time") << QStringList { "--start", "2026070414", "logs" }
                                      << QByteArray("--start '2026070414' is not a time");
    QTest::newRow("multiplier of no band") << QStringList { "--multiplier", "28=2", "logs" }
                                           << QByteArray("--multiplier: '28=2' is not BAND=N");
    QTest::newRow("no paths") << QStringList {} << QByteArray("give the EDI files or folders");
    QTest::newRow("call filter without rules") << QStringList { "--call-filter", "ranking",
        "logs" } << QByteArray("--call-filter says what the callregexp of --rules FILE decides");
    QTest::newRow("call filter of no meaning") << QStringList { "--call-filter", "all",
        "logs" } << QByteArray("--call-filter 'all': give qsos or ranking");
    QTest::newRow("out is a file") << QStringList { "--out", "logs/a.edi", "logs" }
                                   << QByteArray("logs/a.edi is not a folder");
    // The folder is replaced whole: the logs in it would go with the earlier set.
    QTest::newRow("out holds the logs") << QStringList { "--out", "logs",
        "logs" } << QByteArray("--out logs holds the logs given (logs); give a folder of its own");
    QTest::newRow("out holds a log given") << QStringList { "--out", "./logs/",
        "logs/a.edi" } << QByteArray("--out ./logs/ holds the logs given (logs/a.edi)");
}

void TestCheck::refusalsWriteNothing()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, message);
    Write("logs/a.edi", Log("OK1AAA", "JO70AA", { Qso("1400", "OK1BBB", "001", "001", "JO60AA") }));
    const Result r = Run(VESTREL_CHECK_BINARY, args);
    QCOMPARE(r.Status, 2);
    QVERIFY2(r.Err.startsWith("vestrel-check: " + message), r.Err);
    QCOMPARE(r.Out, QByteArray());
    QCOMPARE(QDir(FDir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
        QStringList { "logs" });
}

// The participant's report names what was lost and what the partner got wrong; the page
// parses as XML and links every call to its report.
void TestCheck::reportsAndWellFormedPage()
{
    // OK1AAA/P's clock is an hour fast: two of its three pairs are 60 minutes off.
    Write("logs/a.edi",
        Log("OK1AAA/P", "JO70AA",
            { Qso("1500", "OK1BBB", "001", "001", "JO60AA"),
                Qso("1600", "OK1CCC", "002", "001", "JO80AB"),
                Qso("1700", "OK1DDD", "003", "001", "JO90AA") },
            "144 MHz", "Multi <&> \"ops\""));
    Write(
        "logs/b.edi", Log("OK1BBB", "JO60AA", { Qso("1400", "OK1AAA/P", "001", "001", "JO70AA") }));
    Write("logs/c.edi",
        Log("OK1CCC", "JO80AA", { Qso("1600", "OK1AAA/P", "001", "002", "JO70AA") }, "144 MHz",
            "Checklog"));
    Write(
        "logs/d.edi", Log("OK1DDD", "JO90AA", { Qso("1600", "OK1AAA/P", "001", "003", "JO70AA") }));
    const Result r = Run(VESTREL_CHECK_BINARY, { "--out", "out", "logs" });
    QCOMPARE(r.Status, 0);

    QFile report(Path("out/ubn/OK1AAA-P_144.txt"));
    QVERIFY(report.open(QIODevice::ReadOnly));
    const QByteArray text = report.readAll();
    QVERIFY2(text.contains("Busted locators (what you logged against what was sent): 1\n"
                           "  line 10  16:00  OK1CCC  JO80AB  got=JO80AB sent=JO80AA\n"),
        text);
    QVERIFY2(text.contains("  line 9  15:00  OK1BBB  JO60AA  dt=+60\n"), text);
    QVERIFY2(text.contains("Clock: 2 of your 3 paired QSOs are logged 1 hour later"), text);
    QFile partner(Path("out/ubn/OK1CCC_144.txt"));
    QVERIFY(partner.open(QIODevice::ReadOnly));
    const QByteArray partnerText = partner.readAll();
    QVERIFY2(partnerText.contains("Errors your partners made that cost you nothing:\n"
                                  "  line 9  16:00  OK1AAA/P logged busted-loc: got=JO80AB "
                                  "sent=JO80AA\n"),
        partnerText);
    QVERIFY2(partnerText.contains("A checklog"), partnerText);

    QFile page(Path("out/results.html"));
    QVERIFY(page.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&page);
    QStringList links, headings, columns;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("a"))
            links << xml.attributes().value("href").toString();
        else if (QStringList({ "h1", "h2", "h3", "p" }).contains(xml.name().toString()))
            headings << xml.name().toString() + ' ' + xml.readElementText();
        else if (xml.name() == QLatin1String("th") && columns.size() < 14)
            columns << xml.readElementText();
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    // The contest's name and dates from the logs; per band all categories, then each category;
    // the checklogs after all categories.
    QCOMPARE(headings,
        QStringList({ "h1 Test", "p 2026-07-04 to 2026-07-05", "h2 144 MHz", "h3 All categories",
            "h3 MULTI <&> \"OPS\"", "h3 SINGLE", "h2 Checklogs" }));
    QCOMPARE(columns,
        QStringList({ "Rank", "Call", "Locator", "Category", "Operators", "Club", "QSOs",
            "Confirmed", "Claimed", "Points", "Errors %", "ODX", "ODX locator", "km" }));
    // Every call links to its report, in the table of all categories too.
    QCOMPARE(links,
        QStringList({ "ubn/OK1AAA-P_144.txt", "ubn/OK1BBB_144.txt", "ubn/OK1DDD_144.txt",
            "ubn/OK1AAA-P_144.txt", "ubn/OK1BBB_144.txt", "ubn/OK1DDD_144.txt",
            "ubn/OK1CCC_144.txt" }));
}

// The calls worth asking for a log: worked by two logs or more, most worked first; a busted
// call is no QSO with the station of that call.
void TestCheck::missingLogsMostWorkedFirst()
{
    Write("logs/a.edi",
        Log("OK1AAA", "JO70AA",
            { Qso("1400", "OK1ZZZ", "001", "001", "JO80AA"),
                Qso("1410", "OK1YYY", "002", "001", "JO80AA"),
                Qso("1500", "OK1CCC", "003", "001", "JO80AA") }));
    Write("logs/b.edi",
        Log("OK1BBB", "JO60AA",
            { Qso("1401", "OK1ZZZ", "001", "002", "JO80AA"),
                Qso("1411", "OK1YYY", "002", "002", "JO80AA"),
                Qso("1600", "OK1AAB", "003", "001", "JO70AA") }));
    Write("logs/c.edi",
        Log("OK1CCC", "JO80AA",
            { Qso("1402", "OK1ZZZ", "001", "003", "JO80AA"),
                Qso("1500", "OK1AAB", "002", "003", "JO70AA") }));
    const Result r = Run(VESTREL_CHECK_BINARY, { "--out", "out", "logs" });
    QCOMPARE(r.Status, 0);
    QFile missing(Path("out/missing.tsv"));
    QVERIFY(missing.open(QIODevice::ReadOnly));
    QCOMPARE(missing.readAll(),
        QByteArray("#BAND\tCALL\tLOGS\tQSOS\n144\tOK1ZZZ\t3\t3\n144\tOK1YYY\t2\t2\n"));
}

// The usage text is made from the manual page; it must still name every option.
void TestCheck::helpNamesEveryOption()
{
    const Result r = Run(VESTREL_CHECK_BINARY, { "--help" });
    QCOMPARE(r.Status, 0);
    QVERIFY2(r.Out.startsWith("Usage:\n    vestrel-check [--out DIR] "), r.Out);
    for (const char *option :
        { "--out DIR", "--window MIN", "--tolerance MIN", "--start", "--end", "--rule iaru|vestrel",
            "--multiplier LIST", "--ppk LIST", "--check-rst", "--check-mode", "--ignore-suffix",
            "--unique drop|keep", "--nolog drop|keep", "--rules FILE", "--call-filter qsos|ranking",
            "--checklog PATH", "--use FILE", "--help", "--version" })
        QVERIFY2(r.Out.contains(option), option);
    QVERIFY(!r.Out.contains("\\-")); // no roff escape left
}

void TestCheck::bandNames_data()
{
    QTest::addColumn<QByteArray>("pband");
    QTest::addColumn<int>("band");
    QTest::newRow("50 MHz") << QByteArray("50 MHz") << 50;
    QTest::newRow("70,200 MHz") << QByteArray("70,200 MHz") << 70;
    QTest::newRow("145") << QByteArray("145") << 144;
    QTest::newRow("2m") << QByteArray("2m") << 144;
    QTest::newRow("70cm") << QByteArray("70cm") << 432;
    QTest::newRow("23cm") << QByteArray("23 cm") << 1296;
    QTest::newRow("435 MHz") << QByteArray("435 MHz") << 432;
    QTest::newRow("1,3 GHz") << QByteArray("1,3 GHz") << 1296;
    QTest::newRow("1296MHz") << QByteArray("1296MHz") << 1296;
    QTest::newRow("2.3 GHz") << QByteArray("2.3 GHz") << 2320;
    QTest::newRow("3400 MHz") << QByteArray("3400 MHz") << 3400;
    QTest::newRow("5.7 GHz") << QByteArray("5.7 GHz") << 5760;
    QTest::newRow("10 GHz") << QByteArray("10 GHz") << 10368;
    QTest::newRow("24GHz") << QByteArray("24GHz") << 24048;
    QTest::newRow("76 GHz") << QByteArray("76 GHz") << 76032;
    QTest::newRow("28 MHz: not a VHF band") << QByteArray("28 MHz") << 0;
    QTest::newRow("1440: no band") << QByteArray("1440") << 0;
    QTest::newRow("144 kHz: a unit that names no band") << QByteArray("144 kHz") << 0;
}

void TestCheck::bandNames()
{
    QFETCH(QByteArray, pband);
    QFETCH(int, band);
    QCOMPARE(EdiBandKey(pband.toStdString()), band);
}

// Both programs read a log with the one EDI reader: the same claims, the same field rules, the
// same messages (a claim "+741" counted 741 in one and 0 in the other; one needed 11 fields,
// the other 10; a second log pasted into the file was merged into the first in both).
void TestCheck::bothProgramsReadLogsAlike_data()
{
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<int>("records"); // -1: the file is not read as a log
    QTest::addColumn<int>("claimed");
    QTest::addColumn<int>("faulty"); // records that cannot be read
    // In both programs' messages; a record that cannot be read is named by vestrel-qrb and
    // classed malformed in vestrel-check's qso.tsv.
    QTest::addColumn<QByteArray>("message");

    const QByteArray a = Qso("1400", "OK1BBB", "001", "001", "JO60AA");
    const QByteArray b = Qso("1401", "OK1CCC", "002", "001", "JO80AA");
    QByteArray plus = a, ten = b;
    plus.replace(";JO60AA;;", ";JO60AA;+741;");
    ten.truncate(ten.indexOf(";JO80AA") + 7); // up to the locator
    QTest::newRow("claims +741 and 12: 753 in both")
        << Log("OK1AAA", "JO70AA", { plus, QByteArray(b).replace(";JO80AA;;", ";JO80AA; 12 ;") })
        << 2 << 753 << 0 << QByteArray();
    // Each claim of 9e17 alone fits, twelve of them summed would not: a claim beyond a
    // thousand million is no claim.
    QList<QByteArray> huge;
    for (int i = 0; i < 12; ++i)
        huge << QByteArray(a).replace(";JO60AA;;", ";JO60AA;900000000000000000;");
    QTest::newRow("claims that overflow when summed (twelve of 9e17): no claims")
        << Log("OK1AAA", "JO70AA", huge) << 12 << 0 << 0 << QByteArray();
    QTest::newRow("a record of 10 fields is read, claiming nothing")
        << Log("OK1AAA", "JO70AA", { a, ten }) << 2 << 0 << 0 << QByteArray();
    QTest::newRow("a record of 9 fields cannot be read")
        << Log("OK1AAA", "JO70AA", { a, ten.left(ten.lastIndexOf(';')) }) << 2 << 0 << 1
        << QByteArray("a QSO record needs at least 10 fields, this one has 9");
    QTest::newRow("an overlong record cannot be read") << Log("OK1AAA", "JO70AA",
        { a, QByteArray(70000, 'x') }) << 2 << 0 << 1 << QByteArray("longer than 65536 bytes");
    QTest::newRow("CR line ends") << Log("OK1AAA", "JO70AA", { plus, b }).replace('\n', '\r') << 2
                                  << 741 << 0 << QByteArray();
    QTest::newRow("an overlong header line is named")
        << Log("OK1AAA", "JO70AA", { a }).replace("TName=Test", "TName=" + QByteArray(70000, 'x'))
        << 1 << 0 << 0 << QByteArray("a header line longer than 65536 bytes; not read");
    QTest::newRow("two logs in one file")
        << Log("OK1AAA", "JO70AA", { a }) + Log("OK1BBB", "JO60AA", { b }) << -1 << 0 << 0
        << QByteArray("a second header after the QSO records: two logs in one file");
    QTest::newRow("no [QSORecords: no log")
        << QByteArray("[REG1TEST;1]\nPCall=OK1AAA\nPWWLo=JO70AA\nPBand=144\n") << -1 << 0 << 0
        << QByteArray("not an EDI log (no [QSORecords section)");
    QTest::newRow("UTF-16 LE with a byte-order mark")
        << Utf16Le(Log("OK1AAA", "JO70AA", { plus, b })) << 2 << 741 << 0 << QByteArray();
    QTest::newRow("UTF-16 LE over many read blocks")
        << Utf16Le(Log("OK1AAA", "JO70AA", QList<QByteArray>(3000, b))) << 3000 << 0 << 0
        << QByteArray();
    QTest::newRow("UTF-16 BE with a byte-order mark, CR LF")
        << Utf16Be(Log("OK1AAA", "JO70AA", { plus, b }).replace('\n', "\r\n")) << 2 << 741 << 0
        << QByteArray();
}

void TestCheck::bothProgramsReadLogsAlike()
{
    QFETCH(QByteArray, log);
    QFETCH(int, records);
    QFETCH(int, claimed);
    QFETCH(int, faulty);
    QFETCH(QByteArray, message);
    Write("logs/a.edi", log);
    const Result check = Run(VESTREL_CHECK_BINARY, { "logs" });
    const Result qrb = Run(VESTREL_QRB_BINARY, { "--edi", "--rule", "iaru", "logs/a.edi" });
    QVERIFY2((faulty || check.Err.contains(message)) && qrb.Err.contains(message),
        (check.Err + qrb.Err).constData());
    QCOMPARE(
        qrb.Err.count("not scored") - qrb.Err.count("the rest is not scored"), qsizetype(faulty));
    const QList<QByteArray> row = check.Out.split('\n').value(1).split('\t');
    if (records < 0) {
        QVERIFY2(row.value(5).startsWith("rejected:"), check.Out.constData());
        return;
    }
    QList<QByteArray> summary;
    for (const QByteArray &line : qrb.Out.split('\n'))
        if (line.startsWith("#\t"))
            summary = line.split('\t');
    QCOMPARE(row.value(5), QByteArray("ranked"));
    QCOMPARE(row.value(6).toInt(), records); // RECORDS
    QCOMPARE(summary.value(5).toInt(), records);
    QCOMPARE(row.value(9), QByteArray::number(claimed)); // CLAIMED
    QCOMPARE(summary.value(7), QByteArray::number(claimed));
    QCOMPARE(row.value(13).toInt(), faulty); // the malformed records
}

// The operators of a log (the results page's column) are MOpe1 and MOpe2; RCall, the
// responsible operator, stands in only when neither is given, wherever the lines are.
void TestCheck::headerNamesTheOperators_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QByteArray>("operators");
    QTest::newRow("MOpe1 and MOpe2")
        << QByteArray("MOpe1=OK1AAA\nMOpe2=OK1BBB\n") << QByteArray("OK1AAA OK1BBB");
    QTest::newRow("RCall alone") << QByteArray("RCall=OK1RRR\n") << QByteArray("OK1RRR");
    QTest::newRow("RCall beside MOpe1: MOpe1")
        << QByteArray("MOpe1=OK1AAA\nRCall=OK1RRR\n") << QByteArray("OK1AAA");
    QTest::newRow("RCall before MOpe1, as the format orders them: MOpe1")
        << QByteArray("RCall=OK1RRR\nMOpe1=OK1AAA\n") << QByteArray("OK1AAA");
    QTest::newRow("RCall and empty MOpe1: RCall")
        << QByteArray("RCall=OK1RRR\nMOpe1=\n") << QByteArray("OK1RRR");
}

void TestCheck::headerNamesTheOperators()
{
    QFETCH(QByteArray, header);
    QFETCH(QByteArray, operators);
    struct TSink : TEdiSink
    {
        std::string Operators;
        int Headers = 0;
        void Header(const TEdiHeader &h) override
        {
            Operators = h.Operators;
            ++Headers;
        }
        void Record(const TEdiRecord &) override { }
        void Problem(TEdiProblem, std::size_t, std::string_view) override { }
    } sink;
    TEdiReader reader(sink);
    const QByteArray log = "[REG1TEST;1]\nPCall=OK1AAA\n" + header + "[QSORecords;0]\n";
    for (const QByteArray &line : log.split('\n'))
        reader.Line(line.toStdString());
    reader.Finish();
    QCOMPARE(sink.Headers, 1);
    QCOMPARE(QByteArray::fromStdString(sink.Operators), operators);
}

QTEST_GUILESS_MAIN(TestCheck)
#include "tst_check.moc"
