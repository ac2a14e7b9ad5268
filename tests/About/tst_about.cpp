// SPDX-License-Identifier: MIT
// The About window: credit texts, layout, the mail request, "Back" and activation.

#include "About/TForm2.h"
#include "URLLink/TURLLink.h"
#include "platform/PlatformTypes.h"
#include "widgets/TBevel.h"
#include "widgets/TCaptionBar.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEnterEvent>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QStyleOptionTitleBar>
#include <QSvgRenderer>
#include <QTest>
#include <QUrl>
#include <QWindow>

// Stands in for the desktop's mail program: records every URL it is asked to open.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> Urls;
public slots:
    void open(const QUrl &url) { Urls << url; }
};

class TestAbout : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();

    void creditLines_data();
    void creditLines();
    void labelsShowEachLineOnItsOwn();
    void placeholdersUntilActivated();
    void everyActivationSetsTheSameTexts();

    void window();
    void controls_data();
    void controls();
    void link();
    void shownCentredOverItsMainWindow();
    void pictures_data();
    void pictures();
    void screenshot();

    void linkRequestsMail();
    void backClosesOwnWindowAndShowsMain_data();
    void backClosesOwnWindowAndShowsMain();
    void backOnOlderWindowLeavesNewerOpen();
    void enterPressesBack();
    void windowManagerCannotCloseIt();
    void captionFollowsActivation();
    void captionDragMovesTheWindow();
    void captionAtDoubleScaleFillsNoMore();
};

namespace {
// Each credit text as the labels show it, one entry per line. A line of personal data is a
// pattern for its form; the invented values must stay recognisably invented (Q call-sign
// prefixes are never issued; example.org is reserved).
const QString CallSign = QStringLiteral(R"(\(Q[A-Z][0-9][A-Z]{1,3}\))");
const QString DativeName = QStringLiteral("[А-ЯЁ][а-яё]+у");

QString Exact(const char *utf8) { return QRegularExpression::escape(QString::fromUtf8(utf8)); }

QStringList Lines(const QString &text, QChar separator) { return text.split(separator); }

// Waits for the application's active window itself: the main window counts as active
// (isActiveWindow) while a window it owns has the focus, so qWaitForWindowActive() would not wait.
bool Activate(QWidget *w)
{
    w->activateWindow();
    return QTest::qWaitFor([w] { return QApplication::activeWindow() == w; });
}
} // namespace

void TestAbout::cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

void TestAbout::creditLines_data()
{
    QTest::addColumn<int>("text");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("pattern");

    QTest::newRow("1.1 programmed by") << 1 << 0 << Exact("Программировал");
    QTest::newRow("1.2 surname name, (call sign).")
        << 1 << 1 << QStringLiteral("[А-ЯЁ][а-яё]+ [А-ЯЁ][а-яё]+, ") + CallSign + "\\.";
    QTest::newRow("1.3 all thanks") << 1 << 2 << Exact("Все благодарности, замечания,");
    QTest::newRow("1.4 curses can be sent") << 1 << 3 << Exact("ругательства и проклятия можно");

    QTest::newRow("2.1 or") << 2 << 0 << Exact("или");
    QTest::newRow("2.2 code, invented town, PO box.")
        << 2 << 1 << QStringLiteral(R"(0{6}, г\. [А-ЯЁ][а-яё]+, а/я [0-9]+\.)");
    QTest::newRow("2.3 MNI TNX") << 2 << 2 << Exact("MNI TNX");
    QTest::newRow("2.4 first thanked, comma") << 2 << 3 << DativeName + " " + CallSign + ",";
    QTest::newRow("2.5 second thanked, no comma") << 2 << 4 << DativeName + " " + CallSign;
    QTest::newRow("2.6 for criticism") << 2 << 5 << Exact("за конструктивную критику,");
    QTest::newRow("2.7 and also the third")
        << 2 << 6 << Exact("а также ") + DativeName + " " + CallSign;
    QTest::newRow("2.8 for tips") << 2 << 7 << Exact("за ряд ценных советов.");
}

void TestAbout::creditLines()
{
    QFETCH(int, text);
    QFETCH(int, line);
    QFETCH(QString, pattern);

    // Lines are joined by a single carriage return, no line feed.
    const QString &credit = text == 1 ? CreditText1 : CreditText2;
    QVERIFY(!credit.contains(QLatin1Char('\n')));
    const QStringList lines = Lines(credit, QLatin1Char('\r'));
    QCOMPARE(lines.size(), text == 1 ? 4 : 8);

    const QRegularExpression re(QStringLiteral("\\A(?:") + pattern + QStringLiteral(")\\z"));
    QVERIFY2(re.match(lines.at(line)).hasMatch(), qPrintable(lines.at(line)));
}

void TestAbout::labelsShowEachLineOnItsOwn()
{
    // Guards against "\r" reaching QLabel, which would run the lines together.
    TForm2 about(nullptr);
    about.FormActivate();
    QCOMPARE(Lines(about.Label1->text(), QLatin1Char('\n')), Lines(CreditText1, QLatin1Char('\r')));
    QCOMPARE(Lines(about.Label3->text(), QLatin1Char('\n')), Lines(CreditText2, QLatin1Char('\r')));

    // No line is wider than its label, so word wrap never splits one and the text fits.
    for (const QLabel *label : { about.Label1, about.Label3 }) {
        const QFontMetrics fm(label->font());
        const QStringList lines = label->text().split(QLatin1Char('\n'));
        for (const QString &l : lines)
            QVERIFY2(fm.horizontalAdvance(l) <= label->width(), qPrintable(l));
        QVERIFY(label->heightForWidth(label->width()) <= label->height());
    }
}

void TestAbout::placeholdersUntilActivated()
{
    TForm2 about(nullptr);
    QCOMPARE(about.Label1->text(), QStringLiteral("Label1"));
    QCOMPARE(about.Label3->text(), QStringLiteral("Label3"));
}

void TestAbout::everyActivationSetsTheSameTexts()
{
    QWidget main;
    main.show();
    auto *about = new TForm2(&main);
    about->show();
    QVERIFY(Activate(about));
    const QString text1 = about->Label1->text();
    const QString text3 = about->Label3->text();
    QCOMPARE(text1, QString(CreditText1).replace(QLatin1Char('\r'), QLatin1Char('\n')));
    const QRect linkGeometry = about->URLLink1->geometry();

    about->Label1->setText(QStringLiteral("x"));
    about->Label3->setText(QStringLiteral("y"));
    QVERIFY(Activate(&main));
    QCOMPARE(about->Label1->text(), QStringLiteral("x")); // only its own activation sets them
    QVERIFY(Activate(about));
    QCOMPARE(about->Label1->text(), text1);
    QCOMPARE(about->Label3->text(), text3);
    QCOMPARE(about->URLLink1->geometry(), linkGeometry);
    QCOMPARE(about->Client->size(), QSize(226, 215));
    // Owned by the main window: it stays with it and dies with it.
    QCOMPARE(about->windowHandle()->transientParent(), main.windowHandle());
}

void TestAbout::window()
{
    QWidget main;
    TForm2 about(&main);
    QCOMPARE(about.windowTitle(), QStringLiteral("Автора!"));
    QVERIFY(about.isWindow());
    QCOMPARE(about.parentWidget(), &main);
    // A fixed border round the caption bar and the 226 x 215 client area; not resizable.
    const int frame = TForm2::FrameWidth;
    QCOMPARE(about.Client->geometry(), QRect(frame, frame + TForm2::CaptionHeight, 226, 215));
    QCOMPARE(about.Caption->geometry(), QRect(frame, frame, 226, TForm2::CaptionHeight));
    const QSize outer(226 + 2 * frame, 215 + TForm2::CaptionHeight + 2 * frame);
    QCOMPARE(about.minimumSize(), outer);
    QCOMPARE(about.maximumSize(), outer);
    QVERIFY(about.testAttribute(Qt::WA_DeleteOnClose));

    // No caption of the window manager's (which may carry buttons whatever the window asks
    // for); its own shows the title alone: no system menu, no minimise, maximise or close.
    QVERIFY(about.windowFlags().testFlag(Qt::FramelessWindowHint));
    QStyleOptionTitleBar caption;
    about.Caption->InitStyleOption(&caption);
    QCOMPARE(caption.text, QStringLiteral("Автора!"));
    QCOMPARE(caption.subControls, QStyle::SC_TitleBarLabel);
    for (Qt::WindowType hint :
        { Qt::WindowSystemMenuHint, Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint,
            Qt::WindowCloseButtonHint, Qt::WindowContextHelpButtonHint, Qt::WindowShadeButtonHint })
        QVERIFY(!caption.titleBarFlags.testFlag(hint));
    QCOMPARE(about.Caption->focusPolicy(), Qt::NoFocus);

    QCOMPARE(about.palette().color(QPalette::Window), Colors::clBtnFace());
    QVERIFY(about.autoFillBackground());
    QCOMPARE(about.font().pixelSize(), 11);
    QVERIFY(!about.font().bold());

    // Creation order decides what is drawn above what (the link above Label1).
    QList<QWidget *> order;
    for (QObject *o : about.Client->children())
        if (auto *w = qobject_cast<QWidget *>(o))
            order << w;
    const QList<QWidget *> expected { about.Bevel1, about.Label1, about.Label3, about.URLLink1,
        about.BitBtn1 };
    QCOMPARE(order, expected);

    // "Back" is the only stop in the tab order; a screen reader's focus action reaches the link.
    QCOMPARE(about.BitBtn1->focusPolicy(), Qt::StrongFocus);
    for (QWidget *w : { static_cast<QWidget *>(about.Bevel1), static_cast<QWidget *>(about.Label1),
             static_cast<QWidget *>(about.Label3) })
        QCOMPARE(w->focusPolicy(), Qt::NoFocus);
    QCOMPARE(about.URLLink1->focusPolicy(), Qt::ClickFocus);
}

void TestAbout::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<bool>("handCursor");

    QTest::newRow("Bevel1 fills the client area")
        << "Bevel1" << QRect(0, 0, 226, 215) << 11 << false << QString() << false;
    QTest::newRow("Label1 author, bold 12, hint") << "Label1" << QRect(8, 8, 209, 57) << 12 << true
                                                  << QStringLiteral("Это про меня") << false;
    QTest::newRow("Label3 address and thanks, bold 11, no hint")
        << "Label3" << QRect(8, 72, 209, 129) << 11 << true << QString() << false;
    QTest::newRow("BitBtn1 Back, window font, hand")
        << "BitBtn1" << QRect(80, 180, 73, 25) << 11 << false << QString() << true;
}

void TestAbout::controls()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(int, pixelSize);
    QFETCH(bool, bold);
    QFETCH(QString, hint);
    QFETCH(bool, handCursor);

    TForm2 about(nullptr);
    const QHash<QString, QWidget *> byName { { "Bevel1", about.Bevel1 }, { "Label1", about.Label1 },
        { "Label3", about.Label3 }, { "BitBtn1", about.BitBtn1 } };
    QWidget *w = byName.value(name);
    QCOMPARE(w->geometry(), geometry);
    QCOMPARE(w->font().pixelSize(), pixelSize);
    QCOMPARE(w->font().bold(), bold);
    QCOMPARE(w->toolTip(), hint);
    QCOMPARE(w->cursor().shape(), handCursor ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (auto *label = qobject_cast<QLabel *>(w)) {
        QCOMPARE(label->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        QVERIFY(label->wordWrap());
        QCOMPARE(label->palette().color(QPalette::WindowText), Colors::clWindowText());
    }
}

void TestAbout::link()
{
    TForm2 about(nullptr);
    TURLLink *link = about.URLLink1;
    QCOMPARE(link->text(), QStringLiteral("сюда"));
    QCOMPARE(link->font().pixelSize(), 12);
    QVERIFY(link->font().bold());
    QVERIFY(!link->font().underline());
    QCOMPARE(link->FontColor(), QColor(0, 0, 255));
    // The focus font is the same font underlined, still blue.
    QFont expectedFocus = link->font();
    expectedFocus.setUnderline(true);
    QCOMPARE(link->FocusFont(), expectedFocus);
    QCOMPARE(link->FocusFontColor(), QColor(0, 0, 255));
    QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(link->toolTip(), QStringLiteral("Send mail to: ") + AuthorEMail);
    QVERIFY(AuthorEMail.endsWith(QStringLiteral("@example.org")));
    QVERIFY(link->Link().isEmpty());

    // Sized to its caption, its top 4 pixels above Label1's bottom, centred where the
    // layout puts it (98 + 31 / 2) and so in the middle of the window.
    QCOMPARE(link->size(), link->sizeHint());
    QCOMPARE(link->y(), about.Label1->geometry().bottom() + 1 - 4);
    QVERIFY(qAbs(2 * link->x() + link->width() - (2 * 98 + 31)) <= 1);

    // Under the pointer: the same word underlined in the same blue, in the same place and size.
    const QRect atRest = link->geometry();
    const QImage rest = link->grab().toImage();
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(link, &enter);
    const QImage over = link->grab().toImage();
    int changed = 0;
    for (int y = 0; y < over.height(); ++y)
        for (int x = 0; x < over.width(); ++x)
            if (over.pixel(x, y) != rest.pixel(x, y)) {
                ++changed;
                QCOMPARE(over.pixelColor(x, y), QColor(0, 0, 255));
            }
    QVERIFY(changed > 0);
    QCOMPARE(link->geometry(), atRest);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(link, &leave);
    QCOMPARE(link->grab().toImage(), rest);
    QCOMPARE(link->geometry(), atRest);
}

void TestAbout::shownCentredOverItsMainWindow()
{
    QWidget main;
    auto *about = new TForm2(&main);
    about->move(0, 0);
    about->show();
    QVERIFY(QTest::qWaitForWindowExposed(about));
    const QPoint centre = about->screen()->availableGeometry().center();
    QVERIFY2((about->geometry().center() - centre).manhattanLength() <= 1,
        qPrintable(QString("%1,%2").arg(about->x()).arg(about->y())));
}

void TestAbout::pictures_data()
{
    QTest::addColumn<QString>("path");
    for (const char *p : { ":/icons/globe.svg", ":/icons/about.svg", ":/icons/settings.svg",
             ":/icons/close.svg", ":/icons/back.svg" })
        QTest::newRow(p) << QString::fromLatin1(p);
}

void TestAbout::pictures()
{
    // The pictures are compiled into the program; a missing or broken one draws nothing.
    QFETCH(QString, path);
    QVERIFY(QFile::exists(path));
    QSvgRenderer svg(path);
    QVERIFY(svg.isValid());
    QImage img(32, 32, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    svg.render(&p);
    p.end();
    int opaque = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            opaque += qAlpha(img.pixel(x, y)) > 128;
    QVERIFY2(opaque > 32 * 32 / 8, qPrintable(QString::number(opaque)));
}

void TestAbout::screenshot()
{
    TForm2 about(nullptr);
    about.FormActivate();
    const QImage shot = about.Client->grab().toImage();
    if (const QByteArray dir = qgetenv("VESTREL_SCREENSHOT_DIR"); !dir.isEmpty())
        shot.save(QString::fromLocal8Bit(dir) + QStringLiteral("/about.png"));
    QCOMPARE(shot.size(), QSize(226, 215) * shot.devicePixelRatio());

    // Button face between the bevel and the texts; blue link pixels; the glyph drawn on "Back".
    QCOMPARE(shot.pixelColor(4, 110), Colors::clBtnFace());
    int blue = 0;
    const QRect linkRect = about.URLLink1->geometry();
    for (int y = linkRect.top(); y <= linkRect.bottom(); ++y)
        for (int x = linkRect.left(); x <= linkRect.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            blue += c.blue() > 180 && c.red() < 120 && c.green() < 120;
        }
    QVERIFY2(blue > 10, qPrintable(QString::number(blue)));
    int green = 0;
    for (int y = 180; y < 205; ++y)
        for (int x = 80; x < 105; ++x) {
            const QColor c = shot.pixelColor(x, y);
            green += c.green() > 120 && c.red() < 80 && c.blue() < 80;
        }
    QVERIFY2(green > 10, qPrintable(QString::number(green)));
}

void TestAbout::linkRequestsMail()
{
    UrlRecorder mailer;
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &mailer, "open");
    const auto unset = qScopeGuard([] { QDesktopServices::unsetUrlHandler("mailto"); });
    QWidget main;
    auto *about = new TForm2(&main);
    QPointer<TForm2> guard(about);
    about->show();
    QVERIFY(Activate(about));
    const QString label1 = about->Label1->text();

    QTest::mouseClick(about->URLLink1, Qt::LeftButton);
    QCOMPARE(mailer.Urls.size(), 1);
    QCOMPARE(mailer.Urls.first().toString(), QStringLiteral("mailto:author@example.org"));
    // The hint names the same address the mail goes to.
    QCOMPARE(
        about->URLLink1->toolTip(), QStringLiteral("Send mail to: ") + mailer.Urls.first().path());

    // Nothing answers for the mail program's outcome: the window just stays as it was.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(guard);
    QVERIFY(about->isVisible());
    QCOMPARE(about->Label1->text(), label1);
    QVERIFY(!QApplication::activeModalWidget());
}

void TestAbout::backClosesOwnWindowAndShowsMain_data()
{
    QTest::addColumn<bool>("mainVisible");
    QTest::newRow("hidden main window is shown again") << false;
    QTest::newRow("visible main window stays shown") << true;
}

void TestAbout::backClosesOwnWindowAndShowsMain()
{
    QFETCH(bool, mainVisible);
    QWidget main;
    main.setVisible(mainVisible);
    QPointer<TForm2> about = new TForm2(&main);
    about->show();
    QVERIFY(Activate(about));

    QTest::mouseClick(about->BitBtn1, Qt::LeftButton);
    QVERIFY(about); // freed later, from the event loop
    QVERIFY(!about->isVisible());
    QVERIFY(main.isVisible());
    QVERIFY(QTest::qWaitFor([&main] { return QApplication::activeWindow() == &main; }));

    // A closed About window is freed; a guarded pointer to it never dangles.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!about);
}

void TestAbout::backOnOlderWindowLeavesNewerOpen()
{
    // "Back" acts on its own window, not on the newest one.
    QWidget main;
    main.show();
    QPointer<TForm2> older = new TForm2(&main);
    older->show();
    QPointer<TForm2> newer = new TForm2(&main);
    newer->show();
    QCOMPARE(newer->geometry(), older->geometry()); // the second opens on top of the first

    older->BitBtn1->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!older);
    QVERIFY(newer);
    QVERIFY(newer->isVisible());
}

// Enter on the focused "Back" did nothing outside a dialog; it must press it as Space does.
void TestAbout::enterPressesBack()
{
    QWidget main;
    main.show();
    QPointer<TForm2> about = new TForm2(&main);
    about->show();
    QVERIFY(Activate(about));
    QCOMPARE(QApplication::focusWidget(), about->BitBtn1);
    QSignalSpy clicked(about->BitBtn1, &QPushButton::clicked);
    QTest::keyClick(about->BitBtn1, Qt::Key_Return);
    QCOMPARE(clicked.count(), 1);
    QVERIFY(!about->isVisible());
}

// A close from the window manager (a close button it draws anyway) or from anywhere but
// "Back" is refused.
void TestAbout::windowManagerCannotCloseIt()
{
    QWidget main;
    main.show();
    QPointer<TForm2> about = new TForm2(&main);
    about->show();
    QVERIFY(!about->windowHandle()->close()); // what the window manager's close comes to
    QVERIFY(!about->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(about);
    QVERIFY(about->isVisible());
}

void TestAbout::captionFollowsActivation()
{
    QWidget main;
    main.show();
    auto *about = new TForm2(&main);
    about->show();
    QVERIFY(Activate(about));
    const auto captionShot = [about] { return about->Caption->grab().toImage(); };
    QStyleOptionTitleBar option;
    about->Caption->InitStyleOption(&option);
    QVERIFY(option.state.testFlag(QStyle::State_Active));
    const QImage active = captionShot();

    QVERIFY(Activate(&main));
    about->Caption->InitStyleOption(&option);
    QVERIFY(!option.state.testFlag(QStyle::State_Active));
    QTRY_VERIFY(captionShot() != active); // repainted in the inactive look
    // Its title is grey, as inactive captions are (the style drew it black): no pixel of the
    // bar is that dark.
    const QImage inactive = captionShot();
    int black = 0;
    for (int y = 0; y < inactive.height(); ++y)
        for (int x = 0; x < inactive.width(); ++x)
            black += qGray(inactive.pixel(x, y)) < 40;
    QCOMPARE(black, 0);

    // The title is drawn: the bar is not one flat colour.
    const QColor corner = active.pixelColor(active.width() / 2, 1);
    int other = 0;
    for (int x = 0; x < active.width(); ++x)
        other += active.pixelColor(x, active.height() / 2) != corner;
    QVERIFY2(other > 10, qPrintable(QString::number(other)));
}

// At 2x the style's fill ran past its outline (a row below it, pixels beside the corners).
void TestAbout::captionAtDoubleScaleFillsNoMore()
{
    QWidget main;
    main.show();
    auto *about = new TForm2(&main);
    about->show();
    QVERIFY(QTest::qWaitForWindowExposed(about));
    TCaptionBar *bar = about->Caption;
    for (const bool active : { true, false }) {
        if (active)
            QVERIFY(Activate(about));
        else
            QVERIFY(Activate(&main));
        QImage one(bar->size(), QImage::Format_ARGB32_Premultiplied);
        one.fill(Qt::transparent);
        bar->render(&one, {}, {}, QWidget::DrawChildren);
        QImage two(bar->size() * 2, QImage::Format_ARGB32_Premultiplied);
        two.setDevicePixelRatio(2);
        two.fill(Qt::transparent);
        bar->render(&two, {}, {}, QWidget::DrawChildren);
        // Where the bar leaves a pixel unpainted at one to one, both of its doubles stay so.
        int outside = 0;
        for (int y = 0; y < two.height(); ++y)
            for (int x = 0; x < two.width(); ++x)
                outside += qAlpha(one.pixel(x / 2, y / 2)) == 0 && qAlpha(two.pixel(x, y)) != 0;
        QCOMPARE(outside, 0);
    }
}

void TestAbout::captionDragMovesTheWindow()
{
    QWidget main;
    main.show();
    auto *about = new TForm2(&main);
    about->show();
    QVERIFY(QTest::qWaitForWindowExposed(about));
    const QPoint before = about->pos();
    // The pointer's path on the screen; the bar under it moves along.
    const QPoint start = about->Caption->mapToGlobal(QPoint(60, TForm2::CaptionHeight / 2));
    const auto at = [about](QPoint global) { return about->Caption->mapFromGlobal(global); };
    QTest::mousePress(about->Caption, Qt::LeftButton, {}, at(start));
    QTest::mouseMove(about->Caption, at(start + QPoint(15, 10)));
    QCOMPARE(about->pos(), before + QPoint(15, 10));
    QTest::mouseMove(about->Caption, at(start + QPoint(40, 25)));
    QTest::mouseRelease(about->Caption, Qt::LeftButton, {}, at(start + QPoint(40, 25)));
    QCOMPARE(about->pos(), before + QPoint(40, 25));

    // Without the button held the bar moves nothing; a right button press does nothing.
    const QPoint grab(60, TForm2::CaptionHeight / 2);
    QTest::mouseMove(about->Caption, grab + QPoint(50, 30));
    QTest::mousePress(about->Caption, Qt::RightButton, {}, grab);
    QTest::mouseMove(about->Caption, grab + QPoint(10, 10));
    QTest::mouseRelease(about->Caption, Qt::RightButton, {}, grab + QPoint(10, 10));
    QCOMPARE(about->pos(), before + QPoint(40, 25));
}

QTEST_MAIN(TestAbout)
#include "tst_about.moc"
