// SPDX-License-Identifier: MIT
// The main window's look right after creation: every control's place, size, text, font,
// colours, visibility and state, and what a user sees in a rendered picture.

#include "MainForm.h"
#include "TBevel.h"
#include "TForm1.h"
#include "TRadioGroup.h"
#include "TumEdit.h"
#include "TumNumberEdit.h"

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
    void creationOrder();
    void displayBoxes();
    void picture();
};

void TestMainFormLayout::window()
{
    QCOMPARE(Form1->windowTitle(), QStringLiteral("Vestrel from Dornap v1.1"));
    QCOMPARE(Form1->size(), QSize(478, 226));
    QCOMPARE(Form1->minimumSize(), QSize(478, 226));
    QCOMPARE(Form1->maximumSize(), QSize(478, 226));
    const Qt::WindowFlags flags = Form1->windowFlags();
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QCOMPARE(Form1->font().pixelSize(), 11);
}

void TestMainFormLayout::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<bool>("visible");

    auto row = [](const char *name, QRect g, const QString &text, int px, bool bold,
                   const QString &hint = QString(), bool visible = true) {
        QTest::newRow(name) << QString::fromLatin1(name) << g << text << px << bold << hint
                            << visible;
    };
    row("Bevel1", { 8, 8, 185, 113 }, "", 11, false, "Мои координаты");
    row("Label1", { 11, 16, 72, 26 }, "Мой WW-Locator", 11, true);
    row("umEdit1", { 88, 16, 97, 27 }, "", 19, true, "Мой WW-Locator");
    row("umNumberEdit1", { 40, 56, 33, 20 }, "0", 12, true);
    row("Label2", { 72, 48, 8, 13 }, "o", 11, true);
    row("umNumberEdit2", { 80, 56, 25, 20 }, "0", 12, true);
    row("Label3", { 104, 48, 4, 24 }, "'", 19, false);
    row("umNumberEdit3", { 112, 56, 25, 20 }, "0", 12, true);
    row("Label4", { 136, 48, 9, 13 }, "\"", 19, false);
    row("Label5", { 144, 56, 33, 20 }, "", 13, true);
    row("umNumberEdit4", { 40, 88, 33, 20 }, "0", 12, true);
    row("Label6", { 72, 80, 8, 13 }, "o", 12, true);
    row("umNumberEdit5", { 80, 88, 25, 20 }, "0", 12, true);
    row("Label7", { 104, 80, 4, 24 }, "'", 19, false);
    row("umNumberEdit6", { 112, 88, 25, 20 }, "0", 12, true);
    row("Label8", { 136, 80, 7, 24 }, "\"", 19, false);
    row("Label9", { 144, 88, 33, 20 }, "", 13, true);
    row("RadioGroup1", { 8, 144, 185, 73 }, "", 11, true, "Выбор диапазона для подсчёта очков");
    row("CheckBox1", { 16, 128, 97, 17 }, "Считать очки", 12, true);
    row("Bevel2", { 200, 8, 217, 209 }, "", 11, false);
    row("Label11", { 208, 16, 98, 26 }, "WW-Locator корреспондента", 11, true);
    row("LMDEdit1", { 312, 16, 98, 27 }, "", 19, true);
    row("umNumberEdit7", { 264, 56, 33, 20 }, "0", 11, true);
    row("Label12", { 296, 48, 8, 13 }, "o", 11, true);
    row("umNumberEdit8", { 304, 56, 25, 20 }, "0", 11, true);
    row("Label13", { 328, 48, 4, 24 }, "'", 19, false);
    row("umNumberEdit9", { 336, 56, 25, 20 }, "0", 11, true);
    row("Label14", { 360, 48, 7, 24 }, "\"", 19, false);
    row("Label18", { 368, 56, 38, 20 }, "", 13, true);
    row("umNumberEdit10", { 264, 88, 33, 20 }, "0", 11, true);
    row("Label15", { 296, 80, 8, 13 }, "o", 11, true);
    row("umNumberEdit11", { 304, 88, 25, 20 }, "0", 11, true);
    row("Label16", { 328, 80, 4, 24 }, "'", 19, false);
    row("umNumberEdit12", { 336, 88, 25, 20 }, "0", 11, true);
    row("Label17", { 360, 80, 7, 24 }, "\"", 19, false);
    row("Label19", { 368, 88, 38, 20 }, "", 13, true);
    row("umEdit2", { 264, 112, 97, 25 }, "", 19, true);
    row("Label21", { 224, 150, 33, 16 }, "QRB", 13, true);
    row("umEdit3", { 264, 144, 97, 28 }, "0", 16, true, "Куда ж тебя занесло");
    row("Label20", { 368, 150, 23, 16 }, "км.", 13, true);
    row("Label10", { 224, 190, 41, 17 }, "Очки", 13, true, "", false);
    row("umNumberEdit14", { 264, 184, 97, 28 }, "0", 16, true, "Заработанные очки", false);
    row("BitBtn2", { 424, 8, 44, 42 }, "", 11, false, "Автора !!!");
    row("BitBtn3", { 424, 60, 44, 42 }, "", 11, false, "Изменить данные в ini файле");
    row("BitBtn1", { 424, 176, 44, 42 }, "", 11, false, "Good bye!");
}

void TestMainFormLayout::controls()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    QFETCH(int, pixelSize);
    QFETCH(bool, bold);
    QFETCH(QString, hint);
    QFETCH(bool, visible);
    auto *w = Form1->findChild<QWidget *>(name);
    QVERIFY2(w, qPrintable(name));
    QCOMPARE(w->parentWidget(), static_cast<QWidget *>(Form1));
    QCOMPARE(w->geometry(), geometry);
    QString shown;
    if (auto *l = qobject_cast<QLabel *>(w))
        shown = l->text();
    else if (auto *e = qobject_cast<QLineEdit *>(w))
        shown = e->text();
    else if (auto *b = qobject_cast<QAbstractButton *>(w))
        shown = b->text();
    shown.remove(QChar(0x2060)); // a word joiner only steers line breaking
    QCOMPARE(shown, text);
    QCOMPARE(w->font().pixelSize(), pixelSize);
    QCOMPARE(w->font().bold(), bold);
    QCOMPARE(w->toolTip(), hint);
    QCOMPARE(!w->isHidden(), visible);
    // Everything but the entry box and the band choice stays out of the Tab order.
    if (name != u"LMDEdit1" && name != u"RadioGroup1")
        QVERIFY(!(w->focusPolicy() & Qt::TabFocus));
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
