// SPDX-License-Identifier: MIT
// The window's own controls: the radio group's click and focus rules and the entry box's keys.
#include "tests/common/Activate.h"
#include "widgets/TLMDEdit.h"
#include "widgets/TRadioGroup.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QtTest>

class TestWidgets : public QObject
{
    Q_OBJECT

private slots:
    void radioGroupClickOnlyOnNewChoice();
    void entryBoxKeyPress();
    void entryBoxEditingKeys_data();
    void entryBoxEditingKeys();
    void radioGroupArrowKeepsFocusWhereTheSlotPutIt();
    void radioGroupTabEntersAtTheChosenItem();
};

void TestWidgets::radioGroupClickOnlyOnNewChoice()
{
    TRadioGroup group;
    group.resize(185, 73);
    group.SetItems({ "144 MHz", "432 MHz", "1296 MHz" });
    group.show();
    QSignalSpy click(&group, &TRadioGroup::Click);
    const auto clicks = [&] { return static_cast<int>(click.count()); };
    QCOMPARE(group.ItemIndex(), -1);
    QTest::mouseClick(group.Button(1), Qt::LeftButton, {}, QPoint(8, 8));
    QCOMPARE(group.ItemIndex(), 1);
    QCOMPARE(clicks(), 1);
    QTest::mouseClick(group.Button(1), Qt::LeftButton, {}, QPoint(8, 8)); // already chosen
    QCOMPARE(clicks(), 1);
    group.SetItemIndex(-1); // clearing is no choice
    QCOMPARE(group.ItemIndex(), -1);
    QCOMPARE(clicks(), 1);
    QTest::mouseClick(
        group.Button(1), Qt::LeftButton, {}, QPoint(8, 8)); // chosen again after clearing
    QCOMPARE(clicks(), 2);
    group.SetItemIndex(2); // set by the program: no click
    QCOMPARE(clicks(), 2);
}

// Qt moves the focus to the newly chosen button once the click's slots have run, so a slot
// that handed the focus to the entry box lost it again.
void TestWidgets::radioGroupArrowKeepsFocusWhereTheSlotPutIt()
{
    QWidget window;
    auto *group = new TRadioGroup(&window);
    group->resize(185, 73);
    group->SetItems({ "144 MHz", "432 MHz", "1296 MHz" });
    auto *entry = new QLineEdit(&window);
    entry->move(0, 80);
    Activate(&window);
    QList<int> chosen;
    connect(group, &TRadioGroup::Click, [&] {
        chosen << group->ItemIndex();
        entry->setFocus();
    });
    group->Button(0)->setFocus();
    QTest::keyClick(group->Button(0), Qt::Key_Space);
    QCOMPARE(chosen, QList<int> { 0 });
    QCOMPARE(QApplication::focusWidget(), entry);
    for (const auto key : { Qt::Key_Down, Qt::Key_Right, Qt::Key_Up }) {
        group->Button(group->ItemIndex())->setFocus();
        QTest::keyClick(QApplication::focusWidget(), key);
        QCOMPARE(QApplication::focusWidget(), entry);
    }
    QCOMPARE(chosen, (QList<int> { 0, 1, 2, 1 }));
    // Past the last item nothing is chosen and nothing moves.
    group->Button(2)->click();
    group->Button(2)->setFocus();
    QTest::keyClick(group->Button(2), Qt::Key_Down);
    QCOMPARE(group->ItemIndex(), 2);
    QCOMPARE(QApplication::focusWidget(), group->Button(2));
}

// The entry box's filter: only accepted characters, in capitals; Enter is a signal, not a
// character, and a non-Latin letter is read by its key's place (the key of "к" types R).
void TestWidgets::entryBoxKeyPress()
{
    TLMDEdit edit;
    edit.SetCharCase(ecUpperCase);
    edit.SetCharFilter([](QChar c) { return c != u'-'; });
    QSignalSpy enter(&edit, &QLineEdit::returnPressed);
    QTest::keyClicks(&edit, "ko-");
    QCOMPARE(edit.text(), QStringLiteral("KO")); // upper-case style; '-' dropped
    // The key of R: its XKB keycode on X11, its scan code on Windows.
#ifdef Q_OS_WIN
    constexpr quint32 KeyR = 0x13;
#else
    constexpr quint32 KeyR = 27;
#endif
    QKeyEvent byPlace(QEvent::KeyPress, 0, Qt::NoModifier, KeyR, 0x6cb, 0, QStringLiteral("к"));
    QApplication::sendEvent(&edit, &byPlace);
    QCOMPARE(edit.text(), QStringLiteral("KOR"));
#ifdef Q_OS_WIN
    // Under wine with a Russian layout the key of R came with scan code 99, outside set 1's
    // letter keys, and typed К: its virtual-key code VK_R names the key.
    QKeyEvent byVirtualKey(QEvent::KeyPress, 0, Qt::NoModifier, 99, 'R', 0, QStringLiteral("к"));
    QApplication::sendEvent(&edit, &byVirtualKey);
    QCOMPARE(edit.text(), QStringLiteral("KORR"));
    QTest::keyClick(&edit, Qt::Key_Backspace);
#endif
    // Wine under a Cyrillic X layout gives the letter keys no text at all: the key's place
    // still names the letter.
    QKeyEvent noText(QEvent::KeyPress, Qt::Key_K, Qt::NoModifier, KeyR, 0x52, 0, QString());
    QApplication::sendEvent(&edit, &noText);
    QCOMPARE(edit.text(), QStringLiteral("KORR"));
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QKeyEvent noPlace(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("ж"));
    QApplication::sendEvent(&edit, &noPlace);
    QCOMPARE(edit.text(), QStringLiteral("KORЖ")); // no key place known: the letter as typed
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QCOMPARE(enter.count(), 0);
    QTest::keyClick(&edit, Qt::Key_Return);
    QCOMPARE(enter.count(), 1);
    QCOMPARE(edit.text(), QStringLiteral("KOR")); // Enter inserts nothing
}

// Delete arrives with the text "\x7f" and was swallowed as a typed character; editing keys
// and shortcuts must edit as in any line edit.
void TestWidgets::entryBoxEditingKeys_data()
{
    QTest::addColumn<QTestEventList>("keys");
    QTest::addColumn<QString>("text");
    QTestEventList homeDelete;
    homeDelete.addKeyClick(Qt::Key_Home);
    homeDelete.addKeyClick(Qt::Key_Delete);
    QTest::newRow("Home, Delete: the first letter goes") << homeDelete << "O85UR";
    QTestEventList leftBackspace;
    leftBackspace.addKeyClick(Qt::Key_Left);
    leftBackspace.addKeyClick(Qt::Key_Backspace);
    QTest::newRow("Left, Backspace: the fifth letter goes") << leftBackspace << "KO85R";
    QTestEventList selectAllCut;
    selectAllCut.addKeyClick(Qt::Key_A, Qt::ControlModifier);
    selectAllCut.addKeyClick(Qt::Key_X, Qt::ControlModifier);
    QTest::newRow("Ctrl+A, Ctrl+X: all cut") << selectAllCut << "";
    QTestEventList undo;
    undo.addKeyClick(Qt::Key_Backspace);
    undo.addKeyClick(Qt::Key_Z, Qt::ControlModifier);
    QTest::newRow("Backspace, Ctrl+Z: undone") << undo << "KO85UR";
    QTestEventList shiftHome;
    shiftHome.addKeyClick(Qt::Key_Left);
    shiftHome.addKeyClick(Qt::Key_Home, Qt::ShiftModifier);
    shiftHome.addKeyClick(Qt::Key_Delete);
    QTest::newRow("Left, Shift+Home, Delete: all but the last") << shiftHome << "R";
}

void TestWidgets::entryBoxEditingKeys()
{
    QFETCH(QTestEventList, keys);
    QFETCH(QString, text);
    TLMDEdit edit;
    edit.SetCharCase(ecUpperCase);
    QSignalSpy enter(&edit, &QLineEdit::returnPressed);
    QTest::keyClicks(&edit, "ko85ur");
    keys.simulate(&edit);
    QCOMPARE(edit.text(), text);
    QCOMPARE(enter.count(), 0);
}

// Tab landed on "144 MHz" while 432 MHz was chosen, and Space then switched the band.
void TestWidgets::radioGroupTabEntersAtTheChosenItem()
{
    QWidget window;
    auto *before = new QLineEdit(&window);
    auto *group = new TRadioGroup(&window);
    group->setGeometry(0, 30, 185, 73);
    group->SetItems({ "144 MHz", "432 MHz", "1296 MHz" });
    auto *after = new QLineEdit(&window);
    after->move(0, 110);
    Activate(&window);
    const auto tabFrom = [&](QWidget *w, Qt::KeyboardModifiers mods = {}) {
        w->setFocus();
        QTest::keyClick(w, Qt::Key_Tab, mods);
        return QApplication::focusWidget();
    };
    QCOMPARE(tabFrom(before), group->Button(0)); // nothing chosen: the first item
    group->Button(0)->setFocus();
    QTest::keyClick(group->Button(0), Qt::Key_Down);
    QCOMPARE(group->ItemIndex(), 1);
    QCOMPARE(tabFrom(before), group->Button(1));
    QCOMPARE(tabFrom(after, Qt::ShiftModifier), group->Button(1));
    QCOMPARE(tabFrom(group->Button(1)), after); // and Tab leaves the group
    QSignalSpy click(group, &TRadioGroup::Click);
    tabFrom(before);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(group->ItemIndex(), 1);
    QCOMPARE(click.count(), 0);
    group->SetItemIndex(2);
    QCOMPARE(tabFrom(before), group->Button(2));
}

QTEST_MAIN(TestWidgets)
#include "tst_widgets.moc"
