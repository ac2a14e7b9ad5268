// SPDX-License-Identifier: MIT
// Start-up cost of the main window: the time from entering the event loop to the window's
// first paint (settings file present, so the first activation loads it and shows the own
// position), and the process's peak memory. The same is measured for two windows of plain
// Qt widgets, built the same way, so the figures can be read as ratios on any machine:
//   bare    the same number and kinds of widgets, default font, no pictures;
//   styled  the same widgets with the main window's fonts, texts and pictures, so the ratio
//           against it is what the program's own code adds to what its look costs in Qt.
//
//   bench_startup            runs all three, several times each, and prints medians, the
//                            fastest runs and the ratios
//   bench_startup --vestrel  one run of the main window (prints "ms kB")
//   bench_startup --bare     one run of the bare window
//   bench_startup --styled   one run of the styled window

#include "About/TForm2.h"
#include "MainForm/TForm1.h"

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

// The main window's controls copied one by one into plain Qt widgets of their base classes,
// with the same geometry, fonts, alignment, pictures and the texts the window shows after its
// first activation. Nothing of the program runs after the copy: this is what the window's look
// alone costs in Qt.
QWidget *MakeStyledBareWindow()
{
    auto *model = new TForm1;
    model->FormActivate();
    auto *w = new QWidget;
    w->setFixedSize(model->size());
    const auto copyLook = [](const QWidget *from, QWidget *to) {
        to->setGeometry(from->geometry());
        to->setFont(from->font());
        to->setVisible(!from->isHidden());
    };
    for (QObject *child : model->children()) {
        auto *from = qobject_cast<QWidget *>(child);
        if (!from)
            continue;
        QWidget *to = nullptr;
        if (auto *label = qobject_cast<QLabel *>(from)) {
            auto *copy = new QLabel(label->text(), w);
            copy->setAlignment(label->alignment());
            to = copy;
        } else if (auto *edit = qobject_cast<QLineEdit *>(from)) {
            auto *copy = new QLineEdit(edit->text(), w);
            copy->setAlignment(edit->alignment());
            to = copy;
        } else if (auto *button = qobject_cast<QPushButton *>(from)) {
            auto *copy = new QPushButton(button->icon(), button->text(), w);
            copy->setIconSize(button->iconSize());
            to = copy;
        } else if (auto *check = qobject_cast<QCheckBox *>(from)) {
            auto *copy = new QCheckBox(check->text(), w);
            copy->setChecked(check->isChecked());
            to = copy;
        } else if (auto *group = qobject_cast<QGroupBox *>(from)) {
            auto *copy = new QGroupBox(group->title(), w);
            for (QObject *item : group->children()) {
                if (auto *radio = qobject_cast<QRadioButton *>(item)) {
                    auto *radioCopy = new QRadioButton(radio->text(), copy);
                    radioCopy->setChecked(radio->isChecked());
                    copyLook(radio, radioCopy);
                }
            }
            to = copy;
        } else {
            to = new QFrame(w);
        }
        copyLook(from, to);
    }
    delete model;
    return w;
}

long PeakKilobytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

int RunOnce(int argc, char *argv[], bool vestrel, bool styled = false)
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
        auto *main = new TForm1;
        main->Form2 = new TForm2(main);
        window = main;
    } else {
        window = styled ? MakeStyledBareWindow() : MakeBareWindow();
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
    double FastestMs;
};

struct Samples
{
    QList<double> Ms, Kb;

    Figures Median()
    {
        if (Ms.isEmpty())
            return { 0, 0, 0 };
        std::sort(Ms.begin(), Ms.end());
        std::sort(Kb.begin(), Kb.end());
        return { Ms[Ms.size() / 2], Kb[Kb.size() / 2], Ms.front() };
    }
};

void RunChild(const QString &self, const QString &mode, Samples &into)
{
    QProcess p;
    p.start(self, { mode });
    p.waitForFinished(30000);
    const QStringList f = QString::fromLatin1(p.readAllStandardOutput()).split(u' ');
    if (f.size() == 2) {
        into.Ms.append(f[0].toDouble());
        into.Kb.append(f[1].toDouble());
    }
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 1 && QByteArray(argv[1]) == "--vestrel")
        return RunOnce(argc, argv, true);
    if (argc > 1 && QByteArray(argv[1]) == "--styled")
        return RunOnce(argc, argv, false, true);
    if (argc > 1 && QByteArray(argv[1]) == "--bare")
        return RunOnce(argc, argv, false);

    const QString self = QString::fromLocal8Bit(argv[0]);
    const int runs = 15;
    // The three kinds take turns, so a busy moment of the machine falls on all of them alike.
    Samples vestrel, bare, styled;
    for (int i = 0; i < runs; ++i) {
        RunChild(self, QStringLiteral("--vestrel"), vestrel);
        RunChild(self, QStringLiteral("--bare"), bare);
        RunChild(self, QStringLiteral("--styled"), styled);
    }
    const Figures v = vestrel.Median();
    const Figures b = bare.Median();
    const Figures st = styled.Median();
    // The fastest run is what a quiet machine gives; on a busy one the median drifts with the
    // load, the fastest much less.
    std::printf("median of %d runs       exec to first paint (fastest)   peak memory\n", runs);
    std::printf(
        "Vestrel main window     %8.2f ms (%6.2f)            %8.0f kB\n", v.Ms, v.FastestMs, v.Kb);
    std::printf(
        "bare Qt window          %8.2f ms (%6.2f)            %8.0f kB\n", b.Ms, b.FastestMs, b.Kb);
    std::printf("styled Qt window        %8.2f ms (%6.2f)            %8.0f kB\n", st.Ms,
        st.FastestMs, st.Kb);
    if (b.Ms > 0 && b.Kb > 0)
        std::printf("ratio to bare           %8.2f    (%6.2f)               %8.2f\n", v.Ms / b.Ms,
            v.FastestMs / b.FastestMs, v.Kb / b.Kb);
    if (st.Ms > 0 && st.Kb > 0)
        std::printf("ratio to styled         %8.2f    (%6.2f)               %8.2f\n", v.Ms / st.Ms,
            v.FastestMs / st.FastestMs, v.Kb / st.Kb);
    return 0;
}
