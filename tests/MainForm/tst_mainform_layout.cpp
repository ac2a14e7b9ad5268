// SPDX-License-Identifier: MIT
// The main window's look right after creation: every control as the window's control table
// gives it, what the table cannot say about itself (font metrics, overlaps, order), colours and
// state, and what a user sees in a rendered picture.

#include "MainForm/ControlTable.h"
#include "MainForm/MainForm.h"
#include "MainForm/TForm1.h"
#include "generated/VestrelVersion.h"
#include "umEdit/TumEdit.h"
#include "umEdit/TumNumberEdit.h"
#include "widgets/TBevel.h"
#include "widgets/TRadioGroup.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace {
TForm1 *Form1 = nullptr; // the window under test, one for all tests
} // namespace

class TestMainFormLayout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QApplication::setCursorFlashTime(0);
        Form1 = new TForm1;
    }
    void cleanupTestCase() { delete Form1; }

    void window();
    void controls_data();
    void controls();
    void tableOrder();
    void overlaps();
    void creationOrder();
    void displayBoxes();
    void picture();
};

void TestMainFormLayout::window()
{
    QCOMPARE(Form1->windowTitle(), QStringLiteral("Vestrel from Dornap v" VESTREL_VERSION));
    QCOMPARE(Form1->size(), QSize(478, 226));
    QCOMPARE(Form1->minimumSize(), QSize(478, 226));
    QCOMPARE(Form1->maximumSize(), QSize(478, 226));
    const Qt::WindowFlags flags = Form1->windowFlags();
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QCOMPARE(Form1->font().pixelSize(), 11);
}

QRect Geometry(const ControlSpec &row) { return { row.x, row.y, row.width, row.height }; }

void TestMainFormLayout::controls_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < int(std::size(ControlTable::MainForm)); ++i)
        QTest::newRow(ControlTable::MainForm[i].name) << i;
}

// Each control as its row says, and what a row cannot say about itself: the face the font
// resolves to, and that a one-line caption fits its box in that face.
void TestMainFormLayout::controls()
{
    QFETCH(int, index);
    const ControlSpec &row = ControlTable::MainForm[index];
    const QString name = QString::fromLatin1(row.name);
    auto *w = Form1->findChild<QWidget *>(name);
    QVERIFY2(w, qPrintable(name));
    QCOMPARE(w->parentWidget(), static_cast<QWidget *>(Form1));
    QCOMPARE(w->geometry(), Geometry(row));
    QCOMPARE(w->font().pixelSize(), row.pixelSize);
    QCOMPARE(w->font().bold(), row.bold);
    // The metrics below are those of a face the font names, not of a stray fallback.
    const QString family = QFontInfo(w->font()).family();
    QVERIFY2(w->font().families().contains(family), qPrintable(family));
    QCOMPARE(w->toolTip(), QString::fromUtf16(row.hint));
    QCOMPARE(!w->isHidden(), row.visible);
    QString shown;
    if (auto *l = qobject_cast<QLabel *>(w))
        shown = l->text();
    else if (auto *e = qobject_cast<QLineEdit *>(w))
        shown = e->text();
    else if (auto *b = qobject_cast<QAbstractButton *>(w))
        shown = b->text();
    if (row.kind == ControlKind::NumberEdit)
        QCOMPARE(shown, QStringLiteral("0")); // the number edits show their value
    else
        QCOMPARE(shown, QString::fromUtf16(row.text));
    // A caption on one line must fit its box in the face the desktop gives: otherwise its
    // end is cut off (the check box draws its letters closer where its face runs wider).
    if (auto *l = qobject_cast<QLabel *>(w); l && !l->wordWrap() && !shown.isEmpty()) {
        const QFontMetrics metrics(w->font());
        QVERIFY2(metrics.horizontalAdvance(shown) <= w->width() + 1,
            qPrintable(QStringLiteral("%1 is %2 px wide in a box of %3")
                           .arg(shown)
                           .arg(metrics.horizontalAdvance(shown))
                           .arg(w->width())));
    }
    // Everything but the entry box and the band choice stays out of the Tab order.
    if (row.kind != ControlKind::EntryBox && row.kind != ControlKind::RadioGroup)
        QVERIFY(!(w->focusPolicy() & Qt::TabFocus));
}

// The rows are in creation order, so that a later control lies above an earlier one.
void TestMainFormLayout::tableOrder()
{
    const QObjectList &children = Form1->children();
    qsizetype previous = -1;
    for (const ControlSpec &row : ControlTable::MainForm) {
        const qsizetype at
            = children.indexOf(Form1->findChild<QWidget *>(QString::fromLatin1(row.name)));
        QVERIFY2(at > previous, row.name);
        previous = at;
    }
}

// Two controls that overlap are a frame and what it holds, or share at most a pixel's edge:
// otherwise the later one hides part of the earlier one.
void TestMainFormLayout::overlaps()
{
    const auto &rows = ControlTable::MainForm;
    const QRect window(QPoint(0, 0), Form1->size());
    for (const ControlSpec &a : rows) {
        QVERIFY2(window.contains(Geometry(a)), a.name);
        for (const ControlSpec &b : rows) {
            if (&a >= &b || !a.visible || !b.visible)
                continue;
            const QRect shared = Geometry(a) & Geometry(b);
            if (shared.isEmpty())
                continue;
            const bool frame = a.kind == ControlKind::Bevel || a.kind == ControlKind::RadioGroup
                || b.kind == ControlKind::Bevel || b.kind == ControlKind::RadioGroup;
            if (frame)
                continue;
            QVERIFY2(shared.width() <= 1 || shared.height() <= 1,
                qPrintable(QStringLiteral("%1 and %2 share %3x%4 px")
                               .arg(a.name, b.name)
                               .arg(shared.width())
                               .arg(shared.height())));
        }
    }
}

void TestMainFormLayout::creationOrder()
{
    // Later controls lie above earlier ones where they overlap.
    const QObjectList children = Form1->children();
    auto index = [&](QObject *o) { return children.indexOf(o); };
    QVERIFY(index(Form1->CheckBox1) > index(Form1->RadioGroup1));
    QVERIFY(index(Form1->Label5) > index(Form1->Label4));
    QVERIFY(index(Form1->Label1) > index(Form1->Bevel1));
    QVERIFY(index(Form1->umNumberEdit14) > index(Form1->Bevel2));
    QVERIFY(!Form1->RadioGroup1->isEnabled());
    QCOMPARE(Form1->RadioGroup1->ItemIndex(), -1);
    QCOMPARE(Form1->RadioGroup1->title(), QString());
    QCOMPARE(Form1->RadioGroup1->ItemCount(), 3);
    QVERIFY(!Form1->CheckBox1->isChecked());
    QVERIFY(Form1->umEdit1->isReadOnly());
    QVERIFY(!Form1->umEdit2->isReadOnly());
    QVERIFY(!Form1->umEdit3->isReadOnly());
    QCOMPARE(Form1->BitBtn1->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(Form1->BitBtn1->iconSize(), QSize(32, 32));
    QVERIFY(!Form1->BitBtn1->icon().isNull());
}

void TestMainFormLayout::displayBoxes()
{
    const QList<TumEdit *> boxes = Form1->findChildren<TumEdit *>();
    QCOMPARE(boxes.size(), 16);
    for (TumEdit *box : boxes) {
        QCOMPARE(box->Alignment(), taCenter);
        QCOMPARE(box->Color(), QColor(0, 128, 0));
        QCOMPARE(box->FontColor(), QColor(0, 255, 0));
        QVERIFY(box->isEnabled());
    }
    for (TumNumberEdit *box : Form1->findChildren<TumNumberEdit *>()) {
        QVERIFY(box->isReadOnly());
        QCOMPARE(box->Kind(), neDec);
        QCOMPARE(box->MaxValue(), 0);
        QCOMPARE(box->Value(), 0);
    }
}

void TestMainFormLayout::picture()
{
    const QImage image = Form1->grab().toImage();
    QCOMPARE(image.size() / image.devicePixelRatio(), QSize(478, 226));
    auto at = [&](QPoint p) { return image.pixelColor(p * image.devicePixelRatio()); };
    // Green display boxes (sampled off their centred text).
    QCOMPARE(at({ 44, 60 }), QColor(0, 128, 0));
    QCOMPARE(at({ 270, 116 }), QColor(0, 128, 0));
    QCOMPARE(at({ 270, 150 }), QColor(0, 128, 0));
    // The entry box is green too.
    QCOMPARE(at({ 318, 22 }), QColor(0, 128, 0));
    // The points box is hidden: the window's background shows there.
    QCOMPARE(at({ 300, 200 }), Form1->palette().color(QPalette::Window));
}

QTEST_MAIN(TestMainFormLayout)
#include "tst_mainform_layout.moc"
