// SPDX-License-Identifier: MIT
// Start-up cost of the main window: the time from entering the event loop to the window's
// first paint (settings file present, so the first activation loads it and shows the own
// position), and the process's peak memory. The same is measured for a bare Qt window with
// the same number and kinds of plain widgets, built the same way, so the figures can be read
// as ratios on any machine.
//
//   bench_startup            runs both, several times each, and prints medians and ratios
//   bench_startup --vestrel  one run of the main window (prints "ms kB")
//   bench_startup --bare     one run of the bare window

#include "MainForm.h"
#include "TForm1.h"
#include "TForm2.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

namespace {

class FirstPaint : public QObject
{
public:
    explicit FirstPaint(QElapsedTimer &clock)
        : FClock(clock)
    { }
    qint64 Nanoseconds = -1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && Nanoseconds < 0) {
            // Stop after the paint has been handled, so the paint itself is counted.
            QTimer::singleShot(0, qApp, [this] {
                Nanoseconds = FClock.nsecsElapsed();
                QApplication::quit();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QElapsedTimer &FClock;
};

// The main window's widget set, as plain Qt widgets with the same geometry and fonts unset.
QWidget *MakeBareWindow()
{
    auto *w = new QWidget;
    w->setFixedSize(478, 226);
    new QFrame(w);
    for (int i = 0; i < 22; ++i)
        new QLabel(QStringLiteral("label"), w);
    for (int i = 0; i < 16; ++i)
        new QLineEdit(QStringLiteral("0"), w);
    new QLineEdit(w);
    auto *group = new QGroupBox(w);
    for (int i = 0; i < 3; ++i)
        new QRadioButton(QStringLiteral("144 MHz"), group);
    new QCheckBox(QStringLiteral("check"), w);
    new QFrame(w);
    for (int i = 0; i < 3; ++i)
        new QPushButton(w);
    return w;
}

long PeakKilobytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

int RunOnce(int argc, char *argv[], bool vestrel)
{
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    QFile ini(QStringLiteral("Vestrel.ini"));
    const QByteArray settings("KO85UR\r\n2\r\n8\r\n20\r\n");
    if (!ini.open(QIODevice::WriteOnly) || ini.write(settings) != settings.size())
        return 1;
    ini.close();

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vestrel"));
    QElapsedTimer clock;
    FirstPaint probe(clock);
    QWidget *window = nullptr;
    if (vestrel) {
        Form1 = new TForm1;
        Form2 = new TForm2(Form1);
        window = Form1;
    } else {
        window = MakeBareWindow();
    }
    window->installEventFilter(&probe);
    window->show();
    window->activateWindow();
    clock.start();
    app.exec();
    std::printf("%.3f %ld\n", static_cast<double>(probe.Nanoseconds) / 1e6, PeakKilobytes());
    delete window;
    return 0;
}

struct Figures
{
    double Ms;
    double Kb;
};

Figures Median(const QString &self, const QString &mode, int runs)
{
    QList<double> ms, kb;
    for (int i = 0; i < runs; ++i) {
        QProcess p;
        p.start(self, { mode });
        p.waitForFinished(30000);
        const QStringList f = QString::fromLatin1(p.readAllStandardOutput()).split(u' ');
        if (f.size() == 2) {
            ms.append(f[0].toDouble());
            kb.append(f[1].toDouble());
        }
    }
    if (ms.isEmpty())
        return { 0, 0 };
    std::sort(ms.begin(), ms.end());
    std::sort(kb.begin(), kb.end());
    return { ms[ms.size() / 2], kb[kb.size() / 2] };
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 1 && QByteArray(argv[1]) == "--vestrel")
        return RunOnce(argc, argv, true);
    if (argc > 1 && QByteArray(argv[1]) == "--bare")
        return RunOnce(argc, argv, false);

    const QString self = QString::fromLocal8Bit(argv[0]);
    const int runs = 15;
    const Figures v = Median(self, QStringLiteral("--vestrel"), runs);
    const Figures b = Median(self, QStringLiteral("--bare"), runs);
    std::printf("median of %d runs       exec to first paint   peak memory\n", runs);
    std::printf("Vestrel main window     %8.2f ms           %8.0f kB\n", v.Ms, v.Kb);
    std::printf("bare Qt window          %8.2f ms           %8.0f kB\n", b.Ms, b.Kb);
    if (b.Ms > 0 && b.Kb > 0)
        std::printf("ratio                   %8.2f              %8.2f\n", v.Ms / b.Ms, v.Kb / b.Kb);
    return 0;
}
