// SPDX-License-Identifier: MIT
#include "umEdit/TumNumberEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>

#include <memory>

class TestTumNumberEdit : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void construction();
    void typedText_data();
    void typedText();
    void pastedText_data();
    void pastedText();
    void refusedKeystrokeRestoresEverything_data();
    void refusedKeystrokeRestoresEverything();
    void acceptedKeystrokeRaisesChangeOnce();
    void droppedKeyStillSetsCaretToComeBackTo();
    void keyFilter_data();
    void keyFilter();
    void windowSystemCharacters_data();
    void windowSystemCharacters();
    void programTextShownAsGiven_data();
    void programTextShownAsGiven();
    void typingAfterProgramTextReadsWholeText();
    void valueWriter_data();
    void valueWriter();
    void maxValueWriter();
    void kindSwitchKeepsTextAndValue();
    void emptyTextStaysEmpty();

private:
    // The user selects the whole text and pastes text over it (the edit's context menu).
    void PasteOver(const QString &text);

    std::unique_ptr<TumNumberEdit> FEdit;
};

void TestTumNumberEdit::init()
{
    QLocale::setDefault(QLocale::c());
    FEdit = std::make_unique<TumNumberEdit>();
}

void TestTumNumberEdit::cleanup() { FEdit.reset(); }

void TestTumNumberEdit::PasteOver(const QString &text)
{
    QApplication::clipboard()->setText(text);
    FEdit->selectAll();
    FEdit->paste();
}

void TestTumNumberEdit::construction()
{
    QCOMPARE(FEdit->text(), QString("0"));
    QCOMPARE(FEdit->Value(), 0);
    QCOMPARE(FEdit->MaxValue(), 0);
    QCOMPARE(FEdit->Kind(), neDec);
    QCOMPARE(FEdit->Alignment(), taLeftJustify);
}

void TestTumNumberEdit::typedText_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("maxValue");
    QTest::addColumn<QTestEventList>("typed"); // into the emptied box, before the key
    QTest::addColumn<QTestEventList>("key");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("changes"); // raised by the key

    const auto keys = [](const char *text) {
        QTestEventList list;
        list.addKeyClicks(text);
        return list;
    };
    QTestEventList backspace;
    backspace.addKeyClick(Qt::Key_Backspace);

    QTest::newRow("dec: INT32_MAX accepted")
        << int(neDec) << 0 << keys("214748364") << keys("7") << "2147483647" << INT32_MAX << 1;
    QTest::newRow("dec: 2147483648 out of range, put back")
        << int(neDec) << 0 << keys("214748364") << keys("8") << "214748364" << 214748364 << 2;
    QTest::newRow("dec: leading zeros read")
        << int(neDec) << 0 << keys("00") << keys("7") << "007" << 7 << 1;
    // Bound 255: the value is checked and so is the text against the bound's text.
    QTest::newRow("dec max 255: 256 refused")
        << int(neDec) << 255 << keys("25") << keys("6") << "25" << 25 << 2;
    QTest::newRow("dec max 255: 255 accepted")
        << int(neDec) << 255 << keys("25") << keys("5") << "255" << 255 << 1;
    QTest::newRow("dec max 255: 0255 refused, a digit more than the bound's text at the same value")
        << int(neDec) << 255 << keys("025") << keys("5") << "025" << 25 << 2;
    QTest::newRow("hex max 255: ff accepted")
        << int(neHex) << 255 << keys("f") << keys("f") << "ff" << 255 << 1;
    QTest::newRow("hex max 255: FF accepted")
        << int(neHex) << 255 << keys("F") << keys("F") << "FF" << 255 << 1;
    QTest::newRow("hex max 255: 100 refused")
        << int(neHex) << 255 << keys("10") << keys("0") << "10" << 16 << 2;
    QTest::newRow("hex max 255: 0FF refused, longer than FF")
        << int(neHex) << 255 << keys("0F") << keys("F") << "0F" << 15 << 2;
    QTest::newRow("bin max 255: eight ones accepted")
        << int(neBin) << 255 << keys("1111111") << keys("1") << "11111111" << 255 << 1;
    QTest::newRow("bin max 255: nine digits refused")
        << int(neBin) << 255 << keys("10000000") << keys("0") << "10000000" << 128 << 2;
    // Nothing typed or accepted yet: the text to put back is empty.
    QTest::newRow("max -1: every non-empty text refused, box left empty")
        << int(neDec) << -1 << QTestEventList() << keys("5") << "" << 0 << 2;
    QTest::newRow("backspace to an empty text: Value 0, text stays empty")
        << int(neDec) << 0 << keys("7") << backspace << "" << 0 << 1;
}

void TestTumNumberEdit::typedText()
{
    QFETCH(int, kind);
    QFETCH(int, maxValue);
    QFETCH(QTestEventList, typed);
    QFETCH(QTestEventList, key);
    QFETCH(QString, shown);
    QFETCH(int, value);
    QFETCH(int, changes);
    FEdit->SetKind(TumNumberEditKind(kind));
    FEdit->SetMaxValue(maxValue);
    FEdit->clear();
    typed.simulate(FEdit.get());
    QSignalSpy changed(FEdit.get(), &TumNumberEdit::Change);
    key.simulate(FEdit.get());
    QCOMPARE(FEdit->text(), shown);
    QCOMPARE(FEdit->Value(), value);
    QCOMPARE(changed.count(), changes);
}

void TestTumNumberEdit::pastedText_data()
{
    // Texts the key filter would not let through reach the box by pasting.
    QTest::addColumn<int>("maxValue");
    QTest::addColumn<QString>("typed"); // into the emptied box, before the paste
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("changes"); // raised by the paste

    QTest::newRow("dec: -55 accepted as pasted") << 0 << "7"
                                                 << "-55"
                                                 << "-55" << -55 << 1;
    QTest::newRow("dec: INT32_MIN accepted") << 0 << "7"
                                             << "-2147483648"
                                             << "-2147483648" << INT32_MIN << 1;
    QTest::newRow("dec: 2147483648 out of range, put back") << 0 << "7"
                                                            << "2147483648"
                                                            << "7" << 7 << 2;
    QTest::newRow("dec: trailing space refused") << 0 << "7"
                                                 << "12 "
                                                 << "7" << 7 << 2;
    QTest::newRow("dec: 1-2 refused") << 0 << "7"
                                      << "1-2"
                                      << "7" << 7 << 2;
    QTest::newRow("dec: leading spaces read") << 0 << "7"
                                              << "  12"
                                              << "  12" << 12 << 1;
    QTest::newRow("dec: $FF read as hex by the decimal reader") << 0 << "7"
                                                                << "$FF"
                                                                << "$FF" << 255 << 1;
    QTest::newRow("dec max 255: +50 accepted, '+' sorts before '2'") << 255 << "25"
                                                                     << "+50"
                                                                     << "+50" << 50 << 1;
    QTest::newRow("dec max 255: -5 refused, negative") << 255 << "25"
                                                       << "-5"
                                                       << "25" << 25 << 2;
    QTest::newRow("nothing typed yet: a refused paste leaves the box empty") << 0 << ""
                                                                             << "x"
                                                                             << "" << 0 << 2;
}

void TestTumNumberEdit::pastedText()
{
    QFETCH(int, maxValue);
    QFETCH(QString, typed);
    QFETCH(QString, pasted);
    QFETCH(QString, shown);
    QFETCH(int, value);
    QFETCH(int, changes);
    FEdit->SetMaxValue(maxValue);
    FEdit->clear();
    QTest::keyClicks(FEdit.get(), typed);
    QCOMPARE(FEdit->text(), typed);
    QSignalSpy changed(FEdit.get(), &TumNumberEdit::Change);
    PasteOver(pasted);
    QCOMPARE(FEdit->text(), shown);
    QCOMPARE(FEdit->Value(), value);
    QCOMPARE(changed.count(), changes);
}

void TestTumNumberEdit::refusedKeystrokeRestoresEverything_data()
{
    QTest::addColumn<QTestEventList>("moves"); // after typing 25, caret at the end
    QTest::addColumn<int>("caret");
    QTest::addColumn<char>("digit");
    QTestEventList end, start, middle;
    start.addKeyClick(Qt::Key_Home);
    middle.addKeyClick(Qt::Key_Home);
    middle.addKeyClick(Qt::Key_Right);
    QTest::newRow("6 at the end: 256 > 255") << end << 2 << '6';
    QTest::newRow("9 at the start: 925 > 255") << start << 0 << '9';
    QTest::newRow("9 in the middle: 295 > 255") << middle << 1 << '9';
}

void TestTumNumberEdit::refusedKeystrokeRestoresEverything()
{
    QFETCH(QTestEventList, moves);
    QFETCH(int, caret);
    QFETCH(char, digit);
    FEdit->SetMaxValue(255);
    FEdit->clear();
    QTest::keyClicks(FEdit.get(), "25");
    moves.simulate(FEdit.get());
    QCOMPARE(FEdit->cursorPosition(), caret);
    QStringList seen; // text and Value at each Change
    connect(FEdit.get(), &TumNumberEdit::Change, this,
        [&] { seen << QString("%1=%2").arg(FEdit->text()).arg(FEdit->Value()); });
    QTest::keyClick(FEdit.get(), digit);
    QCOMPARE(FEdit->text(), QString("25"));
    QCOMPARE(FEdit->Value(), 25);
    QCOMPARE(FEdit->cursorPosition(), caret);
    QVERIFY(!FEdit->hasSelectedText());
    // Raised for the text put back (from inside the put-back), then once more for the key.
    QCOMPARE(seen, QStringList({ "25=25", "25=25" }));
}

void TestTumNumberEdit::acceptedKeystrokeRaisesChangeOnce()
{
    FEdit->SetMaxValue(255);
    FEdit->clear();
    QTest::keyClicks(FEdit.get(), "25");
    QSignalSpy changed(FEdit.get(), &TumNumberEdit::Change);
    QTest::keyClick(FEdit.get(), '5');
    QCOMPARE(FEdit->text(), QString("255"));
    QCOMPARE(FEdit->Value(), 255);
    QCOMPARE(changed.count(), 1);
}

void TestTumNumberEdit::droppedKeyStillSetsCaretToComeBackTo()
{
    // Every character, dropped or not, first remembers the text and caret that a refused
    // change later puts back.
    FEdit->clear();
    QTest::keyClicks(FEdit.get(), "10");
    QTest::keyClick(FEdit.get(), Qt::Key_Left);
    QTest::keyClick(FEdit.get(), '-');
    QCOMPARE(FEdit->text(), QString("10"));
    PasteOver("x");
    QCOMPARE(FEdit->text(), QString("10"));
    QCOMPARE(FEdit->cursorPosition(), 1);
}

void TestTumNumberEdit::keyFilter_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QTestEventList>("keys"); // typed after "10", caret at the end
    QTest::addColumn<QString>("after");

    const auto chars = [](const char *text) {
        QTestEventList list;
        list.addKeyClicks(text);
        return list;
    };
    const auto key = [](Qt::Key k) {
        QTestEventList list;
        list.addKeyClick(k);
        return list;
    };
    QTest::newRow("dec: digit passes") << int(neDec) << chars("7") << "107";
    QTest::newRow("dec: minus dropped") << int(neDec) << chars("-") << "10";
    QTest::newRow("dec: plus dropped") << int(neDec) << chars("+") << "10";
    QTest::newRow("dec: letter dropped") << int(neDec) << chars("a") << "10";
    QTest::newRow("dec: space dropped") << int(neDec) << chars(" ") << "10";
    QTest::newRow("dec: backspace passes") << int(neDec) << key(Qt::Key_Backspace) << "1";
    QTest::newRow("dec: Enter dropped") << int(neDec) << key(Qt::Key_Return) << "10";
    QTest::newRow("hex: a passes") << int(neHex) << chars("a") << "10a";
    QTest::newRow("hex: F passes") << int(neHex) << chars("F") << "10F";
    QTest::newRow("hex: g dropped") << int(neHex) << chars("g") << "10";
    QTest::newRow("hex: backspace passes") << int(neHex) << key(Qt::Key_Backspace) << "1";
    QTest::newRow("bin: 1 passes") << int(neBin) << chars("1") << "101";
    QTest::newRow("bin: 2 dropped") << int(neBin) << chars("2") << "10";
    QTest::newRow("bin: backspace passes") << int(neBin) << key(Qt::Key_Backspace) << "1";
    // Keys that type no character go to the edit as usual.
    QTestEventList homeThenDigit = key(Qt::Key_Home);
    homeThenDigit.addKeyClicks("5");
    QTest::newRow("dec: Home moves the caret") << int(neDec) << homeThenDigit << "510";
    QTestEventList leftThenDelete = key(Qt::Key_Left);
    leftThenDelete.addKeyClick(Qt::Key_Delete);
    QTest::newRow("dec: Delete deletes") << int(neDec) << leftThenDelete << "1";
}

void TestTumNumberEdit::keyFilter()
{
    QFETCH(int, kind);
    QFETCH(QTestEventList, keys);
    QFETCH(QString, after);
    FEdit->SetKind(TumNumberEditKind(kind));
    FEdit->clear();
    QTest::keyClicks(FEdit.get(), "10");
    keys.simulate(FEdit.get());
    QCOMPARE(FEdit->text(), after);
}

void TestTumNumberEdit::windowSystemCharacters_data()
{
    // Key presses with the characters a window system attaches to them, which QTest's own key
    // clicks do not produce.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("after"); // starting from "10", caret at the end

    // A character counts by its Windows-1251 code: Cyrillic a is 0xE0, not its Unicode low
    // byte 0x30 ('0').
    QTest::newRow("Cyrillic a dropped, not taken for '0'")
        << QString::fromUtf8("а") << 0 << 0 << "10";
    // Control characters other than backspace are dropped: Ctrl+V types character 22.
    QTest::newRow("Ctrl+V (character 22) dropped, nothing pasted")
        << "\x16" << int(Qt::Key_V) << int(Qt::ControlModifier) << "10";
    QTest::newRow("Delete carrying character 127 still deletes")
        << "\x7f" << int(Qt::Key_Delete) << 0 << "1";
}

void TestTumNumberEdit::windowSystemCharacters()
{
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, after);
    QApplication::clipboard()->setText("7");
    FEdit->clear();
    QTest::keyClicks(FEdit.get(), "10");
    if (key == Qt::Key_Delete)
        QTest::keyClick(FEdit.get(), Qt::Key_Left);
    QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), typed);
    QApplication::sendEvent(FEdit.get(), &press);
    QCOMPARE(FEdit->text(), after);
}

void TestTumNumberEdit::programTextShownAsGiven_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("maxValue");
    QTest::addColumn<QString>("text");
    // The display boxes: what the window computed is shown, never read back or refused.
    QTest::newRow("dec: a number") << int(neDec) << 0 << "55";
    QTest::newRow("dec: a negative number") << int(neDec) << 0 << "-55";
    QTest::newRow("dec max 255: above the bound") << int(neDec) << 255 << "256";
    QTest::newRow("bin: not a binary text") << int(neBin) << 0 << "1960.141";
    QTest::newRow("dec: empty") << int(neDec) << 0 << "";
}

void TestTumNumberEdit::programTextShownAsGiven()
{
    QFETCH(int, kind);
    QFETCH(int, maxValue);
    QFETCH(QString, text);
    FEdit->SetKind(TumNumberEditKind(kind));
    FEdit->SetMaxValue(maxValue);
    FEdit->SetValue(3);
    QSignalSpy changed(FEdit.get(), &TumNumberEdit::Change);
    FEdit->setText(text);
    QCOMPARE(FEdit->text(), text);
    QCOMPARE(FEdit->Value(), 3);
    QCOMPARE(changed.count(), 0);
}

void TestTumNumberEdit::typingAfterProgramTextReadsWholeText()
{
    FEdit->SetMaxValue(255);
    FEdit->setText("25");
    FEdit->end(false);
    QTest::keyClick(FEdit.get(), '5');
    QCOMPARE(FEdit->Value(), 255);
    // A refused key puts back the text it was typed into, the program's text included.
    FEdit->setText("30");
    FEdit->end(false);
    QTest::keyClick(FEdit.get(), '0');
    QCOMPARE(FEdit->text(), QString("30"));
    QCOMPARE(FEdit->Value(), 30);
}

void TestTumNumberEdit::valueWriter_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("maxValue");
    QTest::addColumn<int>("written");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("shown");
    QTest::newRow("negative clamped to 0") << int(neDec) << 0 << -3 << 0 << "0";
    QTest::newRow("dec: 300 clamped to max 255") << int(neDec) << 255 << 300 << 255 << "255";
    QTest::newRow("hex: 300 clamped to FF") << int(neHex) << 255 << 300 << 255 << "FF";
    QTest::newRow("bin: 300 clamped to eight ones")
        << int(neBin) << 255 << 300 << 255 << "11111111";
    QTest::newRow("no bound: INT32_MAX")
        << int(neDec) << 0 << INT32_MAX << INT32_MAX << "2147483647";
    QTest::newRow("hex: 0 is one digit") << int(neHex) << 0 << 0 << 0 << "0";
}

void TestTumNumberEdit::valueWriter()
{
    QFETCH(int, kind);
    QFETCH(int, maxValue);
    QFETCH(int, written);
    QFETCH(int, value);
    QFETCH(QString, shown);
    FEdit->SetKind(TumNumberEditKind(kind));
    FEdit->SetMaxValue(maxValue);
    QSignalSpy changed(FEdit.get(), &TumNumberEdit::Change);
    FEdit->SetValue(written);
    QCOMPARE(FEdit->Value(), value);
    QCOMPARE(FEdit->text(), shown);
    QCOMPARE(changed.count(), 0); // the program's write, not the user's
}

void TestTumNumberEdit::maxValueWriter()
{
    FEdit->SetValue(200);
    FEdit->SetMaxValue(100); // below Value: lowers it and rewrites the text
    QCOMPARE(FEdit->Value(), 100);
    QCOMPARE(FEdit->text(), QString("100"));
    FEdit->SetMaxValue(0); // no bound: nothing changes
    QCOMPARE(FEdit->Value(), 100);
    QCOMPARE(FEdit->text(), QString("100"));
    FEdit->SetMaxValue(500); // above Value: nothing changes
    QCOMPARE(FEdit->Value(), 100);
    QCOMPARE(FEdit->text(), QString("100"));
    // The written number is the text a refused change puts back.
    FEdit->SetMaxValue(255);
    PasteOver("300");
    QCOMPARE(FEdit->text(), QString("100"));
}

void TestTumNumberEdit::kindSwitchKeepsTextAndValue()
{
    FEdit->clear();
    QTest::keyClicks(FEdit.get(), "10");
    FEdit->SetKind(neBin);
    QCOMPARE(FEdit->text(), QString("10"));
    QCOMPARE(FEdit->Value(), 10);
    // From now on typing is read in base 2, and only 0 and 1 get through.
    QTest::keyClicks(FEdit.get(), "21");
    QCOMPARE(FEdit->text(), QString("101"));
    QCOMPARE(FEdit->Value(), 5);
}

void TestTumNumberEdit::emptyTextStaysEmpty()
{
    FEdit->clear();
    QTest::keyClicks(FEdit.get(), "7");
    QSignalSpy changed(FEdit.get(), &TumNumberEdit::Change);
    QTest::keyClick(FEdit.get(), Qt::Key_Backspace);
    QCOMPARE(FEdit->text(), QString());
    QCOMPARE(FEdit->Value(), 0);
    QCOMPARE(changed.count(), 1);
    // The empty text is not one to come back to: a refused paste brings back the text the
    // backspace was typed into.
    PasteOver("x");
    QCOMPARE(FEdit->text(), QString("7"));
}

QTEST_MAIN(TestTumNumberEdit)
#include "tst_TumNumberEdit.moc"
