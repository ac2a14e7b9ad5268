// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTest>

// What a program a test ran gave: its exit status (-1 when it did not start, did not end in
// time or was killed), its standard output and its standard error.
struct TProgramResult
{
    int Status = -1;
    QByteArray Out, Err;
};

// Waits up to timeoutMs for a started process to end, and collects what it gave.
inline TProgramResult Collect(QProcess &p, int timeoutMs)
{
    TProgramResult r;
    if (!p.waitForStarted() || !p.waitForFinished(timeoutMs))
        return r;
    r.Status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.Out = p.readAllStandardOutput();
    r.Err = p.readAllStandardError();
    return r;
}

// Writes a test's input file whole.
inline void WriteTestFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(content), content.size());
}
