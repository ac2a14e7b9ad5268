// SPDX-License-Identifier: MIT
// vestrel-check's verdicts where a log is read differently from what it says (a suffix the
// partners logged, a clock off by whole hours, records of another band, a merged field, the
// rules' call filter and categories): each row a small contest, checked on both sides of every
// QSO, in the warnings and in the reports of the log at fault and of its partners.
#include "edi/Utf16.h"
#include "tests/check/CheckLogs.h"
#include "tests/common/ProgramRun.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

using Result = TProgramResult;
using TFiles = QList<QPair<QString, QByteArray>>; // path in the test's folder, content

// Gives the same empty array for a file that cannot be opened and for one with nothing in it. A
// caller that claims a text is absent must therefore first check that something was read, or a
// report that was not written would satisfy the claim.
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The qso.tsv line of FILE:LINE (the file's name without its folder), split at its TABs.
QList<QByteArray> QsoLine(const QByteArray &qso, const QString &place)
{
    // Takes the first line that fits. Since the folder is dropped before the comparison,
    // "logs/a.edi:9" answers to "a.edi:9", and two logs of the same name in different folders
    // could not be told apart. The tests keep their logs in one folder, each under its own name.
    for (const QByteArray &line : qso.split('\n')) {
        QList<QByteArray> f = line.split('\t');
        // The size test lets the callers use fields 6 (points), 7 (class) and 8 (DETAIL) without a
        // check of their own. It also drops the empty piece that split() leaves after the last
        // newline, and the test for '#' drops the comment lines.
        if (f.size() >= 10 && !line.startsWith('#')
            && QString::fromUtf8(f[0]).section('/', -1) == place)
            return f;
    }
    // An empty list means there is no such record. The claims loop tests for it before it indexes
    // a field; the whole-contest test uses value(7) instead, which turns it into an empty class,
    // so that the comparison fails and nothing is read out of range.
    return {};
}

} // namespace

// Runs the built program as a separate process on files it writes itself, then judges it by what
// it leaves behind: exit status, standard output, standard error and the files under out. Only
// utf16SplitAnywhere() works without the process and calls the decoder directly. The tests share
// no state but FDir, which init() replaces each time.
class TestMatch : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot by its name before each test function, and for a data-driven one
    // before each row. Every row thus starts with an empty logs folder. That matters because the
    // rows pass the whole folder to the program: a log left from the row before would join the
    // contest and change its pairs.
    void init();
    // Qt Test finds the rows by name: this slot must be called like the test function with "_data"
    // added, or the test would run without its columns and the QFETCH lines would fail.
    void onlyTheLogAtFaultLoses_data();
    void onlyTheLogAtFaultLoses();
    void wholeContestWithItsRulesRanked();
    void utf16SplitAnywhere();

private:
    // The arguments are taken relative to the test's folder, not to the folder the test was
    // started in.
    Result Run(const QStringList &args) const;
    // Makes a full path for the test's own reads and writes, because the test process does not
    // change its working folder. The program is given relative names instead.
    QString Path(const QString &name) const { return FDir->filePath(name); }
    // Owns the folder on disk. QTemporaryDir deletes its folder when it is destroyed, so one row's
    // files last until the next init() replaces the pointer, or until the test object goes away.
    std::unique_ptr<QTemporaryDir> FDir;
};

void TestMatch::init()
{
    FDir = std::make_unique<QTemporaryDir>();
    // A QVERIFY that fails in init() makes Qt Test skip the test function for this row, so no row
    // runs with a folder that could not be made.
    QVERIFY(FDir->isValid());
    // Only logs go in here. Rules files are written one level up and the results go to out beside
    // it, so neither is among the files of the folder handed to the program.
    QVERIFY(QDir(FDir->path()).mkdir("logs"));
}

Result TestMatch::Run(const QStringList &args) const
{
    QProcess p;
    // With the working folder set here and "logs" given as a relative argument, the messages name
    // files as "logs/a.edi". The claims on standard error spell the names that way; an absolute
    // path would change in every run and could not be written in a row.
    p.setWorkingDirectory(FDir->path());
    p.start(VESTREL_CHECK_BINARY, args);
    return Collect(p, 60000);
}

// Each row: the files, the arguments (the test adds --out out), and what must hold, one claim
// a line:
//   "a.edi:9 ok"                       the class of a record in qso.tsv
//   "a.edi:9 detail=TEXT"              its DETAIL contains TEXT
//   "a.edi:9 points=N"                 its points
//   "err TEXT"                         standard error contains TEXT
//   "out TEXT" / "!out TEXT"           standard output (results.tsv) contains TEXT, or not
//   "ubn/NAME TEXT" / "!ubn/NAME TEXT" the report contains TEXT, or not
//   "page TEXT"                        results.html contains TEXT
void TestMatch::onlyTheLogAtFaultLoses_data()
{
    // The column names and types must match the QFETCH lines of the test, and each row must stream
    // its values in this order: files, arguments, claims, status. Qt Test checks this only when
    // the test runs, not when it is compiled.
    QTest::addColumn<TFiles>("files");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("claims");
    // Each row below expects 0, also where logs lose QSOs or draw warnings: a fault in a log is a
    // result of the check and not a failure of the program.
    QTest::addColumn<int>("status");

    const QByteArray a = "OK1AAA", b = "OK1BBB", c = "OK1CCC", d = "OK1DDD";
    // Header locators; the records repeat them as plain text and must be changed with them. They
    // also fix the points: JO60AA and JO70AA lie two degrees of longitude apart at 50 degrees
    // north, about 143 km, which is the figure in the points=143 claims further down.
    const QByteArray la = "JO70AA", lb = "JO60AA", lc = "JO80AA", ld = "JO90AA";

    // OK1AAA's header has no /P; its partners logged OK1AAA/P on 144 (2 of 3) and on 432 (2 of
    // 2): 4 of 5 over both bands, where each band alone is no clear majority of its own forms.
    QTest::newRow("suffix: the partners' majority over all bands; PCall logged gets a reason")
        << TFiles { { "logs/a.edi",
                        Log(a, la,
                            { Qso("1400", "OK1BBB", "001", "001", "JO60AA"),
                                Qso("1410", "OK1CCC", "002", "001", "JO80AA"),
                                Qso("1420", "OK1DDD", "003", "001", "JO90AA") }) },
               { "logs/a432.edi",
                   Log(a, la,
                       { Qso("1500", "OK1BBB", "001", "002", "JO60AA"),
                           Qso("1510", "OK1CCC", "002", "002", "JO80AA") },
                       "432 MHz") },
               { "logs/b.edi", Log(b, lb, { Qso("1400", "OK1AAA/P", "001", "001", "JO70AA") }) },
               { "logs/b432.edi",
                   Log(b, lb, { Qso("1500", "OK1AAA/P", "002", "001", "JO70AA") }, "432 MHz") },
               { "logs/c.edi", Log(c, lc, { Qso("1410", "OK1AAA/P", "001", "002", "JO70AA") }) },
               { "logs/c432.edi",
                   Log(c, lc, { Qso("1510", "OK1AAA/P", "002", "002", "JO70AA") }, "432 MHz") },
               { "logs/d.edi", Log(d, ld, { Qso("1420", "OK1AAA", "001", "003", "JO70AA") }) } }
        << QStringList { "logs" }
        << QStringList { "a.edi:9 ok", "a.edi:10 ok", "a.edi:11 ok", "a432.edi:9 ok",
               "a432.edi:10 ok", "b.edi:9 ok", "b432.edi:9 ok", "c.edi:9 ok", "c432.edi:9 ok",
               "d.edi:9 busted-call", "b.edi:9 detail=partner-counted-as=OK1AAA/P",
               "d.edi:9 detail=got=OK1AAA sent=OK1AAA/P (PCall OK1AAA counted as OK1AAA/P, as "
               "most partners logged it)",
               "err vestrel-check: logs/a.edi: warning: most partners logged it as OK1AAA/P (4 of "
               "5 QSO records), PCall is OK1AAA: counted as OK1AAA/P",
               "err vestrel-check: logs/a432.edi: warning: most partners logged it as OK1AAA/P",
               "ubn/OK1DDD_144.txt (PCall OK1AAA counted as OK1AAA/P, as most partners logged it)",
               "ubn/OK1AAA_144.txt Warning: most partners logged it as OK1AAA/P" }
        << 0;

    // Reading the log 60 minutes earlier turns 15:00 and 15:10 into the partners' 14:00 and 14:10.
    // The third record, 15:21, becomes 14:21 against 14:20, so its DETAIL holds both the remaining
    // dt=+1 and clock=-60, while the first has no minute left over. The partners' records carry
    // the same shift as partner-clock=-60, and the claim with "!" makes sure that no time error is
    // reported to OK1BBB.
    QTest::newRow("clock: a whole log an hour ahead is read shifted; no partner loses")
        << TFiles { { "logs/a.edi",
                        Log(a, la,
                            { Qso("1500", "OK1BBB", "001", "001", "JO60AA"),
                                Qso("1510", "OK1CCC", "002", "001", "JO80AA"),
                                Qso("1521", "OK1DDD", "003", "001", "JO90AA") }) },
               { "logs/b.edi", Log(b, lb, { Qso("1400", "OK1AAA", "001", "001", "JO70AA") }) },
               { "logs/c.edi", Log(c, lc, { Qso("1410", "OK1AAA", "001", "002", "JO70AA") }) },
               { "logs/d.edi", Log(d, ld, { Qso("1420", "OK1AAA", "001", "003", "JO70AA") }) } }
        << QStringList { "logs" }
        << QStringList { "a.edi:9 ok", "a.edi:10 ok", "a.edi:11 ok", "b.edi:9 ok", "c.edi:9 ok",
               "d.edi:9 ok", "a.edi:9 detail=clock=-60", "a.edi:11 detail=dt=+1 clock=-60",
               "b.edi:9 detail=partner-clock=-60",
               "err vestrel-check: logs/a.edi: warning: its clock is 1 hour ahead of its "
               "partners' in the whole log (3 of 3 paired QSOs, with 3 stations): its times "
               "there read 1 hour earlier\n",
               "ubn/OK1BBB_144.txt QSOs judged by reading the partner's log as its partners saw "
               "it:\n  line 9  14:00  OK1AAA  ok: OK1AAA's clock was 1 hour ahead: its time read "
               "1 hour earlier\n",
               "!ubn/OK1BBB_144.txt Time (", "ubn/OK1AAA_144.txt Warning: its clock is 1 hour" }
        << 0;
    // OK1AAA's clock went back an hour after its second QSO (a clock changed in the contest).
    QTest::newRow("clock: a stretch of a log two hours behind is read shifted, the rest as it is")
        << TFiles { { "logs/a.edi",
                        Log(a, la,
                            { Qso("1400", "OK1BBB", "001", "001", "JO60AA"),
                                Qso("1410", "OK1CCC", "002", "001", "JO80AA"),
                                Qso("1220", "OK1DDD", "003", "001", "JO90AA"),
                                Qso("1230", "OK1EEE", "004", "001", "JO70AB"),
                                Qso("1240", "OK1FFF", "005", "001", "JO70AC") }) },
               { "logs/b.edi", Log(b, lb, { Qso("1400", "OK1AAA", "001", "001", "JO70AA") }) },
               { "logs/c.edi", Log(c, lc, { Qso("1410", "OK1AAA", "001", "002", "JO70AA") }) },
               { "logs/d.edi", Log(d, ld, { Qso("1420", "OK1AAA", "001", "003", "JO70AA") }) },
               { "logs/e.edi",
                   Log("OK1EEE", "JO70AB", { Qso("1430", "OK1AAA", "001", "004", "JO70AA") }) },
               { "logs/f.edi",
                   Log("OK1FFF", "JO70AC", { Qso("1440", "OK1AAA", "001", "005", "JO70AA") }) } }
        << QStringList { "logs" }
        << QStringList { "a.edi:9 ok", "a.edi:10 ok", "a.edi:11 ok", "a.edi:12 ok", "a.edi:13 ok",
               "b.edi:9 ok", "c.edi:9 ok", "d.edi:9 ok", "e.edi:9 ok", "f.edi:9 ok",
               "a.edi:9 detail=-", "a.edi:11 detail=clock=120", "e.edi:9 detail=partner-clock=120",
               "err vestrel-check: logs/a.edi: warning: its clock is 2 hours behind its partners' "
               "from line 11 to line 13 (3 of 3 paired QSOs, with 3 stations): its times there "
               "read 2 hours later\n" }
        << 0;
    // A log kept in UTC+3 whose clock is also a few minutes fast: each QSO more than the window
    // (180 minutes) off its partner's.
    QTest::newRow("clock: a whole log kept in UTC+3, three hours and a few minutes ahead: read "
                  "shifted, no partner loses")
        << TFiles { { "logs/a.edi",
                        Log(a, la,
                            { Qso("1703", "OK1BBB", "001", "001", "JO60AA"),
                                Qso("1713", "OK1CCC", "002", "001", "JO80AA"),
                                Qso("1724", "OK1DDD", "003", "001", "JO90AA") }) },
               { "logs/b.edi", Log(b, lb, { Qso("1400", "OK1AAA", "001", "001", "JO70AA") }) },
               { "logs/c.edi", Log(c, lc, { Qso("1410", "OK1AAA", "001", "002", "JO70AA") }) },
               { "logs/d.edi", Log(d, ld, { Qso("1420", "OK1AAA", "001", "003", "JO70AA") }) } }
        << QStringList { "logs" }
        << QStringList { "a.edi:9 ok", "a.edi:10 ok", "a.edi:11 ok", "b.edi:9 ok", "c.edi:9 ok",
               "d.edi:9 ok", "a.edi:9 detail=dt=+3 clock=-180", "a.edi:11 detail=dt=+4 clock=-180",
               "b.edi:9 detail=dt=-3 partner-clock=-180", "d.edi:9 detail=dt=-4 partner-clock=-180",
               "err vestrel-check: logs/a.edi: warning: its clock is 3 hours ahead of its "
               "partners' in the whole log (3 of 3 paired QSOs, with 3 stations): its times "
               "there read 3 hours earlier\n",
               "ubn/OK1BBB_144.txt  line 9  14:00  OK1AAA  ok: OK1AAA's clock was 3 hours ahead: "
               "its time read 3 hours earlier\n",
               "ubn/OK1DDD_144.txt  line 9  14:20  OK1AAA  ok: OK1AAA's clock was 3 hours ahead",
               "!ubn/OK1BBB_144.txt Time (", "ubn/OK1AAA_144.txt Warning: its clock is 3 hours" }
        << 0;
    // OK1AAA, OK1DDD and OK1EEE each worked the two logs kept in UTC+3, one after the other:
    // their own two records agree on 3 hours with two stations, but the offset is the others'.
    QTest::newRow("clock: a partner of two logs kept in UTC+3, in a row: only those two read "
                  "shifted, the partner's clock never blamed")
        << TFiles { { "logs/a.edi",
                        Log(a, la,
                            { Qso("1400", "OK1BBB", "001", "001", "JO60AA"),
                                Qso("1431", "OK1CCC", "002", "001", "JO80AA") }) },
               { "logs/b.edi",
                   Log(b, lb,
                       { Qso("1703", "OK1AAA", "001", "001", "JO70AA"),
                           Qso("1713", "OK1DDD", "002", "001", "JO90AA"),
                           Qso("1723", "OK1EEE", "003", "001", "JO70AB") }) },
               { "logs/c.edi",
                   Log(c, lc,
                       { Qso("1735", "OK1AAA", "001", "002", "JO70AA"),
                           Qso("1745", "OK1DDD", "002", "002", "JO90AA"),
                           Qso("1755", "OK1EEE", "003", "002", "JO70AB") }) },
               { "logs/d.edi",
                   Log(d, ld,
                       { Qso("1410", "OK1BBB", "001", "002", "JO60AA"),
                           Qso("1441", "OK1CCC", "002", "002", "JO80AA") }) },
               { "logs/e.edi",
                   Log("OK1EEE", "JO70AB",
                       { Qso("1420", "OK1BBB", "001", "003", "JO60AA"),
                           Qso("1451", "OK1CCC", "002", "003", "JO80AA") }) } }
        << QStringList { "logs" }
        << QStringList { "a.edi:9 ok", "a.edi:10 ok", "b.edi:9 ok", "b.edi:10 ok", "b.edi:11 ok",
               "c.edi:9 ok", "c.edi:10 ok", "c.edi:11 ok", "d.edi:9 ok", "d.edi:10 ok",
               "e.edi:9 ok", "e.edi:10 ok", "a.edi:9 detail=dt=-3 partner-clock=-180",
               "a.edi:10 detail=dt=-4 partner-clock=-180", "b.edi:9 detail=dt=+3 clock=-180",
               "err vestrel-check: logs/b.edi: warning: its clock is 3 hours ahead of its "
               "partners' in the whole log (3 of 3 paired QSOs, with 3 stations)",
               "err vestrel-check: logs/c.edi: warning: its clock is 3 hours ahead of its "
               "partners' in the whole log (3 of 3 paired QSOs, with 3 stations)",
               "!err logs/a.edi: warning", "!err logs/d.edi: warning", "!err logs/e.edi: warning",
               "!ubn/OK1AAA_144.txt Warning: its clock" }
        << 0;
    // Four hours and a few minutes: past the window's whole hours, never read as a clock.
    QTest::newRow("clock: a whole log four hours and a few minutes ahead, past the window: not "
                  "read shifted, both lose, no clock blamed")
        << TFiles { { "logs/a.edi",
                        Log(a, la,
                            { Qso("1803", "OK1BBB", "001", "001", "JO60AA"),
                                Qso("1813", "OK1CCC", "002", "001", "JO80AA"),
                                Qso("1824", "OK1DDD", "003", "001", "JO90AA") }) },
               { "logs/b.edi", Log(b, lb, { Qso("1400", "OK1AAA", "001", "001", "JO70AA") }) },
               { "logs/c.edi", Log(c, lc, { Qso("1410", "OK1AAA", "001", "002", "JO70AA") }) },
               { "logs/d.edi", Log(d, ld, { Qso("1420", "OK1AAA", "001", "003", "JO70AA") }) } }
        << QStringList { "logs" }
        << QStringList { "a.edi:9 nil", "a.edi:10 nil", "a.edi:11 nil", "b.edi:9 nil",
               "c.edi:9 nil", "d.edi:9 nil", "!err warning", "!ubn/OK1AAA_144.txt Clock:",
               "!ubn/OK1BBB_144.txt Clock:", "!ubn/OK1BBB_144.txt clock was" }
        << 0;
    // Here 15:00 stands against 14:00, the same hour as in the row with the whole log ahead, but
    // only one QSO with one station shows it, and the QSO with OK1CCC agrees to the minute. That
    // is no ground to shift the log, so both sides of the pair get the class "time". The claim
    // "!err warning" covers all of standard error: no log may draw a warning.
    QTest::newRow("clock: one QSO an hour off, with one station: no clock is blamed, both lose it")
        << TFiles { { "logs/a.edi",
                        Log(a, la,
                            { Qso("1500", "OK1BBB", "001", "001", "JO60AA"),
                                Qso("1410", "OK1CCC", "002", "001", "JO80AA") }) },
               { "logs/b.edi", Log(b, lb, { Qso("1400", "OK1AAA", "001", "001", "JO70AA") }) },
               { "logs/c.edi", Log(c, lc, { Qso("1410", "OK1AAA", "001", "002", "JO70AA") }) } }
        << QStringList { "logs" }
        << QStringList { "a.edi:9 time", "b.edi:9 time", "a.edi:10 ok", "c.edi:9 ok",
               "!ubn/OK1BBB_144.txt Clock:", "!ubn/OK1AAA_144.txt Clock:", "!err warning" }
        << 0;
    // Serial 002 logged at 14:37 between 001 at 14:00 and 003 at 14:10; OK1CCC logged 14:05.
    QTest::newRow("clock: a slip the log's own serial order shows costs only that log")
        << TFiles { { "logs/a.edi",
                        Log(a, la,
                            { Qso("1400", "OK1BBB", "001", "001", "JO60AA"),
                                Qso("1437", "OK1CCC", "002", "001", "JO80AA"),
                                Qso("1410", "OK1DDD", "003", "001", "JO90AA") }) },
               { "logs/b.edi", Log(b, lb, { Qso("1400", "OK1AAA", "001", "001", "JO70AA") }) },
               { "logs/c.edi", Log(c, lc, { Qso("1405", "OK1AAA", "001", "002", "JO70AA") }) },
               { "logs/d.edi", Log(d, ld, { Qso("1410", "OK1AAA", "001", "003", "JO70AA") }) } }
        << QStringList { "logs" }
        << QStringList { "a.edi:9 ok", "a.edi:10 time", "a.edi:11 ok", "b.edi:9 ok", "c.edi:9 ok",
               "d.edi:9 ok", "a.edi:10 detail=dt=+32 slip=serial-order",
               "c.edi:9 detail=dt=-32 partner-slip=serial-order",
               "err vestrel-check: logs/a.edi: warning: its own serial order shows the time of 1 "
               "QSO record wrong (line 10): they are its loss, not its partners'\n",
               "ubn/OK1CCC_144.txt  line 9  14:05  OK1AAA  ok: OK1AAA's own serial order shows "
               "its time wrong\n",
               "!ubn/OK1CCC_144.txt Time (" }
        << 0;

    // The line ends become CR LF before the text is turned into UTF-16; replacing bytes afterwards
    // would break the two-byte units. The section is written with a capital in one log and without
    // in the other, and both must land in one category, shown in capitals, so letter case is
    // levelled beyond ASCII too. OK1DDD's record is nil for a plain reason: OK1AAA's log has no
    // QSO with it. The log is still read and listed, with one record and none counted.
    QTest::newRow("encoding: UTF-16 LE and BE with a byte-order mark, UTF-8 with one")
        << TFiles { { "logs/a.edi",
                        Utf16Le(Log(a, la,
                            { Qso("1400", "OK1BBB", "001", "001", "JO60AA"),
                                Qso("1410", "OK1CCC", "002", "001", "JO80AA") },
                            "144 MHz", QString("Один").toUtf8())
                                    .replace('\n', "\r\n")) },
               { "logs/b.edi", Log(b, lb, { Qso("1400", "OK1AAA", "001", "001", "JO70AA") }) },
               { "logs/c.edi",
                   Utf16Be(Log(c, lc, { Qso("1410", "OK1AAA", "001", "002", "JO70AA") }, "144",
                       QString("один").toUtf8())) },
               { "logs/d.edi",
                   "\xEF\xBB\xBF"
                       + Log(d, ld, { Qso("1420", "OK1AAA", "001", "003", "JO70AA") }) } }
        << QStringList { "logs" }
        << QStringList { "a.edi:9 ok", "a.edi:10 ok", "b.edi:9 ok", "c.edi:9 ok", "d.edi:9 nil",
               QString("out 144\tОДИН\t1\tOK1AAA\tJO70AA\tranked\t2\t2\t"),
               QString("out 144\tОДИН\t2\tOK1CCC\tJO80AA\tranked\t1\t1\t"),
               "out \tOK1DDD\tJO90AA\tranked\t1\t0\t" }
        << 0;

    // OK1AAA's logger writes report and serial in the report's field, the serial's empty.
    QTest::newRow("merged: report and serial in one field (59001); neither side loses")
        << TFiles { { "logs/a.edi",
                        Log(a, la,
                            { "260704;1400;OK1BBB;1;59001;;59001;;;JO60AA;;;;;",
                                "260704;1410;OK1CCC;1;59002;;59003;;;JO80AA;;;;;",
                                "260704;1420;OK1DDD;1;59003;;59007;;;JO90AA;;;;;" }) },
               { "logs/b.edi", Log(b, lb, { Qso("1400", "OK1AAA", "001", "001", "JO70AA") }) },
               { "logs/c.edi", Log(c, lc, { Qso("1410", "OK1AAA", "003", "002", "JO70AA") }) },
               { "logs/d.edi", Log(d, ld, { Qso("1420", "OK1AAA", "004", "003", "JO70AA") }) } }
        << QStringList { "logs" }
        << QStringList { "a.edi:9 ok", "a.edi:10 ok", "a.edi:11 busted-exch", "b.edi:9 ok",
               "c.edi:9 ok", "d.edi:9 ok", "a.edi:9 detail=nr-in-one-field=59001",
               "a.edi:11 detail=nr got=59007 sent=4",
               "err vestrel-check: logs/a.edi: warning: the report and the serial received are "
               "in one field in 2 of 3 paired QSOs (59001 in line 9): the serial read from it\n",
               "err vestrel-check: logs/a.edi: warning: the sent serial is empty in 3 of 3",
               "ubn/OK1BBB_144.txt  line 9  14:00  OK1AAA  ok: OK1AAA logged no sent serials: "
               "yours is not checked\n" }
        << 0;

    // OK1AAA sent one file, for 144 MHz, with its 432 MHz QSOs in it.
    QTest::newRow("band: a 144 MHz file with 432 MHz records; the 432 MHz partners keep them")
        << TFiles { { "logs/a.edi",
                        Log(a, la,
                            { Qso("1400", "OK1BBB", "001", "001", "JO60AA"),
                                Qso("1410", "OK1CCC", "002", "001", "JO80AA"),
                                Qso("1500", "OK1BBB", "003", "002", "JO60AA"),
                                Qso("1510", "OK1CCC", "004", "002", "JO80AA") }) },
               { "logs/b.edi", Log(b, lb, { Qso("1400", "OK1AAA", "001", "001", "JO70AA") }) },
               { "logs/b432.edi",
                   Log(b, lb, { Qso("1500", "OK1AAA", "002", "003", "JO70AA") }, "432 MHz") },
               { "logs/c.edi", Log(c, lc, { Qso("1410", "OK1AAA", "001", "002", "JO70AA") }) },
               { "logs/c432.edi",
                   Log(c, lc, { Qso("1510", "OK1AAA", "002", "004", "JO70AA") }, "432 MHz") } }
        << QStringList { "logs" }
        << QStringList { "a.edi:9 ok", "a.edi:10 ok", "a.edi:11 band", "a.edi:12 band",
               "b.edi:9 ok", "b432.edi:9 ok", "c.edi:9 ok", "c432.edi:9 ok",
               "a.edi:11 detail=band=432", "b432.edi:9 detail=partner-band=144",
               "err vestrel-check: logs/a.edi: warning: 2 of its QSO records pair with 432 MHz "
               "logs, where it sent no log (lines 11, 12): read as 432 MHz QSOs, which count for "
               "its partners and not in this 144 MHz log\n",
               "ubn/OK1BBB_432.txt  line 9  15:00  OK1AAA  ok: OK1AAA logged this QSO in its 144 "
               "MHz file: read as a 432 MHz QSO\n",
               "!ubn/OK1BBB_432.txt Wrong band" }
        << 0;

    // OK1AAA's 144 MHz file holds a single 432 MHz QSO: one record is no majority, and still
    // the partner who logged it on 432 MHz keeps it.
    QTest::newRow("band: a single 432 MHz record in a 144 MHz file costs the partner nothing")
        << TFiles { { "logs/a.edi",
                        Log(a, la,
                            { Qso("1400", "OK1BBB", "001", "001", "JO60AA"),
                                Qso("1410", "OK1CCC", "002", "001", "JO80AA"),
                                Qso("1500", "OK1BBB", "003", "002", "JO60AA") }) },
               { "logs/b.edi", Log(b, lb, { Qso("1400", "OK1AAA", "001", "001", "JO70AA") }) },
               { "logs/b432.edi",
                   Log(b, lb, { Qso("1500", "OK1AAA", "002", "003", "JO70AA") }, "432 MHz") },
               { "logs/c.edi", Log(c, lc, { Qso("1410", "OK1AAA", "001", "002", "JO70AA") }) } }
        << QStringList { "logs" }
        << QStringList { "b432.edi:9 ok", "b432.edi:9 points=143", "b.edi:9 points=143",
               "b432.edi:9 detail=partner-band=144", "b.edi:9 ok", "c.edi:9 ok", "a.edi:9 ok",
               "a.edi:10 ok", "a.edi:11 band", "a.edi:11 detail=band=432",
               "err vestrel-check: logs/a.edi: warning: 1 of its QSO records pairs with a 432 MHz "
               "log, where it sent no log (line 11): read as a 432 MHz QSO, which counts for its "
               "partner and not in this 144 MHz log\n",
               "ubn/OK1BBB_432.txt  line 9  15:00  OK1AAA  ok: OK1AAA logged this QSO in its 144 "
               "MHz file: read as a 432 MHz QSO\n",
               "!ubn/OK1BBB_432.txt Wrong band", "ubn/OK1AAA_144.txt 1 of its QSO records pairs" }
        << 0;

    // The rules: 144 and 432, two categories on 144 (so, somb) and one on 432 (mo), calls of
    // OK only.
    const QByteArray rules = "[contest]\nname=Cup\nbands=2\ncategories=3\n"
                             "[band1]\nband=144\nregexp=144\nmultiplier=1\n"
                             "[band2]\nband=432\nregexp=432\nmultiplier=1\n"
                             "[category1]\nname=Single\nregexp=so\nbands=band1\n"
                             "[category2]\nname=Single Multi Band\nregexp=somb\nbands=band1\n"
                             "[category3]\nname=Multi\nregexp=mo\nbands=band2\n"
                             "[extra]\ncallregexp=ok\n";
    // The next two rows use these same files and differ only in their arguments, so a difference
    // between their verdicts comes from --call-filter alone. The filter is written "ok" and the
    // calls in capitals: OK1AAA and OK1BBB match, DL1FFF does not. Both sides of the 14:10 QSO
    // agree in serials and locator, so the filter is the only thing that can cost it its points.
    const TFiles filtered { { "rules.ini", rules },
        { "logs/a.edi",
            Log(a, la,
                { Qso("1400", "OK1BBB", "001", "001", "JO60AA"),
                    Qso("1410", "DL1FFF", "002", "001", "JO80AA") },
                "144 MHz", "SO") },
        { "logs/b.edi",
            Log(b, lb, { Qso("1400", "OK1AAA", "001", "001", "JO70AA") }, "144", "SO") },
        { "logs/f.edi",
            Log("DL1FFF", lc, { Qso("1410", "OK1AAA", "001", "002", "JO70AA") }, "144", "SO") } };
    // The filter acts in two places. In OK1AAA's log it looks at the call worked, so the record
    // with DL1FFF is "filtered" and has 0 points. For the ranking it looks at the log's own PCall,
    // so DL1FFF is unranked. DL1FFF's record with OK1AAA stays "ok", as the call worked there does
    // match, and its report must not list the filtered QSO as a partner's error.
    QTest::newRow("callregexp: a QSO with a call it does not match scores nothing; the partner "
                  "is not blamed")
        << filtered << QStringList { "--rules", "rules.ini", "logs" }
        << QStringList { "a.edi:9 ok", "a.edi:10 filtered",
               "a.edi:10 detail=callregexp='ok' does not match DL1FFF", "a.edi:10 points=0",
               "b.edi:9 ok", "f.edi:9 ok",
               "out #callregexp 'ok' of rules.ini: only the calls it matches are ranked, and "
               "QSOs with other calls score nothing (filtered)\n#BAND\t",
               "out \tunranked:callregexp 'ok' does not match PCall DL1FFF\t",
               "ubn/OK1AAA_144.txt Calls the contest's rules do not score (callregexp 'ok'): 1",
               "!ubn/DL1FFF_144.txt Errors your partners made",
               "ubn/DL1FFF_144.txt Not ranked: callregexp 'ok' does not match PCall DL1FFF",
               "page only the calls it matches are ranked, and QSOs with other calls score "
               "nothing" }
        << 0;
    // Same files as the row above, but a.edi:10 turns from "filtered" into "ok", while DL1FFF
    // stays unranked for the same reason. The line at the head of the results must say which of
    // the two readings was used.
    QTest::newRow("callregexp with --call-filter ranking: it decides only who is ranked")
        << filtered << QStringList { "--call-filter", "ranking", "--rules", "rules.ini", "logs" }
        << QStringList { "a.edi:9 ok", "a.edi:10 ok", "b.edi:9 ok", "f.edi:9 ok",
               "out #callregexp 'ok' of rules.ini: only the calls it matches are ranked; QSOs "
               "with other calls count (--call-filter ranking)\n",
               "out \tunranked:callregexp 'ok' does not match PCall DL1FFF\t" }
        << 0;
    // "SOMB" contains "so" as well as "somb", so it matches the first two categories of the rules;
    // the second one must win, which shows that the order in the file does not decide. "A.
    // INDIVIDUAL" matches none and gets "-" for category and rank, yet both its own record and
    // OK1AAA's record with it stay "ok": a log outside the ranking still serves to confirm QSOs.
    // OK1AAA is warned once in each of its two logs, each warning naming the other band.
    QTest::newRow("categories: a PSect of no category is not ranked; the most specific wins; "
                  "one call in two categories is named")
        << TFiles { { "rules.ini", rules },
               { "logs/a.edi",
                   Log(a, la, { Qso("1400", "OK1BBB", "001", "001", "JO60AA") }, "144", "SOMB") },
               { "logs/a432.edi",
                   Log(a, la, { Qso("1500", "OK1BBB", "002", "002", "JO60AA") }, "432", "MO") },
               { "logs/b.edi",
                   Log(b, lb, { Qso("1400", "OK1AAA", "001", "001", "JO70AA") }, "144", "SO") },
               { "logs/b432.edi",
                   Log(b, lb, { Qso("1500", "OK1AAA", "002", "002", "JO70AA") }, "432",
                       "A. INDIVIDUAL") } }
        << QStringList { "--rules", "rules.ini", "logs" }
        << QStringList { "a.edi:9 ok", "a432.edi:9 ok", "b.edi:9 ok", "b432.edi:9 ok",
               "out 144\tSingle Multi Band\t1\tOK1AAA\t", "out 144\tSingle\t1\tOK1BBB\t",
               "out 432\tMulti\t1\tOK1AAA\t",
               "out 432\t-\t-\tOK1BBB\tJO60AA\tunranked:PSect 'A. INDIVIDUAL' matches no "
               "category of the rules on 432 MHz\t",
               "!out A. INDIVIDUAL\t1\t",
               "err vestrel-check: logs/a.edi: warning: PSect 'SOMB' matches the categories "
               "'Single Multi Band' and 'Single': counted in the most specific, 'Single Multi "
               "Band'\n",
               "err vestrel-check: logs/a.edi: warning: OK1AAA is in category 'Single Multi "
               "Band' on 144 MHz and in 'Multi' on 432 MHz: each log is ranked in its own "
               "category\n",
               "err vestrel-check: logs/a432.edi: warning: OK1AAA is in category 'Multi' on 432 "
               "MHz and in 'Single Multi Band' on 144 MHz",
               "ubn/OK1BBB_432.txt Not ranked: PSect 'A. INDIVIDUAL' matches no category of the "
               "rules on 432 MHz" }
        << 0;
}

// Writes the row's files, runs the program once and then checks the claims one after the other
// against what that run left. A claim is split into its target and a text; the target picks what
// is searched or compared. The first claim that does not hold ends the row, so later ones are not
// tried.
void TestMatch::onlyTheLogAtFaultLoses()
{
    QFETCH(TFiles, files);
    QFETCH(QStringList, args);
    QFETCH(QStringList, claims);
    QFETCH(int, status);
    for (const auto &[name, content] : files)
        WriteTestFile(Path(name), content);
    // The results folder is relative to the test's folder, as the row's own paths are. Putting
    // --out first leaves a row free to end its arguments with the logs folder.
    const Result r = Run(QStringList { "--out", "out" } + args);
    // Checked before the claims, with standard error as the message: after a failed run the claims
    // would only complain of absent records and hide the cause.
    QVERIFY2(r.Status == status, r.Err.constData());
    const QByteArray qso = ReadAll(Path("out/qso.tsv"));
    for (const QString &claim : claims) {
        const QString what = claim.section(' ', 0, 0), text = claim.section(' ', 1);
        // The '!' turns round the claims that search for a text. The class and points of a record
        // are compared for equality further down and do not use this flag, so write those claims
        // without it.
        const bool negated = what.startsWith('!');
        const QString target = negated ? what.mid(1) : what;
        QByteArray haystack;
        QByteArray needle = text.toUtf8();
        if (target == "err") {
            // The whole of standard error is searched, not single lines. A claim can therefore
            // span a newline, and one that ends in a newline also pins the end of the message.
            haystack = r.Err;
        } else if (target == "out") {
            haystack = r.Out;
        } else if (target == "page") {
            // There is no separate check that the page exists: an unwritten page reads as empty,
            // and a claim that a text is in it then fails by itself.
            haystack = ReadAll(Path("out/results.html"));
        } else if (target.startsWith("ubn/")) {
            // The target keeps its "ubn/" part, so it serves as the path below out as it stands:
            // "ubn/OK1BBB_144.txt" is read from out/ubn/OK1BBB_144.txt.
            haystack = ReadAll(Path("out/" + target));
            // Needed for the claims with "!": an absent or empty report contains no text at all
            // and would otherwise prove each of them. It also makes a wrong call or band in a
            // claim fail by name.
            QVERIFY2(!haystack.isEmpty(), qPrintable("no report " + target));
        } else {
            // Whatever is none of the targets above is taken for a record such as "a.edi:9". A
            // misspelt target ends up here too and fails as "no record".
            const QList<QByteArray> line = QsoLine(qso, target);
            QVERIFY2(!line.isEmpty(), qPrintable("no record " + target));
            if (text.startsWith("detail=")) {
                haystack = line[8];
                // Both "detail=" and "points=" are seven characters long, hence mid(7). Only that
                // first part is cut, so "detail=dt=+1 clock=-60" searches DETAIL for "dt=+1
                // clock=-60". It is a search and not a comparison: DETAIL may hold more than the
                // claim names.
                needle = text.mid(7).toUtf8();
            } else if (text.startsWith("points=")) {
                // Points are compared whole, since a search for "143" would also accept 1143. The
                // claim is settled here, so the loop goes on without the search at its end.
                QCOMPARE(line[6], text.mid(7).toUtf8());
                continue;
            } else {
                // Puts the target and the class found together again and compares them with the
                // claim itself, so that a failure prints both as "a.edi:9 nil" and "a.edi:9 ok"
                // and names the record.
                QCOMPARE(target + ' ' + QString::fromUtf8(line[7]), claim);
                continue;
            }
        }
        // One test for both kinds of claim: a plain one holds when the text is found (true !=
        // false), one with "!" when it is not (false != true). The message carries the whole text
        // searched, as the test's folder is deleted afterwards.
        QVERIFY2(haystack.contains(needle) != negated,
            qPrintable(claim + "\n--- in ---\n" + QString::fromUtf8(haystack)));
    }
}

// A contest run as a committee runs it: a complete rules file (two bands with multipliers,
// two periods, categories on one band and over both, a call filter), nine logs, the results
// read from standard output and the page.
void TestMatch::wholeContestWithItsRulesRanked()
{
    // The contest runs from 14:00 on 4 July to 13:59 on 5 July and is cut into two periods at
    // midnight, so a station may be worked once more after it. Categories 1 and 2 share one
    // expression and differ only in their band: the section "single" leads to the first on 144 MHz
    // and to the second on 432 MHz. Since "so" is also found in "SOMB", category 4 competes with
    // both.
    WriteTestFile(Path("cup.ini"),
        "[contest]\nname=Field Day Cup 2026\nbegindate=20260704\nenddate=20260705\n"
        "beginhour=1400\nendhour=1359\nbands=2\nperiods=2\ncategories=4\nmodes=1,2,6\n"
        "[log]\nformat=edi\n"
        "[band1]\nband=144\nregexp=144|145|2m\nmultiplier=1\n"
        "[band2]\nband=432\nregexp=430|432|435|70cm\nmultiplier=2\n"
        "[period1]\nbegindate=20260704\nenddate=20260704\nbeginhour=1400\nendhour=2359\n"
        "bands=band1,band2\n"
        "[period2]\nbegindate=20260705\nenddate=20260705\nbeginhour=0000\nendhour=1359\n"
        "bands=band1,band2\n"
        "[category1]\nname=Single operator 144\nregexp=so|single\nbands=band1\n"
        "[category2]\nname=Single operator 432\nregexp=so|single\nbands=band2\n"
        "[category3]\nname=Multi operator\nregexp=mo|multi\nbands=band1,band2\n"
        "[category4]\nname=Single operator multi band\nregexp=somb\nbands=band1,band2\n"
        "[extra]\ncallregexp=ok|ol\n");
    // Moves a record to the second day. The semicolon ties the pattern to the date field, so a
    // like run of digits elsewhere is left alone. It relies on Qso writing 260704 as its date:
    // with another date nothing would be replaced and the record would stay on the first day
    // without notice. The record is taken by value because replace() changes it in place.
    auto day2 = [](QByteArray record) { return record.replace("260704;", "260705;"); };
    // 144 MHz. OK1AAA: OK1BBB in both periods, OK1CCC, OL5DDD in both periods, OK1III, DL1FFF
    // (not scored: the call filter), OK1CCC again (a dupe), OK1BBB after the end (outside).
    WriteTestFile(Path("logs/aaa.edi"),
        Log("OK1AAA", "JO70AA",
            { Qso("1400", "OK1BBB", "001", "001", "JO60AA"),
                Qso("1410", "OK1CCC", "002", "001", "JO80AA"),
                Qso("1420", "OL5DDD", "003", "001", "JN79AA"),
                Qso("1430", "DL1FFF", "004", "001", "JO50CC"),
                Qso("1700", "OK1III", "005", "001", "JO70AB"),
                Qso("1800", "OK1CCC", "006", "009", "JO80AA"),
                day2(Qso("0100", "OK1BBB", "007", "004", "JO60AA")),
                day2(Qso("0110", "OL5DDD", "008", "004", "JN79AA")),
                day2(Qso("1400", "OK1BBB", "009", "005", "JO60AA")) },
            "144 MHz", "SO"));
    // The band is written "145" here and "2m" in another log; both reach the 144 MHz band only
    // through the expression of band1. The last record mirrors OK1AAA's QSO after the end, so that
    // QSO is out for its time and not for want of a partner.
    WriteTestFile(Path("logs/bbb.edi"),
        Log("OK1BBB", "JO60AA",
            { Qso("1400", "OK1AAA", "001", "001", "JO70AA"),
                Qso("1440", "OK1CCC", "002", "002", "JO80AA"),
                day2(Qso("0100", "OK1AAA", "004", "007", "JO70AA")),
                day2(Qso("1400", "OK1AAA", "005", "009", "JO70AA")) },
            "145", "Single"));
    // OK1CCC's serials run on over its two files, 001 to 003 here and 004 to 006 on 432 MHz, and
    // its partners' records repeat them. There is no record at 18:00: OK1AAA's second QSO with it
    // has no partner record here, and still has to come out as a dupe.
    WriteTestFile(Path("logs/ccc144.edi"),
        Log("OK1CCC", "JO80AA",
            { Qso("1410", "OK1AAA", "001", "002", "JO70AA"),
                Qso("1440", "OK1BBB", "002", "002", "JO60AA"),
                Qso("1450", "OL5DDD", "003", "002", "JN79AA") },
            "144 MHz", "MO"));
    // "SOMB" on "2m" matches categories 1 and 4, which both hold on this band. The run has to
    // choose category 4 and say so in a warning; the ranks and the check on standard error below
    // look at one each. OL5DDD also passes the call filter by its second alternative, "ol".
    WriteTestFile(Path("logs/ddd144.edi"),
        Log("OL5DDD", "JN79AA",
            { Qso("1420", "OK1AAA", "001", "003", "JO70AA"),
                Qso("1450", "OK1CCC", "002", "003", "JO80AA"),
                day2(Qso("0110", "OK1AAA", "004", "008", "JO70AA")) },
            "2m", "SOMB"));
    // The section "SO" does find a category, so in the results DL1FFF keeps "Single operator 144"
    // and only its rank is "-". OK1EEE, whose section matches nothing, has "-" for both.
    WriteTestFile(Path("logs/fff.edi"),
        Log("DL1FFF", "JO50CC", { Qso("1430", "OK1AAA", "001", "004", "JO70AA") }, "144", "SO"));
    // JO70AB is the small square just north of JO70AA, two and a half minutes of latitude away,
    // hence the 5 km. With this single short QSO the log must be second to OK1CCC in its category.
    WriteTestFile(Path("logs/iii.edi"),
        Log("OK1III", "JO70AB", { Qso("1700", "OK1AAA", "001", "005", "JO70AA") }, "144", "Multi"));
    // 432 MHz (twice the points): OK1CCC and OL5DDD on both bands, OK1HHH single, OK1EEE with a
    // PSect of no category.
    WriteTestFile(Path("logs/ccc432.edi"),
        Log("OK1CCC", "JO80AA",
            { Qso("1600", "OL5DDD", "004", "005", "JN79AA"),
                Qso("1610", "OK1EEE", "005", "001", "JO90AA"),
                Qso("1630", "OK1HHH", "006", "001", "JO61AA") },
            "432 MHz", "MO"));
    // Mirrors OK1CCC's 16:00 record, 004 sent and 005 received there against 005 and 004 here. The
    // serials go on from the 004 that ends OL5DDD's 144 MHz log.
    WriteTestFile(Path("logs/ddd432.edi"),
        Log("OL5DDD", "JN79AA",
            { Qso("1600", "OK1CCC", "005", "004", "JO80AA"),
                Qso("1620", "OK1EEE", "006", "002", "JO90AA"),
                Qso("1640", "OK1HHH", "007", "002", "JO61AA") },
            "432 MHz", "SOMB"));
    // "70cm" is matched by band2, so the log is read as 432 MHz, while its section fits no
    // category. Its records have to stay "ok" all the same: being unranked is a matter of the log
    // and not of its QSOs.
    WriteTestFile(Path("logs/eee.edi"),
        Log("OK1EEE", "JO90AA",
            { Qso("1610", "OK1CCC", "001", "005", "JO80AA"),
                Qso("1620", "OL5DDD", "002", "006", "JN79AA") },
            "70cm", "A. INDIVIDUAL"));
    // The only log of "Single operator 432". It has the same kind of section as the 144 MHz single
    // logs, and only its band keeps it out of their category.
    WriteTestFile(Path("logs/hhh.edi"),
        Log("OK1HHH", "JO61AA",
            { Qso("1630", "OK1CCC", "001", "006", "JO80AA"),
                Qso("1640", "OL5DDD", "002", "007", "JN79AA") },
            "432", "single"));

    // The rules file lies beside the logs folder and is named by its option, so the folder given
    // last holds nothing but logs.
    const Result r = Run({ "--rules", "cup.ini", "--out", "out", "logs" });
    QVERIFY2(r.Status == 0, r.Err.constData());
    QStringList ranks; // BAND CATEGORY RANK CALL STATUS, in the results' order
    for (const QByteArray &line : r.Out.split('\n')) {
        // Field 4, the locator, is left out of the joined text. The list is compared whole, so it
        // checks three things at once: the order of the results, with the unranked logs last in
        // their band, the rank and status of each log, and that each of the ten files written
        // above has exactly one line.
        const QList<QByteArray> f = line.split('\t');
        if (f.size() > 8 && !line.startsWith('#'))
            ranks << QString::fromUtf8(f[0] + ' ' + f[1] + ' ' + f[2] + ' ' + f[3] + ' ' + f[5]);
    }
    // Single operator 144: OK1AAA (OK1BBB twice, OK1CCC, OL5DDD twice, OK1III) before OK1BBB
    // (OK1AAA twice, OK1CCC). Multi operator over both bands: OK1CCC (three QSOs on each band)
    // before OK1III (one of 5 km). Single operator multi band, the most specific category of
    // "SOMB": OL5DDD alone, on both bands. Single operator 432: OK1HHH alone. DL1FFF is not
    // ranked (the call filter), nor OK1EEE (no category).
    QCOMPARE(ranks,
        QStringList({ "144 Multi operator 1 OK1CCC ranked", "144 Multi operator 2 OK1III ranked",
            "144 Single operator 144 1 OK1AAA ranked", "144 Single operator 144 2 OK1BBB ranked",
            "144 Single operator multi band 1 OL5DDD ranked",
            "144 Single operator 144 - DL1FFF unranked:callregexp 'ok|ol' does not match PCall "
            "DL1FFF",
            "432 Multi operator 1 OK1CCC ranked", "432 Single operator 432 1 OK1HHH ranked",
            "432 Single operator multi band 1 OL5DDD ranked",
            "432 - - OK1EEE unranked:PSect 'A. INDIVIDUAL' matches no category of the rules on "
            "432 MHz" }));
    const QByteArray qso = ReadAll(Path("out/qso.tsv"));
    QCOMPARE(QsoLine(qso, "aaa.edi:12").value(7), QByteArray("filtered")); // DL1FFF
    // The fourth and fifth checks of a repeat belong together with the periods: OK1CCC comes again
    // at 18:00 within the first period and is a dupe, while OK1BBB comes again at 01:00 in the
    // second one and counts.
    QCOMPARE(QsoLine(qso, "aaa.edi:14").value(7), QByteArray("dupe")); // OK1CCC again
    QCOMPARE(QsoLine(qso, "aaa.edi:15").value(7), QByteArray("ok")); // OK1BBB, second period
    // 14:00 on the second day is one minute past the end at 13:59. OK1BBB logged the same QSO, so
    // both logs agreeing does not bring it into the contest.
    QCOMPARE(QsoLine(qso, "aaa.edi:17").value(7), QByteArray("outside")); // after the end
    // The other side of aaa.edi:12. The filter takes the QSO from OK1AAA because of the call
    // DL1FFF, but in DL1FFF's log the call worked is OK1AAA, which matches.
    QCOMPARE(QsoLine(qso, "fff.edi:9").value(7), QByteArray("ok"));
    QCOMPARE(QsoLine(qso, "eee.edi:9").value(7), QByteArray("ok"));
    QVERIFY2(r.Err.contains("vestrel-check: logs/ddd144.edi: warning: PSect 'SOMB' matches the "
                            "categories 'Single operator multi band' and 'Single operator 144'"),
        r.Err);
    const QByteArray page = ReadAll(Path("out/results.html"));
    QVERIFY(page.contains("<h1>Field Day Cup 2026</h1>"));
    // The apostrophe may be written as a character reference or as itself; a browser shows the
    // same text for both, so either form is accepted.
    QVERIFY(page.contains("callregexp &#39;ok|ol&#39;") || page.contains("callregexp 'ok|ol'"));
}

// UTF-16 as read in blocks: the same UTF-8 wherever a read splits a code unit or a surrogate
// pair; a lone surrogate is U+FFFD.
void TestMatch::utf16SplitAnywhere()
{
    // "Од" then U+1F600 (a surrogate pair), a lone high surrogate, "A".
    const QByteArray le("\x1E\x04\x34\x04\x3D\xD8\x00\xDE\x3D\xD8\x41\x00", 12);
    // Byte by byte: U+041E gives D0 9E, U+0434 gives D0 B4, the pair D83D DE00 gives F0 9F 98 80,
    // the second D83D has no partner and gives EF BF BD, and "A" stays itself. The "A" is a
    // literal of its own because a hex escape takes all the hex digits that follow: joined on, it
    // would be read as part of \xBD.
    const std::string expected = "\xD0\x9E\xD0\xB4\xF0\x9F\x98\x80\xEF\xBF\xBD"
                                 "A";
    // Runs through all 13 cuts of the 12 bytes. Cuts 0 and 12 give one empty block, an odd cut
    // such as 5 splits a code unit, cut 6 falls between the two halves of the pair, and cut 10
    // leaves the lone high surrogate at the end of a block, where it can only be judged once the
    // next one arrives.
    for (int cut = 0; cut <= le.size(); ++cut) {
        // A new decoder for each cut, because it carries the bytes of an unfinished character from
        // one call to the next; nothing of one cut may reach the following one.
        TUtf16Decoder d(TUtf16Decoder::TOrder::Little);
        std::string out;
        d.Decode(std::string_view(le.constData(), static_cast<std::size_t>(cut)), out);
        d.Decode(
            std::string_view(le.constData() + cut, static_cast<std::size_t>(le.size() - cut)), out);
        // Marks the end of the input, when a unit or surrogate still held back can no longer be
        // completed. This text ends in a whole "A", so the call must add nothing here, whatever
        // the cut.
        d.Finish(out);
        QCOMPARE(QByteArray::fromStdString(out), QByteArray::fromStdString(expected));
    }
    TUtf16Decoder::TOrder order {};
    // HasMark reports the byte order through its second argument. The comparison with Big stands
    // after the && so that it is read only when a mark was found.
    QVERIFY(TUtf16Decoder::HasMark("\xFE\xFF", order) && order == TUtf16Decoder::TOrder::Big);
    // The three-byte mark of UTF-8 must not pass for a UTF-16 one, or a UTF-8 log that starts with
    // it would be decoded in pairs of bytes.
    QVERIFY(!TUtf16Decoder::HasMark("\xEF\xBB\xBF", order));
    TUtf16Decoder odd(TUtf16Decoder::TOrder::Big);
    std::string out;
    // The length is given because the text starts with a zero byte: built from the pointer alone,
    // the view would be empty. The bytes 00 41 make "A", and the third is half a unit.
    odd.Decode(std::string_view("\x00\x41\x00", 3), out);
    odd.Finish(out);
    // Half a unit left at the end must come out as U+FFFD, added by Finish, and not be dropped in
    // silence: a log cut off in the middle of a character then shows it.
    QCOMPARE(QByteArray::fromStdString(out), QByteArray("A\xEF\xBF\xBD"));
}

// Sets up a core application without a GUI, enough for QProcess and able to run where there is no
// display. The moc file has to be included after the class because a class with Q_OBJECT that is
// defined in a .cpp file has no header from which its meta-object code could be built.
QTEST_GUILESS_MAIN(TestMatch)
#include "tst_match.moc"
