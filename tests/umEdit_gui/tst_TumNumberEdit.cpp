#include "TumNumberEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QTest>

#include <memory>

class TestTumNumberEdit : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void construction();
    void textChanges_data();
    void textChanges();
    void refusedKeystrokeRestoresEverything_data();
    void refusedKeystrokeRestoresEverything();
    void acceptedKeystrokeRaisesOnChangeOnce();
    void keyFilter_data();
    void keyFilter();
    void valueWriter_data();
    void valueWriter();
    void maxValueWriter();
    void kindSwitchKeepsTextAndValue();
    void emptyTextStaysEmpty();

private:
    void Type(const QString &text, int key = 0, Qt::KeyboardModifiers modifiers = {});

    std::unique_ptr<TumNumberEdit> FEdit;
    // What OnChange saw: the text and Value at each call.
    QStringList FChanges;
    QList<int> FValues;
};

void TestTumNumberEdit::init()
{
    QLocale::setDefault(QLocale::c());
    FEdit = std::make_unique<TumNumberEdit>();
    FChanges.clear();
    FValues.clear();
    FEdit->SetOnChange([this](QObject *sender) {
        QCOMPARE(sender, FEdit.get());
        FChanges << FEdit->text();
        FValues << FEdit->Value();
    });
}

void TestTumNumberEdit::cleanup() { FEdit.reset(); }

void TestTumNumberEdit::Type(const QString &text, int key, Qt::KeyboardModifiers modifiers)
{
    // One key press as the window system delivers it: its key code and the character it types.
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(FEdit.get(), &press);
}

void TestTumNumberEdit::construction()
{
    // The first "0" comes before EditChanged is connected: nothing is remembered from it.
    QCOMPARE(FEdit->text(), QString("0"));
    QCOMPARE(FEdit->Value(), 0);
    QCOMPARE(FEdit->MaxValue(), 0);
    QCOMPARE(FEdit->Kind(), neDec);
    QCOMPARE(FEdit->AllowedChars(), std::string("0123456789"));
    QVERIFY(FEdit->LastText().isEmpty());
    QCOMPARE(FEdit->LastSelStart(), 0);
    QCOMPARE(FEdit->Alignment(), taLeftJustify);
}

void TestTumNumberEdit::textChanges_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("maxValue");
    QTest::addColumn<QString>("before"); // an accepted text first; "" keeps the fresh control
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("onChanges");

    // No bound: any 32-bit decimal integer, shown exactly as written.
    QTest::newRow("dec: -55 accepted as written") << int(neDec) << 0 << "7"
                                                  << "-55"
                                                  << "-55" << -55 << 1;
    QTest::newRow("dec: INT32_MIN accepted") << int(neDec) << 0 << "7"
                                             << "-2147483648"
                                             << "-2147483648" << INT32_MIN << 1;
    QTest::newRow("dec: 2147483648 out of range, put back") << int(neDec) << 0 << "7"
                                                            << "2147483648"
                                                            << "7" << 7 << 2;
    QTest::newRow("dec: trailing space refused") << int(neDec) << 0 << "7"
                                                 << "12 "
                                                 << "7" << 7 << 2;
    QTest::newRow("dec: 1-2 refused") << int(neDec) << 0 << "7"
                                      << "1-2"
                                      << "7" << 7 << 2;
    QTest::newRow("dec: leading spaces read") << int(neDec) << 0 << "7"
                                              << "  12"
                                              << "  12" << 12 << 1;
    QTest::newRow("dec: $FF read as hex by the decimal reader") << int(neDec) << 0 << "7"
                                                                << "$FF"
                                                                << "$FF" << 255 << 1;
    // Bound 255: value and text length both count.
    QTest::newRow("dec max 255: 256 refused") << int(neDec) << 255 << "25"
                                              << "256"
                                              << "25" << 25 << 2;
    QTest::newRow("dec max 255: 255 accepted") << int(neDec) << 255 << "25"
                                               << "255"
                                               << "255" << 255 << 1;
    QTest::newRow("dec max 255: 0255 longer than 255, refused") << int(neDec) << 255 << "25"
                                                                << "0255"
                                                                << "25" << 25 << 2;
    QTest::newRow("dec max 255: +50 accepted, '+' sorts before '2'") << int(neDec) << 255 << "25"
                                                                     << "+50"
                                                                     << "+50" << 50 << 1;
    QTest::newRow("dec max 255: -5 refused, negative") << int(neDec) << 255 << "25"
                                                       << "-5"
                                                       << "25" << 25 << 2;
    QTest::newRow("hex max 255: ff accepted") << int(neHex) << 255 << "A"
                                              << "ff"
                                              << "ff" << 255 << 1;
    QTest::newRow("hex max 255: FF accepted") << int(neHex) << 255 << "A"
                                              << "FF"
                                              << "FF" << 255 << 1;
    QTest::newRow("hex max 255: 100 refused") << int(neHex) << 255 << "A"
                                              << "100"
                                              << "A" << 10 << 2;
    QTest::newRow("hex max 255: 0FF refused, longer than FF") << int(neHex) << 255 << "A"
                                                              << "0FF"
                                                              << "A" << 10 << 2;
    QTest::newRow("bin max 255: eight ones accepted") << int(neBin) << 255 << "1"
                                                      << "11111111"
                                                      << "11111111" << 255 << 1;
    QTest::newRow("bin max 255: 256 refused") << int(neBin) << 255 << "1"
                                              << "100000000"
                                              << "1" << 1 << 2;
    QTest::newRow("max -1: every non-empty text refused") << int(neDec) << -1 << ""
                                                          << "5"
                                                          << "" << 0 << 2;
    // Nothing remembered yet: a refusal empties the text.
    QTest::newRow("refusal before any accepted change empties the text") << int(neDec) << 0 << ""
                                                                         << "x"
                                                                         << "" << 0 << 2;
    QTest::newRow("empty text: Value 0, stays empty") << int(neDec) << 0 << "7"
                                                      << ""
                                                      << "" << 0 << 1;
}

void TestTumNumberEdit::textChanges()
{
    QFETCH(int, kind);
    QFETCH(int, maxValue);
    QFETCH(QString, before);
    QFETCH(QString, written);
    QFETCH(QString, shown);
    QFETCH(int, value);
    QFETCH(int, onChanges);
    FEdit->SetKind(TumNumberEditKind(kind));
    FEdit->SetMaxValue(maxValue);
    if (!before.isEmpty()) {
        FEdit->setText(before);
        QCOMPARE(FEdit->text(), before);
    }
    FChanges.clear();
    FEdit->setText(written);
    QCOMPARE(FEdit->text(), shown);
    QCOMPARE(FEdit->Value(), value);
    QCOMPARE(FChanges.size(), onChanges);
}

void TestTumNumberEdit::refusedKeystrokeRestoresEverything_data()
{
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("typed");
    QTest::newRow("6 at the end: 256 > 255") << 2 << "6";
    QTest::newRow("9 at the start: 925 > 255") << 0 << "9";
    QTest::newRow("9 in the middle: 295 > 255") << 1 << "9";
}

void TestTumNumberEdit::refusedKeystrokeRestoresEverything()
{
    QFETCH(int, caret);
    QFETCH(QString, typed);
    FEdit->SetMaxValue(255);
    FEdit->setText("25");
    FEdit->setCursorPosition(caret);
    FChanges.clear();
    FValues.clear();
    Type(typed, Qt::Key_0 + typed.toInt());
    QCOMPARE(FEdit->text(), QString("25"));
    QCOMPARE(FEdit->Value(), 25);
    QCOMPARE(FEdit->cursorPosition(), caret);
    QVERIFY(!FEdit->hasSelectedText());
    // Raised for the put-back text (from inside the put-back), then once more.
    QCOMPARE(FChanges, QStringList({ "25", "25" }));
    QCOMPARE(FValues, QList<int>({ 25, 25 }));
    QCOMPARE(FEdit->LastText(), QString("25"));
    QCOMPARE(FEdit->LastSelStart(), caret);
}

void TestTumNumberEdit::acceptedKeystrokeRaisesOnChangeOnce()
{
    FEdit->SetMaxValue(255);
    FEdit->setText("25");
    FEdit->setCursorPosition(2);
    FChanges.clear();
    Type("5", Qt::Key_5);
    QCOMPARE(FEdit->text(), QString("255"));
    QCOMPARE(FEdit->Value(), 255);
    QCOMPARE(FChanges, QStringList({ "255" }));
    // LastText follows the accepted text; LastSelStart is the caret before the key.
    QCOMPARE(FEdit->LastText(), QString("255"));
    QCOMPARE(FEdit->LastSelStart(), 2);
}

void TestTumNumberEdit::keyFilter_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("after"); // text after the key, starting from "10" caret at end

    QTest::newRow("dec: digit passes") << int(neDec) << "7" << int(Qt::Key_7) << 0 << "107";
    QTest::newRow("dec: minus dropped") << int(neDec) << "-" << int(Qt::Key_Minus) << 0 << "10";
    QTest::newRow("dec: plus dropped") << int(neDec) << "+" << int(Qt::Key_Plus) << 0 << "10";
    QTest::newRow("dec: letter dropped") << int(neDec) << "a" << int(Qt::Key_A) << 0 << "10";
    QTest::newRow("dec: backspace passes")
        << int(neDec) << "\b" << int(Qt::Key_Backspace) << 0 << "1";
    QTest::newRow("hex: a passes") << int(neHex) << "a" << int(Qt::Key_A) << 0 << "10a";
    QTest::newRow("hex: F passes") << int(neHex) << "F" << int(Qt::Key_F) << 0 << "10F";
    QTest::newRow("hex: g dropped") << int(neHex) << "g" << int(Qt::Key_G) << 0 << "10";
    QTest::newRow("hex: backspace passes")
        << int(neHex) << "\b" << int(Qt::Key_Backspace) << 0 << "1";
    QTest::newRow("bin: 1 passes") << int(neBin) << "1" << int(Qt::Key_1) << 0 << "101";
    QTest::newRow("bin: 2 dropped") << int(neBin) << "2" << int(Qt::Key_2) << 0 << "10";
    QTest::newRow("bin: backspace passes")
        << int(neBin) << "\b" << int(Qt::Key_Backspace) << 0 << "1";
    // A character counts by its Windows-1251 code: Cyrillic a is 0xE0, not its Unicode low
    // byte 0x30 ('0').
    QTest::newRow("dec: Cyrillic a dropped, not taken for '0'")
        << int(neDec) << QString::fromUtf8("а") << 0 << 0 << "10";
    // Control characters other than backspace are dropped: Ctrl+V types character 22.
    QTest::newRow("dec: Ctrl+V (character 22) dropped, nothing pasted")
        << int(neDec) << "\x16" << int(Qt::Key_V) << int(Qt::ControlModifier) << "10";
    QTest::newRow("dec: Enter (character 13) dropped")
        << int(neDec) << "\r" << int(Qt::Key_Return) << 0 << "10";
    // Keys that type no character go to the edit as usual.
    QTest::newRow("dec: Home then digit: not a character")
        << int(neDec) << "" << int(Qt::Key_Home) << 0 << "510";
    QTest::newRow("dec: Delete, even with text 127, is no character")
        << int(neDec) << "\x7f" << int(Qt::Key_Delete) << 0 << "1";
}

void TestTumNumberEdit::keyFilter()
{
    QFETCH(int, kind);
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, after);
    QApplication::clipboard()->setText("7");
    FEdit->SetKind(TumNumberEditKind(kind));
    FEdit->setText("10");
    FEdit->setCursorPosition(2);
    if (key == Qt::Key_Delete)
        FEdit->setCursorPosition(1);
    Type(typed, key, Qt::KeyboardModifiers(modifiers));
    if (key == Qt::Key_Home)
        Type("5", Qt::Key_5);
    QCOMPARE(FEdit->text(), after);
    if (!typed.isEmpty() && key != Qt::Key_Delete) {
        // Every character, dropped or not, first remembers the text and caret.
        QCOMPARE(FEdit->LastSelStart(), 2);
    }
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
    FEdit->SetValue(written);
    QCOMPARE(FEdit->Value(), value);
    QCOMPARE(FEdit->text(), shown);
}

void TestTumNumberEdit::maxValueWriter()
{
    FEdit->SetValue(200);
    FEdit->SetMaxValue(100); // below Value: lowers it and rewrites the text
    QCOMPARE(FEdit->Value(), 100);
    QCOMPARE(FEdit->text(), QString("100"));
    FChanges.clear();
    FEdit->SetMaxValue(0); // no bound: nothing changes
    QCOMPARE(FEdit->Value(), 100);
    QCOMPARE(FEdit->text(), QString("100"));
    QVERIFY(FChanges.isEmpty());
    FEdit->SetMaxValue(500); // above Value: nothing changes
    QCOMPARE(FEdit->Value(), 100);
    // Writing the same text again changes nothing and raises nothing.
    FEdit->SetValue(100);
    QVERIFY(FChanges.isEmpty());
}

void TestTumNumberEdit::kindSwitchKeepsTextAndValue()
{
    FEdit->setText("10");
    FEdit->SetKind(neBin);
    QCOMPARE(FEdit->text(), QString("10"));
    QCOMPARE(FEdit->Value(), 10);
    QCOMPARE(FEdit->AllowedChars(), std::string("01"));
    // The next change is read as binary.
    FEdit->setCursorPosition(2);
    Type("1", Qt::Key_1);
    QCOMPARE(FEdit->text(), QString("101"));
    QCOMPARE(FEdit->Value(), 5);
}

void TestTumNumberEdit::emptyTextStaysEmpty()
{
    FEdit->setText("7");
    FEdit->setCursorPosition(1);
    FChanges.clear();
    Type("\b", Qt::Key_Backspace);
    QCOMPARE(FEdit->text(), QString());
    QCOMPARE(FEdit->Value(), 0);
    QCOMPARE(FChanges, QStringList({ "" }));
    // An empty text leaves LastText as the keystroke set it.
    QCOMPARE(FEdit->LastText(), QString("7"));
}

QTEST_MAIN(TestTumNumberEdit)
#include "tst_TumNumberEdit.moc"
