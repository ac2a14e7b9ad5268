// SPDX-License-Identifier: MIT
// The command lines of the real programs: the answer to an option must not depend on whether
// there is a display, and output that cannot be written must not pass as success.
#include "generated/VestrelVersion.h"

#include <QProcess>
#include <QTest>

class TestOptions : public QObject
{
    Q_OBJECT

private slots:
    void commandLine_data();
    void commandLine();
};

void TestOptions::commandLine_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("display");
    QTest::addColumn<QString>("output"); // where standard output goes: "pipe", "full", "closed"
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out"); // what standard output starts with
    QTest::addColumn<QString>("err"); // what standard error holds

    const QString window = QStringLiteral(VESTREL_BINARY);
    const QString qrb = QStringLiteral(VESTREL_QRB_BINARY);
    const QString check = QStringLiteral(VESTREL_CHECK_BINARY);
    const QString usage = QStringLiteral("Usage:\n    vestrel ");
    const QString unknown = QStringLiteral("Vestrel: Unknown option 'bogus'.\n");
    // Without a display these aborted with Qt's platform message (status 134).
    QTest::newRow("vestrel --bogus, no display: the usage error")
        << window << QStringList { "--bogus" } << false << "pipe" << 1 << "" << unknown;
    QTest::newRow("vestrel --bogus, a display: the same")
        << window << QStringList { "--bogus" } << true << "pipe" << 1 << "" << unknown;
    QTest::newRow("vestrel -platform offscreen --bogus, no display: Qt's option passed over")
        << window << QStringList { "-platform", "offscreen", "--bogus" } << false << "pipe" << 1
        << "" << unknown;
    QTest::newRow("vestrel --ESC[2J: the option escaped in the usage error")
        << window << QStringList { "--\x1B[2J" } << false << "pipe" << 1 << ""
        << "Vestrel: Unknown option '\\x1B[2J'.\n";
    QTest::newRow("vestrel --help, no display")
        << window << QStringList { "--help" } << false << "pipe" << 0 << usage << "";
    QTest::newRow("vestrel --help-all, no display: the help")
        << window << QStringList { "--help-all" } << false << "pipe" << 0 << usage << "";
    QTest::newRow("vestrel --version, no display") << window << QStringList { "--version" } << false
                                                   << "pipe" << 0 << "Vestrel " VESTREL_VERSION "\n"
                                                   << "";
    // These exited 0 silently.
    QTest::newRow("vestrel --help > /dev/full: write error, status 1")
        << window << QStringList { "--help" } << false << "full" << 1 << ""
        << "vestrel: write error: No space left on device\n";
    QTest::newRow("vestrel --version, standard output closed: write error, status 1")
        << window << QStringList { "--version" } << true << "closed" << 1 << ""
        << "vestrel: write error: Bad file descriptor\n";
    QTest::newRow("vestrel-qrb --help > /dev/full: write error, status 2")
        << qrb << QStringList { "--help" } << false << "full" << 2 << ""
        << "vestrel-qrb: write error: No space left on device\n";
    QTest::newRow("vestrel-qrb --version, standard output closed: write error, status 2")
        << qrb << QStringList { "--version" } << false << "closed" << 2 << ""
        << "vestrel-qrb: write error: Bad file descriptor\n";
    // These exited 0 silently too.
    QTest::newRow("vestrel-check --help > /dev/full: write error, status 2")
        << check << QStringList { "--help" } << false << "full" << 2 << ""
        << "vestrel-check: write error: No space left on device\n";
    QTest::newRow("vestrel-check --version, standard output closed: write error, status 2")
        << check << QStringList { "--version" } << false << "closed" << 2 << ""
        << "vestrel-check: write error: Bad file descriptor\n";
}

void TestOptions::commandLine()
{
    QFETCH(QString, program);
    QFETCH(QStringList, args);
    QFETCH(bool, display);
    QFETCH(QString, output);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" })
        env.remove(QString::fromLatin1(name));
    if (display)
        env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("LC_ALL", "C.UTF-8");
    const QString redirect = output == "full" ? " >/dev/full" : output == "closed" ? " >&-" : "";
    QProcess p;
    p.setProcessEnvironment(env);
    p.start("/bin/sh", QStringList { "-c", "exec \"$0\" \"$@\"" + redirect, program } + args);
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    // Only the message: no Qt platform message before it.
    QCOMPARE(p.readAllStandardError(), err.toUtf8());
    QCOMPARE(p.exitCode(), status);
    QVERIFY(p.readAllStandardOutput().startsWith(out.toUtf8()));
}

QTEST_GUILESS_MAIN(TestOptions)
#include "tst_options.moc"
