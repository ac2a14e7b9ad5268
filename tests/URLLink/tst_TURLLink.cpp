// SPDX-License-Identifier: MIT
#include "URLLink/TURLLink.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEnterEvent>
#include <QSignalSpy>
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
    void pointerOverShowsFocusFontAndColour();
    void enterAndLeaveSignalsSeeTheNewLook();
    void fontGivenUnderPointerShowsOnceItLeaves();
    void focusFontGivenUnderPointerShowsAtOnce();
    void sizeFollowsCaptionNotPointer();
    void click_data();
    void click();
    void connectedClickReplacesOpening();
    void focusedEnterOrSpaceOpens();

private:
    void Enter();
    void Leave();
    QImage Picture() const { return FLink->grab().toImage(); }
    // A plain label with the link's place and caption in the given font and colour: what the
    // link should look like.
    QImage LabelPicture(const QFont &font, const QColor &color) const;
    static QFont Font(int pixels, bool bold, bool underline);

    std::unique_ptr<QWidget> FWindow;
    TURLLink *FLink = nullptr;
    UrlCatcher FCatcher;
};

// Focused by a screen reader's action, the link did not answer the keyboard.
void TestTURLLink::focusedEnterOrSpaceOpens()
{
    FLink->SetLink("mailto:author@example.org");
    FLink->setFocusPolicy(Qt::ClickFocus);
    FWindow->show();
    FLink->setFocus();
    QTest::keyClick(FLink, Qt::Key_Return);
    QTest::keyClick(FLink, Qt::Key_Space);
    QTest::keyClick(FLink, Qt::Key_A); // no other key
    QCOMPARE(FCatcher.Opened,
        QList<QUrl>({ QUrl("mailto:author@example.org"), QUrl("mailto:author@example.org") }));
}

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

QImage TestTURLLink::LabelPicture(const QFont &font, const QColor &color) const
{
    QLabel label(FLink->text(), FWindow.get());
    label.setGeometry(FLink->geometry());
    label.setAlignment(FLink->alignment());
    label.setFont(font);
    QPalette pal = label.palette();
    pal.setColor(QPalette::WindowText, color);
    label.setPalette(pal);
    return label.grab().toImage();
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
    const QFont focus = FLink->FocusFont();
    QCOMPARE(focus.pixelSize(), 11);
    QCOMPARE(focus.families().value(0), QString("MS Sans Serif"));
    QVERIFY(!focus.bold() && !focus.italic() && !focus.underline());
    QCOMPARE(FLink->FocusFontColor(), Colors::clWindowText());
    // Without a focus font from the window, the caption turns to that default under the
    // pointer.
    Enter();
    QCOMPARE(Picture(), LabelPicture(focus, Colors::clWindowText()));
    QCOMPARE(FLink->font().pixelSize(), 14);
}

void TestTURLLink::pointerOverShowsFocusFontAndColour()
{
    FLink->setFont(Font(12, true, false));
    FLink->SetFontColor(Colors::clBlue());
    FLink->SetFocusFont(Font(12, true, true));
    FLink->SetFocusFontColor(Colors::clGreen());
    const QImage rest = LabelPicture(Font(12, true, false), Colors::clBlue());
    const QImage over = LabelPicture(Font(12, true, true), Colors::clGreen());
    QVERIFY(rest != over);
    QCOMPARE(Picture(), rest);
    // Any number of passes ends with the look the label had before.
    for (int pass = 0; pass < 2; ++pass) {
        Enter();
        QCOMPARE(Picture(), over);
        Leave();
        QCOMPARE(Picture(), rest);
    }
    // Only the picture changes: neither font object is touched by the pointer.
    QVERIFY(!FLink->font().underline());
    QCOMPARE(FLink->FontColor(), Colors::clBlue());
    QVERIFY(FLink->FocusFont().underline());
}

void TestTURLLink::enterAndLeaveSignalsSeeTheNewLook()
{
    FLink->SetFocusFont(Font(12, true, true));
    const QImage rest = Picture();
    QSignalSpy entered(FLink, &TURLLink::MouseEnter);
    QSignalSpy left(FLink, &TURLLink::MouseLeave);
    QStringList seen;
    connect(FLink, &TURLLink::MouseEnter, this,
        [&] { seen << QString("enter, at rest: %1").arg(Picture() == rest); });
    connect(FLink, &TURLLink::MouseLeave, this,
        [&] { seen << QString("leave, at rest: %1").arg(Picture() == rest); });
    Enter();
    QCOMPARE(entered.count(), 1);
    QCOMPARE(left.count(), 0);
    Leave();
    QCOMPARE(left.count(), 1);
    QCOMPARE(seen, QStringList({ "enter, at rest: 0", "leave, at rest: 1" }));
}

void TestTURLLink::fontGivenUnderPointerShowsOnceItLeaves()
{
    FLink->SetFocusFont(Font(12, false, true));
    Enter();
    FLink->setFont(Font(13, true, false));
    QCOMPARE(Picture(), LabelPicture(Font(12, false, true), Colors::clWindowText()));
    Leave();
    QCOMPARE(Picture(), LabelPicture(Font(13, true, false), Colors::clWindowText()));
}

void TestTURLLink::focusFontGivenUnderPointerShowsAtOnce()
{
    FLink->SetFocusFont(Font(12, true, false));
    Enter();
    FLink->SetFocusFont(Font(13, false, true));
    FLink->SetFocusFontColor(Colors::clBlue());
    QCOMPARE(Picture(), LabelPicture(Font(13, false, true), Colors::clBlue()));
}

void TestTURLLink::sizeFollowsCaptionNotPointer()
{
    // The caption sets the size; the pointer does not move anything around the label.
    QCOMPARE(FLink->size(), FLink->sizeHint());
    FLink->SetCaption("a much longer caption than before");
    QCOMPARE(FLink->size(), FLink->sizeHint());
    const QRect rest = FLink->geometry();
    FLink->SetFocusFont(Font(24, true, false));
    Enter();
    QCOMPARE(FLink->geometry(), rest);
    Leave();
    QCOMPARE(FLink->geometry(), rest);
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

void TestTURLLink::connectedClickReplacesOpening()
{
    // A window that handles the click itself does not get Link opened as well.
    FLink->SetLink("mailto:author@example.org");
    {
        QSignalSpy clicked(FLink, &TURLLink::Click);
        QTest::mouseClick(FLink, Qt::LeftButton, {}, QPoint(2, 2));
        QCOMPARE(clicked.count(), 1);
        QVERIFY(FCatcher.Opened.isEmpty());
    }
    // Once nothing listens any more, a click opens Link again.
    QTest::mouseClick(FLink, Qt::LeftButton, {}, QPoint(2, 2));
    QCOMPARE(FCatcher.Opened, QList<QUrl>({ QUrl("mailto:author@example.org") }));
}

QTEST_MAIN(TestTURLLink)
#include "tst_TURLLink.moc"
