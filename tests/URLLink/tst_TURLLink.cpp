#include "TURLLink.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEnterEvent>
#include <QTest>
#include <QUrl>

#include <memory>

// Stands in for the desktop's mail and web programs: records what would have been opened.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> Opened;
public slots:
    void open(const QUrl &url) { Opened << url; }
};

class TestTURLLink : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void defaultFocusFont();
    void enterAndLeaveSwapFontsInOrder();
    void fontAssignedUnderPointerReplacedOnLeave();
    void focusFontAssignedUnderPointerShowsAtNextEntry();
    void autoSizeFollowsFont();
    void click_data();
    void click();
    void assignedOnClickReplacesOpening();
    void demoPictures();

private:
    void Enter();
    void Leave();
    static QFont Font(int pixels, bool bold, bool underline);

    std::unique_ptr<QWidget> FWindow;
    TURLLink *FLink = nullptr;
    UrlCatcher FCatcher;
};

void TestTURLLink::init()
{
    for (const char *scheme : { "mailto", "http", "https" })
        QDesktopServices::setUrlHandler(scheme, &FCatcher, "open");
    FCatcher.Opened.clear();
    FWindow = std::make_unique<QWidget>();
    FWindow->setFont(Font(14, false, false));
    FLink = new TURLLink(FWindow.get());
    FLink->SetCaption("author@example.org");
}

void TestTURLLink::cleanup()
{
    FWindow.reset();
    for (const char *scheme : { "mailto", "http", "https" })
        QDesktopServices::unsetUrlHandler(scheme);
}

QFont TestTURLLink::Font(int pixels, bool bold, bool underline)
{
    QFont f("Liberation Sans");
    f.setPixelSize(pixels);
    f.setBold(bold);
    f.setUnderline(underline);
    return f;
}

void TestTURLLink::Enter()
{
    QEnterEvent event(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(FLink, &event);
}

void TestTURLLink::Leave()
{
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(FLink, &event);
}

void TestTURLLink::defaultFocusFont()
{
    // The toolkit's 8-point default, not a copy of the label's (inherited 14-pixel) font.
    const QFont &focus = FLink->FocusFont();
    QCOMPARE(focus.pixelSize(), 11);
    QCOMPARE(focus.families().value(0), QString("MS Sans Serif"));
    QVERIFY(!focus.bold() && !focus.italic() && !focus.underline());
    QCOMPARE(FLink->FocusFontColor(), Colors::clWindowText());
    QCOMPARE(FLink->font().pixelSize(), 14);
    // Without a FocusFont from the window, the caption switches to that default.
    Enter();
    QCOMPARE(FLink->font().pixelSize(), 11);
}

void TestTURLLink::enterAndLeaveSwapFontsInOrder()
{
    FLink->setFont(Font(12, true, false));
    FLink->SetFontColor(Colors::clBlue());
    FLink->SetFocusFont(Font(12, true, true));
    FLink->SetFocusFontColor(Colors::clGreen());
    QStringList events;
    // The handlers see the font already swapped.
    FLink->SetOnMouseEnter([&](QObject *sender) {
        QCOMPARE(sender, FLink);
        events << QString("enter underline=%1").arg(FLink->font().underline());
    });
    FLink->SetOnMouseLeave([&](QObject *sender) {
        QCOMPARE(sender, FLink);
        events << QString("leave underline=%1").arg(FLink->font().underline());
    });
    for (int round = 0; round < 2; ++round) {
        Enter();
        QVERIFY(FLink->font().underline());
        QCOMPARE(FLink->FontColor(), Colors::clGreen());
        Leave();
        QVERIFY(!FLink->font().underline());
        QVERIFY(FLink->font().bold());
        QCOMPARE(FLink->FontColor(), Colors::clBlue());
    }
    QCOMPARE(events,
        QStringList({ "enter underline=1", "leave underline=0", "enter underline=1",
            "leave underline=0" }));
    // The focus font object itself is never changed by entries and exits.
    QVERIFY(FLink->FocusFont().underline());
    QCOMPARE(FLink->FocusFont().pixelSize(), 12);
}

void TestTURLLink::fontAssignedUnderPointerReplacedOnLeave()
{
    FLink->setFont(Font(12, false, false));
    Enter();
    FLink->setFont(Font(20, true, false));
    Leave();
    QCOMPARE(FLink->font().pixelSize(), 12);
    QVERIFY(!FLink->font().bold());
}

void TestTURLLink::focusFontAssignedUnderPointerShowsAtNextEntry()
{
    FLink->SetFocusFont(Font(12, true, false));
    Enter();
    FLink->SetFocusFont(Font(16, false, true));
    QCOMPARE(FLink->font().pixelSize(), 12); // writing FocusFont does not show at once
    Leave();
    Enter();
    QCOMPARE(FLink->font().pixelSize(), 16);
    QVERIFY(FLink->font().underline());
}

void TestTURLLink::autoSizeFollowsFont()
{
    FLink->SetFocusFont(Font(24, true, false));
    const int restWidth = FLink->width();
    Enter();
    QVERIFY(FLink->width() > restWidth);
    Leave();
    QCOMPARE(FLink->width(), restWidth);
}

void TestTURLLink::click_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("releaseInside");
    QTest::addColumn<QString>("opened");
    QTest::newRow("mailto link opened as given")
        << "mailto:author@example.org" << int(Qt::LeftButton) << true
        << "mailto:author@example.org";
    QTest::newRow("web link opened as given") << "https://example.org/a?b=c" << int(Qt::LeftButton)
                                              << true << "https://example.org/a?b=c";
    QTest::newRow("empty link: no request at all") << "" << int(Qt::LeftButton) << true << "";
    QTest::newRow("right button: no click")
        << "mailto:author@example.org" << int(Qt::RightButton) << true << "";
    QTest::newRow("released outside: no click")
        << "mailto:author@example.org" << int(Qt::LeftButton) << false << "";
}

void TestTURLLink::click()
{
    QFETCH(QString, link);
    QFETCH(int, button);
    QFETCH(bool, releaseInside);
    QFETCH(QString, opened);
    FLink->SetLink(link);
    const QPoint inside(2, 2);
    QTest::mousePress(FLink, Qt::MouseButton(button), {}, inside);
    QTest::mouseRelease(FLink, Qt::MouseButton(button), {},
        releaseInside ? inside : QPoint(-5, FLink->height() + 5));
    if (opened.isEmpty())
        QVERIFY(FCatcher.Opened.isEmpty());
    else
        QCOMPARE(FCatcher.Opened, QList<QUrl>({ QUrl(opened) }));
}

void TestTURLLink::assignedOnClickReplacesOpening()
{
    // A window's handler takes the place of opening Link.
    FLink->SetLink("mailto:author@example.org");
    int clicks = 0;
    FLink->SetOnClick([&](QObject *sender) {
        QCOMPARE(sender, FLink);
        ++clicks;
    });
    QTest::mouseClick(FLink, Qt::LeftButton, {}, QPoint(2, 2));
    QCOMPARE(clicks, 1);
    QVERIFY(FCatcher.Opened.isEmpty());
}

void TestTURLLink::demoPictures()
{
    // Not a check: the label at rest and under the pointer, for a person to look at.
    const QString dir = qEnvironmentVariable("VESTREL_SHOT_DIR");
    if (dir.isEmpty())
        QSKIP("set VESTREL_SHOT_DIR to write the demo pictures");
    QDir().mkpath(dir);
    FLink->setFont(Font(13, true, false));
    FLink->SetFontColor(Colors::clBlue());
    FLink->SetFocusFont(Font(13, true, true));
    FLink->SetFocusFontColor(Colors::clBlue());
    FLink->grab().save(dir + "/urllink-rest.png");
    Enter();
    FLink->grab().save(dir + "/urllink-hover.png");
    Leave();
    FLink->SetFocusFont(TURLLink().FocusFont());
    FLink->SetFocusFontColor(Colors::clWindowText());
    Enter();
    FLink->grab().save(dir + "/urllink-hover-default-focus-font.png");
}

QTEST_MAIN(TestTURLLink)
#include "tst_TURLLink.moc"
