// SPDX-License-Identifier: MIT
#include "platform/Fonts.h"
#include "tests/common/Activate.h"
#include "umEdit/TumEdit.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>
#include <climits>

// A test double that counts paint requests, to see which writers ask for a repaint.
class CountingEdit : public TumEdit
{
public:
    using TumEdit::TumEdit;
    int Paints = 0;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        ++Paints;
        TumEdit::paintEvent(event);
    }
};

class TestTumEdit : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void textPlace_data();
    void textPlace();
    void focusedTextAtInsetWhateverAlignment_data();
    void focusedTextAtInsetWhateverAlignment();
    void focusedShowsCaretAndSelection();
    void clickThatFocusesLandsOnCharacterUnderPointer();
    void backgroundEnabledAndDisabled();
    void readOnlyLooksLikeEnabled();
    void passwordCharIsWhatIsPlaced();
    void writersRepaintOnlyOnChange();
    void upperCaseStyle();

private:
    // The picture the control should show: background, then text at (x, inset y), clipped
    // to the area inside the frame.
    QImage Expected(const QString &text, int x, const QColor &textColor) const;
    // Compares the rows of the text line inside the frame, where nothing but the control's
    // background and text may show.
    void CompareTextBand(const QImage &actual, const QImage &expected) const;
    QRect TextBand() const;
    // Where text is shown, as found in the picture: the x at which a plain drawing of it
    // matches the control's text band; INT_MIN when it is nowhere.
    int ShownAt(const QString &text, const QColor &textColor = Colors::clLime()) const;
    void Focus(QWidget *w);

    QWidget *FWindow = nullptr;
    CountingEdit *FEdit = nullptr;
    QLineEdit *FOther = nullptr;
};

void TestTumEdit::initTestCase()
{
    // Steady pixels: the caret does not blink.
    QApplication::setCursorFlashTime(0);
}

void TestTumEdit::init()
{
    FWindow = new QWidget;
    auto *layout = new QVBoxLayout(FWindow);
    FEdit = new CountingEdit;
    FEdit->setFixedSize(120, 26);
    FEdit->setFont(Fonts::Arial(16, true));
    FEdit->SetColor(Colors::clGreen());
    FEdit->SetFontColor(Colors::clLime());
    FOther = new QLineEdit;
    layout->addWidget(FEdit);
    layout->addWidget(FOther);
    Activate(FWindow);
    FOther->setFocus();
    QTRY_VERIFY(FOther->hasFocus());
}

void TestTumEdit::cleanup()
{
    delete FWindow;
    FWindow = nullptr;
}

void TestTumEdit::Focus(QWidget *w)
{
    w->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(w->hasFocus());
}

QRect TestTumEdit::TextBand() const
{
    // Inside the frame, the rows of one text line. The style's focus frame may tint the first
    // two columns inside the frame (its rounded corners), so they are left out on either side.
    const QPoint inset = FEdit->TextInset();
    const int frame = inset.y() - 1;
    return QRect(
        frame + 2, inset.y(), FEdit->width() - 2 * frame - 4, FEdit->fontMetrics().height());
}

QImage TestTumEdit::Expected(const QString &text, int x, const QColor &textColor) const
{
    QImage image(FEdit->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(FEdit->isEnabled() ? FEdit->Color() : FEdit->ColorDisabled());
    QPainter p(&image);
    p.setClipRect(TextBand());
    p.setFont(FEdit->font());
    p.setPen(textColor);
    p.drawText(QPoint(x, FEdit->TextInset().y() + FEdit->fontMetrics().ascent()), text);
    return image;
}

void TestTumEdit::CompareTextBand(const QImage &actual, const QImage &expected) const
{
    const QRect band = TextBand();
    const QImage a = actual.convertToFormat(QImage::Format_RGB32).copy(band);
    const QImage e = expected.convertToFormat(QImage::Format_RGB32).copy(band);
    if (a != e) {
        a.save(QDir::temp().filePath("tumedit-actual.png"));
        e.save(QDir::temp().filePath("tumedit-expected.png"));
    }
    QVERIFY2(a == e, "text band differs; see tumedit-actual.png / tumedit-expected.png in TMPDIR");
}

int TestTumEdit::ShownAt(const QString &text, const QColor &textColor) const
{
    const QImage actual = FEdit->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect band = TextBand();
    const int textWidth = FEdit->fontMetrics().horizontalAdvance(text);
    for (int x = -textWidth - 1; x <= FEdit->width(); ++x) {
        const QImage expected
            = Expected(text, x, textColor).convertToFormat(QImage::Format_RGB32).copy(band);
        if (actual.copy(band) == expected)
            return x;
    }
    return INT_MIN;
}

void TestTumEdit::textPlace_data()
{
    QTest::addColumn<int>("alignment");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("rightToLeft");
    QTest::addColumn<bool>("frame");
    QTest::addColumn<int>("placed"); // where the user sees it, as if left-to-right

    QTest::newRow("left: where the focused edit shows it")
        << int(taLeftJustify) << "AB12" << false << true << int(taLeftJustify);
    QTest::newRow("right: as far in from the right edge, plus the caret's column")
        << int(taRightJustify) << "AB12" << false << true << int(taRightJustify);
    QTest::newRow("centre: equal gaps within a pixel")
        << int(taCenter) << "AB12" << false << true << int(taCenter);
    QTest::newRow("centre, odd spare width")
        << int(taCenter) << "AB1" << false << true << int(taCenter);
    QTest::newRow("centre, wider than the box: cut at both sides")
        << int(taCenter) << "JN58TD KO85UR 1960.141" << false << true << int(taCenter);
    QTest::newRow("right, wider than the box: start cut")
        << int(taRightJustify) << "JN58TD KO85UR 1960.141" << false << true << int(taRightJustify);
    QTest::newRow("left, wider than the box: end cut")
        << int(taLeftJustify) << "JN58TD KO85UR 1960.141" << false << true << int(taLeftJustify);
    QTest::newRow("no frame: left at the edit's own margin")
        << int(taLeftJustify) << "AB12" << false << false << int(taLeftJustify);
    QTest::newRow("no frame: right")
        << int(taRightJustify) << "AB12" << false << false << int(taRightJustify);
    QTest::newRow("right-to-left: left placed as right")
        << int(taLeftJustify) << "AB12" << true << true << int(taRightJustify);
    QTest::newRow("right-to-left: right placed as left")
        << int(taRightJustify) << "AB12" << true << true << int(taLeftJustify);
    QTest::newRow("right-to-left: centre stays centre")
        << int(taCenter) << "AB12" << true << true << int(taCenter);
}

void TestTumEdit::textPlace()
{
    QFETCH(int, alignment);
    QFETCH(QString, text);
    QFETCH(bool, rightToLeft);
    QFETCH(bool, frame);
    QFETCH(int, placed);
    FEdit->setFrame(frame);
    // Left-aligned text starts where QLineEdit starts it while focused.
    FEdit->setText("AB12");
    FEdit->setReadOnly(true); // no caret
    Focus(FEdit);
    const int inset = ShownAt("AB12");
    QCOMPARE(inset, FEdit->TextInset().x());
    if (!frame) // no frame: only QLineEdit's own 2-pixel left and 1-pixel top margins
        QCOMPARE(FEdit->TextInset(), QPoint(2, 1));
    Focus(FOther);

    FEdit->setText(text);
    if (rightToLeft)
        FEdit->setLayoutDirection(Qt::RightToLeft);
    FEdit->SetAlignment(TAlignment(alignment));
    const int left = ShownAt(text);
    QVERIFY2(left != INT_MIN, "the text is not shown whole at any place");
    const int right = FEdit->width() - left - FEdit->fontMetrics().horizontalAdvance(text);
    switch (placed) {
    case taLeftJustify:
        QCOMPARE(left, inset);
        break;
    case taRightJustify:
        QCOMPARE(right, inset + 1);
        break;
    case taCenter:
        QVERIFY2(qAbs(left - right) <= 1, qPrintable(QString("%1 | %2").arg(left).arg(right)));
        break;
    }
}

void TestTumEdit::focusedTextAtInsetWhateverAlignment_data()
{
    QTest::addColumn<int>("alignment");
    QTest::newRow("left") << int(taLeftJustify);
    QTest::newRow("right") << int(taRightJustify);
    QTest::newRow("centre") << int(taCenter);
}

void TestTumEdit::focusedTextAtInsetWhateverAlignment()
{
    QFETCH(int, alignment);
    FEdit->setText("AB12");
    FEdit->SetAlignment(TAlignment(alignment));
    FEdit->setReadOnly(true); // no caret: only the text's place is compared
    const QImage unfocused = FEdit->grab().toImage();
    Focus(FEdit);
    QVERIFY(FEdit->InFocus());
    // QLineEdit draws the focused text; it must be where the control puts left-aligned text.
    CompareTextBand(
        FEdit->grab().toImage(), Expected("AB12", FEdit->TextInset().x(), Colors::clLime()));

    // Losing the focus brings the alignment back.
    Focus(FOther);
    QVERIFY(!FEdit->InFocus());
    QCOMPARE(FEdit->grab().toImage(), unfocused);
}

void TestTumEdit::focusedShowsCaretAndSelection()
{
    // Guards against the control's painting hiding what the user types into.
    FEdit->setText("AB12");
    FEdit->SetAlignment(taCenter);
    Focus(FEdit);
    FEdit->setCursorPosition(2);
    const QImage plain = Expected("AB12", FEdit->TextInset().x(), Colors::clLime());
    const QImage withCaret = FEdit->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect band = TextBand();
    QVERIFY2(withCaret.copy(band) != plain.convertToFormat(QImage::Format_RGB32).copy(band),
        "no caret drawn");

    FEdit->setSelection(0, 2);
    const QImage selected = FEdit->grab().toImage();
    const QColor highlight = FEdit->palette().color(QPalette::Active, QPalette::Highlight);
    bool found = false;
    for (int x = band.left(); x <= band.right() && !found; ++x)
        found = selected.pixelColor(x, band.center().y()).rgb() == highlight.rgb();
    QVERIFY2(found, "no selection drawn");
}

void TestTumEdit::clickThatFocusesLandsOnCharacterUnderPointer()
{
    // The text is centred while the press arrives, left-aligned after it: the caret must go to
    // the character that was under the pointer, not to the one at that place afterwards.
    FEdit->setText("ABCDEFG");
    FEdit->SetAlignment(taCenter);
    const int left = ShownAt("ABCDEFG");
    QVERIFY(left > FEdit->TextInset().x());
    const int aWidth = FEdit->fontMetrics().horizontalAdvance("A");
    QTest::mouseClick(FEdit, Qt::LeftButton, {}, QPoint(left + aWidth / 4, FEdit->height() / 2));
    QVERIFY(FEdit->hasFocus());
    QCOMPARE(FEdit->cursorPosition(), 0);
    // Once focused, clicks are QLineEdit's own.
    QTest::mouseClick(FEdit, Qt::LeftButton, {},
        QPoint(FEdit->TextInset().x() + aWidth / 4, FEdit->height() / 2));
    QCOMPARE(FEdit->cursorPosition(), 0);
}

void TestTumEdit::backgroundEnabledAndDisabled()
{
    FEdit->setText("AB12");
    FEdit->SetColorDisabled(Colors::clWindow());
    const QRect band = TextBand();
    const QPoint empty(band.right() - 2, band.center().y()); // right of the left-aligned text

    QImage image = FEdit->grab().toImage();
    QCOMPARE(image.pixelColor(empty), Colors::clGreen());

    FEdit->setEnabled(false);
    image = FEdit->grab().toImage();
    QCOMPARE(image.pixelColor(empty), Colors::clWindow());
    CompareTextBand(image, Expected("AB12", FEdit->TextInset().x(), Colors::clGrayText()));

    FEdit->setEnabled(true);
    CompareTextBand(
        FEdit->grab().toImage(), Expected("AB12", FEdit->TextInset().x(), Colors::clLime()));

    // Empty text: only the background.
    FEdit->clear();
    CompareTextBand(FEdit->grab().toImage(), Expected(QString(), 0, Colors::clLime()));
}

void TestTumEdit::readOnlyLooksLikeEnabled()
{
    FEdit->setText("AB12");
    FEdit->SetAlignment(taCenter);
    const QImage editable = FEdit->grab().toImage();
    FEdit->setReadOnly(true);
    QCOMPARE(FEdit->grab().toImage(), editable);
}

void TestTumEdit::passwordCharIsWhatIsPlaced()
{
    FEdit->setText("AB12");
    FEdit->SetAlignment(taCenter);
    const QImage plain = FEdit->grab().toImage();
    FEdit->SetPasswordChar('*');
    QCOMPARE(FEdit->echoMode(), QLineEdit::Password);
    // Four stars, centred as four stars are.
    const int left = ShownAt("****");
    QVERIFY(left != INT_MIN);
    const int right = FEdit->width() - left - FEdit->fontMetrics().horizontalAdvance("****");
    QVERIFY(qAbs(left - right) <= 1);
    // QLineEdit masks with the same character while focused.
    FEdit->setReadOnly(true);
    Focus(FEdit);
    CompareTextBand(
        FEdit->grab().toImage(), Expected("****", FEdit->TextInset().x(), Colors::clLime()));
    // #0 shows the text again, as it was before.
    Focus(FOther);
    FEdit->SetPasswordChar(QChar());
    QCOMPARE(FEdit->echoMode(), QLineEdit::Normal);
    QCOMPARE(FEdit->grab().toImage(), plain);
}

void TestTumEdit::writersRepaintOnlyOnChange()
{
    FEdit->setText("AB12");
    QTRY_VERIFY(FEdit->Paints > 0);
    const auto paintsAfter = [this](auto write) {
        QCoreApplication::processEvents();
        FEdit->Paints = 0;
        write();
        QCoreApplication::processEvents();
        return FEdit->Paints;
    };
    QCOMPARE(paintsAfter([this] { FEdit->SetAlignment(taLeftJustify); }), 0);
    QVERIFY(paintsAfter([this] { FEdit->SetAlignment(taCenter); }) > 0);
    QCOMPARE(paintsAfter([this] { FEdit->SetColorDisabled(Colors::clWindow()); }), 0);
    QVERIFY(paintsAfter([this] { FEdit->SetColorDisabled(Colors::clBlue()); }) > 0);
}

void TestTumEdit::upperCaseStyle()
{
    FEdit->SetCharCase(ecUpperCase);
    // A text the program sets is held in capitals (the own locator box relies on it).
    FEdit->setText("jn58td");
    QCOMPARE(FEdit->text(), QString("JN58TD"));
    Focus(FEdit);
    FEdit->end(false);
    QTest::keyClicks(FEdit, "ab");
    QCOMPARE(FEdit->text(), QString("JN58TDAB"));
    FEdit->SetCharCase(ecLowerCase);
    QCOMPARE(FEdit->text(), QString("jn58tdab"));
}

QTEST_MAIN(TestTumEdit)
#include "tst_TumEdit.moc"
