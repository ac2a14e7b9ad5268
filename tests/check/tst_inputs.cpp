// SPDX-License-Identifier: MIT
// The inputs of vestrel-check and vestrel-qrb on a shared server: links, FIFOs and devices
// among the logs, the rules and the checklogs, planted by another user or swapped while the
// program runs; what --out may replace and how long a run waits for another. The programs are
// run as root where another user must prepare the files (skipped otherwise), each bounded in
// time, so that a hang fails the row instead of the suite.
#include "tests/common/ProgramRun.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Result = TProgramResult;

QByteArray Log(const QByteArray &call, const QByteArray &wwl, const QList<QByteArray> &records,
    const QByteArray &extra = {})
{
    QByteArray text = "[REG1TEST;1]\nPCall=" + call + "\nPWWLo=" + wwl
        + "\nPSect=Single\nPBand=144 MHz\n" + extra + "[QSORecords;"
        + QByteArray::number(records.size()) + "]\n";
    for (const QByteArray &r : records)
        text += r + "\n";
    return text;
}

QByteArray Qso(const char *time, const char *call, const char *wwl)
{
    return QByteArray("260704;") + time + ";" + call + ";1;59;001;59;001;;" + wwl + ";;;;;";
}

// A run that did not end within this is a hang: the row fails, the suite goes on.
constexpr int RunLimitMs = 20000;

} // namespace

class TestInputs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void hostileInputs_data();
    void hostileInputs();
    void swappedInputNeverHangsNorLeaks();
    void outFolderContents_data();
    void outFolderContents();
    void mountInsideTheOldSetNotCrossed();
    void lockWaitIsBounded();
    void repeatedOptionRefused_data();
    void repeatedOptionRefused();

private:
    Result Run(const char *binary, const QStringList &args) const;
    void Write(const QString &name, const QByteArray &content) const;
    bool Shell(const QString &script) const;
    bool OtherUserCanWork() const;
    QString Path(const QString &name) const { return FDir->filePath(name); }
    std::unique_ptr<QTemporaryDir> FDir;
};

void TestInputs::init()
{
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
    // Shared like an upload folder, so that another user can plant things.
    QVERIFY(::chmod(FDir->path().toLocal8Bit().constData(), 01777) == 0);
    QVERIFY(QDir(FDir->path()).mkdir("logs"));
    QVERIFY(::chmod(Path("logs").toLocal8Bit().constData(), 01777) == 0);
    // Two partners, and a victim: a log of another folder that nobody else may read.
    Write("logs/a.edi", Log("OK1AAA", "JO70AA", { Qso("1400", "OK1BBB", "JO60AA") }));
    Write("logs/b.edi", Log("OK1BBB", "JO60AA", { Qso("1400", "OK1AAA", "JO70AA") }));
    QVERIFY(QDir(FDir->path()).mkdir("private"));
    QVERIFY(::chmod(Path("private").toLocal8Bit().constData(), 0700) == 0);
    Write("private/v.edi",
        Log("OK1VIC", "JO70AA", { Qso("1400", "OK1AAA", "JO70AA") }, "PClub=SECRETCLUB\n"));
    Write("rules.ini", "[contest]\nname=Test\n");
}

Result TestInputs::Run(const char *binary, const QStringList &args) const
{
    QProcess p;
    p.setWorkingDirectory(FDir->path());
    p.start(binary, args);
    Result r = Collect(p, RunLimitMs);
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished(5000);
    }
    return r;
}

void TestInputs::Write(const QString &name, const QByteArray &content) const
{
    WriteTestFile(Path(name), content);
}

// Runs a script in the test's folder; $OTHER runs a command as another user (nobody).
bool TestInputs::Shell(const QString &script) const
{
    QProcess p;
    p.setWorkingDirectory(FDir->path());
    p.start("sh",
        { "-c", "OTHER='setpriv --reuid=65534 --regid=65534 --clear-groups'; set -e; " + script });
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning("%s", p.readAllStandardError().constData());
        return false;
    }
    return true;
}

bool TestInputs::OtherUserCanWork() const
{
    if (::geteuid() != 0)
        return false;
    QProcess probe;
    probe.setWorkingDirectory(FDir->path());
    probe.start(
        "setpriv", { "--reuid=65534", "--regid=65534", "--clear-groups", "test", "-w", "logs" });
    return probe.waitForFinished(10000) && probe.exitCode() == 0;
}

// Each row plants something among the inputs, then runs a program on them. The victim's log
// (OK1VIC, SECRETCLUB) is never read, nothing hangs, and the reason is named.
void TestInputs::hostileInputs_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("qrb"); // vestrel-qrb --edi --ppk 1 instead of vestrel-check
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("message"); // in standard error
    QTest::addColumn<bool>("victimRead");

    // Root's run published the club of a mode-0600 log through another user's link.
    QTest::newRow("another user's link in the logs folder: not followed")
        << "$OTHER ln -s ../private/v.edi logs/x.edi" << false << QStringList { "logs" } << 1
        << QByteArray("logs/x.edi: rejected: cannot read: a symbolic link in a folder, never "
                      "followed")
        << false;
    QTest::newRow("a link of one's own in the logs folder: not followed either")
        << "ln -s ../private/v.edi logs/x.edi" << false << QStringList { "logs" } << 1
        << QByteArray("logs/x.edi: rejected: cannot read: a symbolic link in a folder") << false;
    // The glob form: the shell names the link.
    QTest::newRow("another user's link named (logs/*): not followed")
        << "$OTHER ln -s ../private/v.edi logs/x.edi" << false
        << QStringList { "logs/a.edi", "logs/b.edi", "logs/x.edi" } << 1
        << QByteArray("logs/x.edi: rejected: cannot read: a symbolic link of another user (uid "
                      "65534), not followed")
        << false;
    QTest::newRow("another user's link to /etc/shadow named: not followed")
        << "$OTHER ln -s /etc/shadow logs/x.edi" << false
        << QStringList { "logs/a.edi", "logs/x.edi" } << 1
        << QByteArray("a symbolic link of another user (uid 65534), not followed") << false;
    QTest::newRow("a link of one's own named: followed")
        << "ln -s ../private/v.edi logs/x.edi" << false
        << QStringList { "logs/a.edi", "logs/b.edi", "logs/x.edi" } << 0 << QByteArray() << true;
    QTest::newRow("another user's link to a folder named: not followed")
        << "$OTHER ln -s ../private logs/dir" << false << QStringList { "logs/dir" } << 1
        << QByteArray("logs/dir: cannot read the folder: a symbolic link of another user") << false;
    // These hung the run for good.
    QTest::newRow("a FIFO in the logs folder: refused at once")
        << "$OTHER mkfifo logs/f.edi" << false << QStringList { "logs" } << 1
        << QByteArray("logs/f.edi: rejected: cannot read: a FIFO, not a regular file") << false;
    QTest::newRow("a FIFO named: refused at once")
        << "mkfifo logs/f.edi" << false << QStringList { "logs/a.edi", "logs/f.edi" } << 1
        << QByteArray("logs/f.edi: rejected: cannot read: a FIFO, not a regular file") << false;
    QTest::newRow("a link of one's own to /dev/zero named: a device, refused")
        << "ln -s /dev/zero logs/z.edi" << false << QStringList { "logs/a.edi", "logs/z.edi" } << 1
        << QByteArray("logs/z.edi: rejected: cannot read: a device, not a regular file") << false;
    QTest::newRow("--rules a FIFO: refused at once")
        << "rm rules.ini; mkfifo rules.ini" << false
        << QStringList { "--rules", "rules.ini", "logs" } << 2
        << QByteArray("vestrel-check: --rules rules.ini: cannot read the file: a FIFO") << false;
    QTest::newRow("--rules another user's link: not followed")
        << "rm rules.ini; $OTHER ln -s /etc/shadow rules.ini" << false
        << QStringList { "--rules", "rules.ini", "logs" } << 2
        << QByteArray("vestrel-check: --rules rules.ini: cannot read the file: a symbolic link of "
                      "another user")
        << false;
    QTest::newRow("--checklog a FIFO: refused at once")
        << "mkfifo check.edi" << false << QStringList { "--checklog", "check.edi", "logs" } << 1
        << QByteArray("check.edi: rejected: cannot read: a FIFO") << false;
    QTest::newRow("vestrel-qrb --edi a FIFO: refused at once")
        << "mkfifo logs/f.edi" << true << QStringList { "logs/f.edi", "logs/a.edi" } << 1
        << QByteArray("vestrel-qrb: logs/f.edi: cannot read: a FIFO, not a regular file; file "
                      "skipped")
        << false;
    QTest::newRow("vestrel-qrb --edi a link to /dev/zero: a device, refused")
        << "ln -s /dev/zero logs/z.edi" << true << QStringList { "logs/z.edi" } << 1
        << QByteArray("vestrel-qrb: logs/z.edi: cannot read: a device, not a regular file")
        << false;
    QTest::newRow("vestrel-qrb --edi another user's link: not followed")
        << "$OTHER ln -s ../private/v.edi logs/x.edi" << true << QStringList { "logs/x.edi" } << 1
        << QByteArray("vestrel-qrb: logs/x.edi: cannot read: a symbolic link of another user")
        << false;
}

void TestInputs::hostileInputs()
{
    QFETCH(QString, setup);
    QFETCH(bool, qrb);
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QByteArray, message);
    QFETCH(bool, victimRead);
    if (setup.contains("$OTHER") && !OtherUserCanWork())
        QSKIP("needs root and another user who can write into the test's folder");
    QVERIFY(Shell(setup));
    const Result r = qrb ? Run(VESTREL_QRB_BINARY, QStringList { "--edi", "--ppk", "1" } + args)
                         : Run(VESTREL_CHECK_BINARY, args);
    QVERIFY2(r.Status == status, r.Err.constData());
    if (message.isEmpty())
        QCOMPARE(r.Err, QByteArray());
    else
        QVERIFY2(r.Err.contains(message), r.Err.constData());
    QCOMPARE(r.Out.contains("OK1VIC"), victimRead);
    QVERIFY(!r.Out.contains("SECRETCLUB"));
}

// Another user swaps logs/x.edi between a log, a FIFO and a link to the victim while the
// folder is read again and again: the folder form lost a look-then-open race 41 times in
// 1,000 and then hung. Every run ends, and none reads the victim.
void TestInputs::swappedInputNeverHangsNorLeaks()
{
    if (!OtherUserCanWork())
        QSKIP("needs root and another user who can write into the test's folder");
    Write("good.edi", Log("OK1CCC", "JO80AA", { Qso("1400", "OK1AAA", "JO70AA") }));
    QVERIFY(::chmod(Path("good.edi").toLocal8Bit().constData(), 0644) == 0);
    QProcess swapper;
    swapper.setWorkingDirectory(FDir->path());
    // Bounded by itself: it stops after its count, or when the test kills it.
    swapper.start("setpriv",
        { "--reuid=65534", "--regid=65534", "--clear-groups", "sh", "-c",
            "i=0; while [ $i -lt 20000 ]; do i=$((i+1)); "
            "cp good.edi logs/t1 && mv -f logs/t1 logs/x.edi; "
            "mkfifo logs/t2 && mv -f logs/t2 logs/x.edi; "
            "ln -s ../private/v.edi logs/t3 && mv -f logs/t3 logs/x.edi; done" });
    QVERIFY(swapper.waitForStarted());
    for (int run = 0; run < 60; ++run) {
        const Result r = Run(VESTREL_CHECK_BINARY, { "logs" });
        QVERIFY2(r.Status == 0 || r.Status == 1, r.Err.constData());
        QVERIFY(!r.Out.contains("OK1VIC"));
        QVERIFY(!r.Out.contains("SECRETCLUB"));
    }
    swapper.kill();
    swapper.waitForFinished(5000);
}

// What --out DIR may replace: only an earlier result set, known by its files (or an empty
// folder, or none), unless --force; nothing the run reads. A refused run leaves DIR and no lock
// file behind.
void TestInputs::outFolderContents_data()
{
    QTest::addColumn<bool>("earlier"); // a run into out before the setup
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("message");

    // A folder holding .git was replaced whole.
    QTest::newRow("a folder of other files: refused")
        << false << "mkdir -p out/.git && echo notes > out/notes.txt"
        << QStringList { "--out", "out", "logs" } << 2
        << QByteArray("vestrel-check: --out out holds .git and 1 more, no earlier result set, "
                      "and would be replaced whole; give an empty or new folder, or --force\n");
    QTest::newRow("a folder of other files with --force: replaced")
        << false << "mkdir -p out/.git && echo notes > out/notes.txt"
        << QStringList { "--force", "--out", "out", "logs" } << 0 << QByteArray();
    QTest::newRow("an empty folder: taken")
        << false << "mkdir out" << QStringList { "--out", "out", "logs" } << 0 << QByteArray();
    QTest::newRow("an earlier set: replaced")
        << false
        << "mkdir -p out/ubn && touch out/results.tsv out/qso.tsv out/missing.tsv "
           "out/results.html out/ubn/OK1AAA_144.txt"
        << QStringList { "--out", "out", "logs" } << 0 << QByteArray();
    // A web folder with a page of its own.
    QTest::newRow("a folder of a results.html alone: no set, refused")
        << false << "mkdir out && echo '<p>mine</p>' > out/results.html"
        << QStringList { "--out", "out", "logs" } << 2
        << QByteArray("vestrel-check: --out out holds no qso.tsv, no earlier result set");
    QTest::newRow("a hidden file beside a set: refused")
        << false << "mkdir -p out/ubn && touch out/results.tsv out/qso.tsv out/.htaccess"
        << QStringList { "--out", "out", "logs" } << 2
        << QByteArray("vestrel-check: --out out holds .htaccess, no earlier result set");
    // The rules file went with the earlier set.
    QTest::newRow("--rules inside DIR: refused, the file kept")
        << false << "mkdir out && cp rules.ini out/rules.ini"
        << QStringList { "--out", "out", "--rules", "out/rules.ini", "logs" } << 2
        << QByteArray("vestrel-check: --out out holds the rules file given (out/rules.ini)");
    // The lock file beside it names the set it put there, whatever others planted in it since.
    QTest::newRow("an earlier set with a file planted since: replaced")
        << true << "echo planted > out/planted.txt" << QStringList { "--out", "out", "logs" } << 0
        << QByteArray();
    QTest::newRow("a folder made by hand where an earlier set was: refused")
        << true << "rm -rf out && mkdir out && echo notes > out/notes.txt"
        << QStringList { "--out", "out", "logs" } << 2
        << QByteArray("vestrel-check: --out out holds notes.txt, no earlier result set");
    QTest::newRow("--checklog inside DIR: refused")
        << false << "mkdir out && cp logs/a.edi out/c.edi"
        << QStringList { "--out", "out", "--checklog", "out/c.edi", "logs" } << 2
        << QByteArray("vestrel-check: --out out holds the logs given (out/c.edi)");
}

void TestInputs::outFolderContents()
{
    QFETCH(bool, earlier);
    QFETCH(QString, setup);
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QByteArray, message);
    if (earlier)
        QCOMPARE(Run(VESTREL_CHECK_BINARY, { "--out", "out", "logs" }).Status, 0);
    const bool locked = QFile::exists(Path(".out.lock"));
    QVERIFY(Shell(setup));
    const QStringList before
        = QDir(Path("out"))
              .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDir::Name);
    const Result r = Run(VESTREL_CHECK_BINARY, args);
    QVERIFY2(r.Status == status, r.Err.constData());
    if (message.isEmpty())
        QCOMPARE(r.Err, QByteArray());
    else
        QVERIFY2(r.Err.startsWith(message), r.Err.constData());
    const QStringList after
        = QDir(Path("out"))
              .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDir::Name);
    if (status == 2) {
        QCOMPARE(after, before);
        QVERIFY2(QFile::exists(Path(".out.lock")) == locked, "a refused run left its lock file");
        QCOMPARE(r.Out, QByteArray());
    } else {
        QCOMPARE(
            after, QStringList({ "missing.tsv", "qso.tsv", "results.html", "results.tsv", "ubn" }));
    }
}

// A file system mounted inside the earlier set is left alone: its files were deleted.
void TestInputs::mountInsideTheOldSetNotCrossed()
{
    if (::geteuid() != 0)
        QSKIP("needs root to mount");
    QCOMPARE(Run(VESTREL_CHECK_BINARY, { "--out", "out", "logs" }).Status, 0);
    if (!Shell("mkdir out/ubn/mnt && mount -t tmpfs none out/ubn/mnt"))
        QSKIP("cannot mount a tmpfs here");
    const bool written = Shell("echo keep > out/ubn/mnt/keep");
    const Result r = Run(VESTREL_CHECK_BINARY, { "--out", "out", "logs" });
    // The earlier set is removed, but for the mounted folder, which still holds its file.
    QProcess find;
    find.setWorkingDirectory(FDir->path());
    find.start("sh", { "-c", "cat .out.*/ubn/mnt/keep" });
    find.waitForFinished(10000);
    const QByteArray kept = find.readAllStandardOutput();
    Shell("umount .out.*/ubn/mnt || umount out/ubn/mnt");
    QVERIFY(written);
    QVERIFY2(r.Status == 0, r.Err.constData());
    QCOMPARE(kept, QByteArray("keep\n"));
    QVERIFY(QFile::exists(Path("out/qso.tsv")));
}

// A run waiting on another run's lock says so and gives up after --wait seconds; it waited
// without a word, for ever.
void TestInputs::lockWaitIsBounded()
{
    QCOMPARE(Run(VESTREL_CHECK_BINARY, { "--out", "out", "logs" }).Status, 0);
    QProcess holder;
    holder.setWorkingDirectory(FDir->path());
    holder.start("flock", { ".out.lock", "sleep", "30" });
    QVERIFY(holder.waitForStarted());
    QTest::qWait(300);
    const Result r = Run(VESTREL_CHECK_BINARY, { "--wait", "1", "--out", "out", "logs" });
    holder.kill();
    holder.waitForFinished(5000);
    QCOMPARE(r.Status, 2);
    QVERIFY2(r.Err.startsWith("vestrel-check: waiting for another run into out (the lock "
                              ".out.lock in .), at most 1 s\n"
                              "vestrel-check: another run into out still holds the lock "),
        r.Err.constData());
    QCOMPARE(r.Out, QByteArray());
    QVERIFY(QFile::exists(Path("out/qso.tsv")));
}

// A second value of an option that takes one is refused: the last one won silently, and an
// uploaded file named "--out=x.edi" among the logs moved the results.
void TestInputs::repeatedOptionRefused_data()
{
    QTest::addColumn<bool>("qrb");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("--out twice") << false << QStringList { "--out", "a", "--out", "b", "logs" }
                                 << QByteArray(
                                        "vestrel-check: --out is given twice; give it once\n");
    QTest::newRow("--out and a file named --out=x.edi")
        << false << QStringList { "--out", "a", "logs/a.edi", "--out=x.edi" }
        << QByteArray("vestrel-check: --out is given twice");
    QTest::newRow("--window twice")
        << false << QStringList { "--window", "5", "--window=6", "logs" }
        << QByteArray("vestrel-check: --window is given twice");
    QTest::newRow("--rules twice")
        << false << QStringList { "--rules", "rules.ini", "--rules", "rules.ini", "logs" }
        << QByteArray("vestrel-check: --rules is given twice");
    QTest::newRow("vestrel-qrb --own twice")
        << true << QStringList { "--own", "JO70AA", "--own=JO60AA", "JO80AA" }
        << QByteArray("vestrel-qrb: --own is given twice; give it once\n");
    QTest::newRow("vestrel-qrb --ppk twice")
        << true << QStringList { "--edi", "--ppk", "1", "--ppk", "2" }
        << QByteArray("vestrel-qrb: --ppk is given twice");
}

void TestInputs::repeatedOptionRefused()
{
    QFETCH(bool, qrb);
    QFETCH(QStringList, args);
    QFETCH(QByteArray, message);
    const Result r = Run(qrb ? VESTREL_QRB_BINARY : VESTREL_CHECK_BINARY, args);
    QCOMPARE(r.Status, 2);
    QVERIFY2(r.Err.startsWith(message), r.Err.constData());
    QCOMPARE(r.Out, QByteArray());
    QVERIFY(!QFile::exists(Path("a")) && !QFile::exists(Path("b")));
}

QTEST_GUILESS_MAIN(TestInputs)
#include "tst_inputs.moc"
