// SPDX-License-Identifier: MIT
// The results folder of vestrel-check on a shared server: the built program run as root into
// folders that another user prepared, into a full disk and a closed pipe, twice at once; and
// TResultsFolder as a unit with write, sync and close failures injected (WriteFaults).
#include "check/ResultsFolder.h"
#include "tests/check/WriteFaults.h"
#include "tests/common/ProgramRun.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Result = TProgramResult;

QByteArray Log(const QByteArray &call, const QByteArray &wwl, const QList<QByteArray> &records)
{
    QByteArray text = "[REG1TEST;1]\nPCall=" + call + "\nPWWLo=" + wwl
        + "\nPSect=Single\nPBand=144 MHz\n[QSORecords;" + QByteArray::number(records.size())
        + "]\n";
    for (const QByteArray &r : records)
        text += r + "\n";
    return text;
}

QByteArray Qso(const char *time, const char *call, const char *wwl)
{
    return QByteArray("260704;") + time + ";" + call + ";1;59;001;59;001;;" + wwl + ";;;;;";
}

// Every entry under root (not following links) with what it is: a folder, a link and its
// target, a regular file and a digest of its bytes, anything else; and its owner. Names in
// skip (relative to root) are left out with everything below them.
QMap<QString, QString> Tree(const QString &root, const QStringList &skip = {})
{
    namespace fs = std::filesystem;
    QMap<QString, QString> out;
    const fs::path base = root.toStdString();
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(base, ec); it != fs::end(it);
         it.increment(ec)) {
        const QString rel = QString::fromStdString(fs::relative(it->path(), base).generic_string());
        if (skip.contains(rel)) {
            it.disable_recursion_pending();
            continue;
        }
        struct stat st
        {
        };
        ::lstat(it->path().c_str(), &st);
        QString what;
        if (S_ISLNK(st.st_mode)) {
            what = "link " + QString::fromStdString(fs::read_symlink(it->path()).string());
        } else if (S_ISDIR(st.st_mode)) {
            what = "folder";
        } else if (S_ISREG(st.st_mode)) {
            QFile f(QString::fromStdString(it->path().string()));
            f.open(QIODevice::ReadOnly);
            what
                = "file " + QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1).toHex();
        } else {
            what = "other";
        }
        out[rel] = what + " uid " + QString::number(st.st_uid);
    }
    return out;
}

} // namespace

class TestResults : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void hostileFolder_data();
    void hostileFolder();
    void concurrentRunsNeverMix();
    void folderOfAKilledRunRemoved();
    void oddInputs_data();
    void oddInputs();
    void writeFaults_data();
    void writeFaults();

private:
    Result Run(const QStringList &args, const QString &wrap = {}, bool closedPipe = false) const;
    void Write(const QString &name, const QByteArray &content) const;
    void Shell(const QString &script) const;
    void WriteContest(const QString &folder, int logs) const;
    QString Path(const QString &name) const { return FDir->filePath(name); }
    std::unique_ptr<QTemporaryDir> FDir;
};

void TestResults::init()
{
    TWriteFaults::Switches() = {};
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
    // Shared like /tmp, so that another user can prepare things beside DIR.
    QVERIFY(::chmod(FDir->path().toLocal8Bit().constData(), 01777) == 0);
}

Result TestResults::Run(const QStringList &args, const QString &wrap, bool closedPipe) const
{
    QProcess p;
    p.setWorkingDirectory(FDir->path());
    if (closedPipe)
        // Standard output is a pipe that nobody reads any more, as in "| head" that ended.
        p.setChildProcessModifier([] {
            int fds[2];
            if (::pipe(fds) == 0) {
                ::close(fds[0]);
                ::dup2(fds[1], STDOUT_FILENO);
                ::close(fds[1]);
            }
        });
    if (wrap.isEmpty())
        p.start(VESTREL_CHECK_BINARY, args);
    else
        p.start(
            "sh", QStringList { "-c", wrap + "; exec \"$0\" \"$@\"", VESTREL_CHECK_BINARY } + args);
    return Collect(p, 60000);
}

void TestResults::Write(const QString &name, const QByteArray &content) const
{
    WriteTestFile(Path(name), content);
}

// Runs a shell script in the test's folder as root; $OTHER runs a command as another user.
void TestResults::Shell(const QString &script) const
{
    QProcess p;
    p.setWorkingDirectory(FDir->path());
    p.start("sh",
        { "-c", "OTHER='setpriv --reuid=65534 --regid=65534 --clear-groups'; set -e; " + script });
    QVERIFY(p.waitForFinished(30000));
    QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0,
        p.readAllStandardError().constData());
}

// A contest of logs logs (2 to 4) in folder: OK1AAA, OK1BBB, OK1CCC, OK1DDD, each worked by
// the others.
void TestResults::WriteContest(const QString &folder, int logs) const
{
    QDir(FDir->path()).mkpath(folder);
    const char *calls[] = { "OK1AAA", "OK1BBB", "OK1CCC", "OK1DDD" };
    const char *locs[] = { "JO70AA", "JO60AA", "JO80AA", "JO90AA" };
    for (int i = 0; i < logs; ++i) {
        QList<QByteArray> records;
        for (int j = 0; j < logs; ++j)
            if (j != i)
                records << Qso("1400", calls[j], locs[j]);
        Write(folder + "/" + QString(QChar('a' + i)) + ".edi", Log(calls[i], locs[i], records));
    }
}

// Each row prepares the folder as a hostile user or a careless caller would, then runs
// vestrel-check --out out logs as root. Whatever happens, nothing outside out changes, and out
// then holds exactly one complete run: the earlier one (status 2) or this one.
void TestResults::hostileFolder_data()
{
    QTest::addColumn<bool>("earlier"); // a complete run into out before the setup
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("wrap"); // shell commands before the program starts
    QTest::addColumn<bool>("closedPipe");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("message");

    // Root wrote through these links, or into another user's folder, and exited 0.
    QTest::newRow("another user's DIR: refused, left alone")
        << false << "$OTHER mkdir out"
        << "" << false << 2 << QByteArray("vestrel-check: out belongs to another user (uid 65534)");
    QTest::newRow("another user's DIR with results.html a link to the victim: refused")
        << false << "$OTHER mkdir out; $OTHER ln -s ../victim out/results.html"
        << "" << false << 2 << QByteArray("vestrel-check: out belongs to another user (uid 65534)");
    QTest::newRow("DIR a link to a folder: refused")
        << true << "mv out real; ln -s real out"
        << "" << false << 2
        << QByteArray("vestrel-check: out is a symbolic link; give the folder itself");
    QTest::newRow("DIR another user's dangling link: refused, its target not made")
        << false << "$OTHER ln -s made-by-root out"
        << "" << false << 2 << QByteArray("vestrel-check: out is a symbolic link");
    QTest::newRow("DIR a FIFO: refused, no hang")
        << false << "mkfifo out"
        << "" << false << 2 << QByteArray("vestrel-check: out is not a folder");
    QTest::newRow("the lock file another user's link to the victim: refused")
        << true << "rm .out.lock; $OTHER ln -s victim .out.lock"
        << "" << false << 2
        << QByteArray("vestrel-check: the lock file .out.lock in . is a symbolic link");
    // A shared DIR of ours: what others planted in it goes with the earlier set.
    QTest::newRow("links, a FIFO and a ubn link planted in a shared DIR: a whole new set")
        << true
        << "chmod 1777 out out/ubn; mkdir elsewhere; rm out/results.html out/ubn/OK1AAA_144.txt; "
           "$OTHER ln -s ../victim out/results.html; $OTHER mkfifo out/ubn/OK1AAA_144.txt; "
           "$OTHER ln -s ../elsewhere out/ubn/ubn; $OTHER ln -s gone out/qso.tsv.new"
        << "" << false << 0 << QByteArray();
    QTest::newRow("a read-only report of the earlier run: a whole new set")
        << true << "chmod 444 out/results.html; chmod 555 out/ubn"
        << "" << false << 0 << QByteArray();
    // The earlier run's reports of OK1DDD survived.
    QTest::newRow("a rerun with fewer logs: no stale report") << true << "rm logs/d.edi"
                                                              << "" << false << 0 << QByteArray();
    // SIGXFSZ ended the run without a word, with some files written.
    QTest::newRow("ulimit -f: a write error, the earlier set kept")
        << true << ""
        << "ulimit -f 1" << false << 2 << QByteArray("vestrel-check: cannot write out/");
    // SIGPIPE ended the run before any file was written.
    QTest::newRow("a closed pipe: the files complete, then a write error")
        << true << ""
        << "" << true << 2 << QByteArray("vestrel-check: write error: Broken pipe\n");
}

void TestResults::hostileFolder()
{
    QFETCH(bool, earlier);
    QFETCH(QString, setup);
    QFETCH(QString, wrap);
    QFETCH(bool, closedPipe);
    QFETCH(int, status);
    QFETCH(QByteArray, message);
    if (setup.contains("$OTHER")) {
        if (::geteuid() != 0)
            QSKIP("needs root to act as another user");
        // The other user must reach the test's folder (not so under a private TMPDIR).
        QProcess probe;
        probe.setWorkingDirectory(FDir->path());
        probe.start(
            "setpriv", { "--reuid=65534", "--regid=65534", "--clear-groups", "test", "-w", "." });
        if (!probe.waitForFinished(10000) || probe.exitCode() != 0)
            QSKIP("another user cannot write into the test's folder");
    }

    WriteContest("logs", 4);
    Write("victim", "the victim's own bytes\n");
    if (earlier) {
        const Result first = Run({ "--out", "out", "logs" });
        QCOMPARE(first.Status, 0);
    }
    if (!setup.isEmpty())
        Shell(setup);
    // What this run must give: the same logs into a folder of their own.
    const Result reference = Run({ "--out", "ref", "logs" });
    QCOMPARE(reference.Status, 0);
    const QStringList own = { "out", "ref", ".out.lock", ".ref.lock" };
    const QMap<QString, QString> outsideBefore = Tree(FDir->path(), own);
    const QMap<QString, QString> outBefore = Tree(Path("out"));

    const Result r = Run({ "--out", "out", "logs" }, wrap, closedPipe);
    QVERIFY2(r.Status == status, r.Err.constData());
    if (message.isEmpty())
        QCOMPARE(r.Err, QByteArray());
    else
        QVERIFY2(r.Err.startsWith(message), r.Err.constData());
    QCOMPARE(Tree(FDir->path(), own), outsideBefore);
    if (status == 0 || closedPipe)
        QCOMPARE(Tree(Path("out")), Tree(Path("ref")));
    else
        QCOMPARE(Tree(Path("out")), outBefore);
    if (status == 0)
        QCOMPARE(r.Out, reference.Out);
}

// Two runs into one folder, started together: each waits for the other, and the folder ends
// with one of the two whole sets (qso.tsv held one run's head and the other's tail).
void TestResults::concurrentRunsNeverMix()
{
    WriteContest("logs4", 4);
    WriteContest("logs2", 2);
    QCOMPARE(Run({ "--out", "ref4", "logs4" }).Status, 0);
    QCOMPARE(Run({ "--out", "ref2", "logs2" }).Status, 0);
    const QMap<QString, QString> ref4 = Tree(Path("ref4")), ref2 = Tree(Path("ref2"));
    QVERIFY(ref4 != ref2);
    for (int round = 0; round < 4; ++round) {
        QProcess a, b;
        for (QProcess *p : { &a, &b })
            p->setWorkingDirectory(FDir->path());
        a.start(VESTREL_CHECK_BINARY, { "--out", "out", "logs4" });
        b.start(VESTREL_CHECK_BINARY, { "--out", "out", "logs2" });
        for (QProcess *p : { &a, &b }) {
            QVERIFY(p->waitForFinished(60000));
            QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
        }
        const QMap<QString, QString> out = Tree(Path("out"));
        QVERIFY(out == ref4 || out == ref2);
        const QStringList left
            = QDir(FDir->path())
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        QCOMPARE(left,
            QStringList({ ".out.lock", ".ref2.lock", ".ref4.lock", "logs2", "logs4", "out", "ref2",
                "ref4" }));
    }
}

// A run killed while writing leaves its new folder; the next run into the same DIR removes it
// (and nothing of the same pattern that is not a folder of this user).
void TestResults::folderOfAKilledRunRemoved()
{
    WriteContest("logs", 2);
    Shell("mkdir -p .out.new-Ab12Cd/ubn && echo half > .out.new-Ab12Cd/qso.tsv && "
          "echo keep > .out.new-XyZ987 && mkdir .out.new-toolong");
    QCOMPARE(Run({ "--out", "out", "logs" }).Status, 0);
    QCOMPARE(QDir(FDir->path())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
        QStringList({ ".out.lock", ".out.new-XyZ987", ".out.new-toolong", "logs", "out" }));
}

// Calls and paths a careless caller gives: every active log gets a report of its own, named
// within the file name limit, and the page links each; odd files are named, never fatal.
void TestResults::oddInputs_data()
{
    QTest::addColumn<QList<QByteArray>>("calls"); // one log each: logs/a.edi, b.edi, ...
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QStringList>("reports"); // ubn/, '*' for a shortened name's hash

    // Both wrote ubn/OK1AAA-P_144.txt.
    QTest::newRow("OK1AAA/P and OK1AAA-P: a report each")
        << QList<QByteArray> { "OK1AAA/P", "OK1AAA-P" } << QStringList { "logs" } << 0
        << QByteArray() << QStringList { "OK1AAA-P_144.txt", "OK1AAA_2DP_144.txt" };
    // Every byte of both became '_'.
    QTest::newRow("two Cyrillic calls of one length: a report each")
        << QList<QByteArray> { "ЯЯ1А", "ЮЮ1А" } << QStringList { "logs" } << 0 << QByteArray()
        << QStringList { "_D0_AE_D0_AE1_D0_90_144.txt", "_D0_AF_D0_AF1_D0_90_144.txt" };
    // "File name too long" ended the run with status 2 after some files were written.
    QTest::newRow("a PCall of 303 characters: named, its report shortened")
        << QList<QByteArray> { "OK1AAA", QByteArray(300, 'A') + "/QR" } << QStringList { "logs" }
        << 1
        << QByteArray("vestrel-check: logs/b.edi: PCall of 303 bytes; its report is ubn/"
                      "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA~")
        << QStringList { "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA~*_144.txt", "OK1AAA_144.txt" };
    // It counted twice: "superseded by ./logs/a.edi".
    QTest::newRow("one file under two names: read once")
        << QList<QByteArray> { "OK1AAA", "OK1BBB" } << QStringList { "logs", "./logs/a.edi" } << 0
        << QByteArray() << QStringList { "OK1AAA_144.txt", "OK1BBB_144.txt" };
    // An empty ranking with status 0.
    QTest::newRow("an empty folder: named, status 1")
        << QList<QByteArray> {} << QStringList { "logs" } << 1
        << QByteArray("vestrel-check: no files to read in the paths given\n") << QStringList {};
}

void TestResults::oddInputs()
{
    QFETCH(QList<QByteArray>, calls);
    QFETCH(QStringList, paths);
    QFETCH(int, status);
    QFETCH(QByteArray, message);
    QFETCH(QStringList, reports);
    QVERIFY(QDir(FDir->path()).mkdir("logs"));
    for (int i = 0; i < calls.size(); ++i)
        Write(QString("logs/%1.edi").arg(QChar('a' + i)),
            Log(calls[i], "JO70AA", { Qso("1400", "OK1ZZZ", "JO60AA") }));
    const QStringList own = { "out", ".out.lock" };
    const QMap<QString, QString> outsideBefore = Tree(FDir->path(), own);
    const Result r = Run(QStringList { "--out", "out" } + paths);
    QVERIFY2(r.Status == status, r.Err.constData());
    QCOMPARE(Tree(FDir->path(), own), outsideBefore);
    if (message.isEmpty())
        QCOMPARE(r.Err, QByteArray());
    else
        QVERIFY2(r.Err.startsWith(message), r.Err.constData());
    QCOMPARE(QDir(Path("out")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList({ "missing.tsv", "qso.tsv", "results.html", "results.tsv", "ubn" }));
    const QStringList names = QDir(Path("out/ubn")).entryList(QDir::Files, QDir::Name);
    QCOMPARE(names.size(), reports.size());
    for (int i = 0; i < names.size(); ++i) {
        const QString pattern = QRegularExpression::escape(reports[i])
                                    .replace(QStringLiteral("\\*"), QStringLiteral("[0-9A-F]{16}"));
        QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(pattern))
                     .match(names[i])
                     .hasMatch(),
            qPrintable(names[i] + " is not " + reports[i]));
    }
    QFile page(Path("out/results.html"));
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QByteArray html = page.readAll();
    // Each from the table of all categories and from its category's.
    for (const QString &name : names)
        QCOMPARE(html.count("href=\"ubn/" + name.toUtf8() + "\""), qsizetype(2));
    QFile results(Path("out/results.tsv"));
    QVERIFY(results.open(QIODevice::ReadOnly));
    QCOMPARE(results.readAll(), r.Out);
    QCOMPARE(r.Out.count('\n'), qsizetype(1 + calls.size()));
}

// A failure at any write, sync or close of the new set throws with the reason and leaves the
// earlier set and nothing else: a full disk left qso.tsv cut mid-line, a failing close went
// unnoticed.
void TestResults::writeFaults_data()
{
    QTest::addColumn<int>("failWriteAfter");
    QTest::addColumn<int>("writeErrno");
    QTest::addColumn<bool>("failSync");
    QTest::addColumn<bool>("failClose");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("a full disk at the first write")
        << 0 << ENOSPC << false << false
        << QByteArray("cannot write out/results.tsv: No space left on device; out is left as "
                      "it was");
    QTest::newRow("a full disk in the middle of qso.tsv")
        << 2 << ENOSPC << false << false
        << QByteArray("cannot write out/qso.tsv: No space left on device");
    QTest::newRow("EIO writing a report")
        << 3 << EIO << false << false
        << QByteArray("cannot write out/ubn/OK1AAA_144.txt: Input/output error");
    // The files are flushed together, by one syncfs of the folder at the commit.
    QTest::newRow("EIO on fsync") << -1 << 0 << true << false
                                  << QByteArray("cannot write out: Input/output error");
    QTest::newRow("EIO on close") << -1 << 0 << false << true
                                  << QByteArray("cannot write out/results.tsv: Input/output error");
}

void TestResults::writeFaults()
{
    QFETCH(int, failWriteAfter);
    QFETCH(int, writeErrno);
    QFETCH(bool, failSync);
    QFETCH(bool, failClose);
    QFETCH(QByteArray, message);
    QVERIFY(QDir::setCurrent(FDir->path()));
    auto writeSet = [](const char *text) {
        TResultsFolder folder("out");
        folder.WriteFile("results.tsv", text);
        TResultsFolder::TFile qso = folder.Create("qso.tsv");
        qso.Write("line 1\n");
        qso.Write("line 2\n");
        qso.Close();
        folder.MakeFolder("ubn");
        folder.WriteFile("ubn/OK1AAA_144.txt", text);
        folder.Commit();
    };
    writeSet("earlier\n");
    const QMap<QString, QString> before = Tree(FDir->path());

    TWriteFaults::Switches() = { failWriteAfter, writeErrno, failSync, failClose };
    QByteArray what;
    try {
        writeSet("new\n");
    } catch (const EResultsError &e) {
        what = e.what();
    }
    TWriteFaults::Switches() = {};
    QVERIFY2(what.startsWith(message), what.constData());
    QCOMPARE(Tree(FDir->path()), before);
    QVERIFY(QDir::setCurrent(QDir::tempPath()));
}

QTEST_GUILESS_MAIN(TestResults)
#include "tst_results.moc"
