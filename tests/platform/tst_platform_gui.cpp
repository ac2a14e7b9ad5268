// SPDX-License-Identifier: MIT
// The window-side stand-ins: activation tracking, the error box, the input box, the
// dispatch point and the Russian texts of Qt's own dialogs and menus.

#include "core/Errors.h"
#include "platform/Dispatch.h"
#include "platform/FocusTracker.h"
#include "platform/InputBox.h"
#include "platform/QtTexts.h"
#include "tests/common/Activate.h"
#include "tests/common/ModalScript.h"

#include <QClipboard>
#include <QDialog>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

class TestPlatformGui : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Vestrel")); }

    void activationRule();
    void activationNotRestartedByItsOwnPrompt();
    void activationBeforeTheInputThatBroughtTheFocus_data();
    void activationBeforeTheInputThatBroughtTheFocus();
    void errorBoxText_data();
    void errorBoxText();
    void dispatchShowsBoxAndGoesOn();
    void inputBox_data();
    void inputBox();
    void inputBoxLooks();
    void qtTextsInRussian();
};

void TestPlatformGui::activationRule()
{
    QWidget main;
    QWidget other; // stands for the About window
    int entered = 0;
    connect(new TFocusTracker(&main), &TFocusTracker::Entered, [&] { ++entered; });

    Activate(&main);
    QCOMPARE(entered, 1); // first show

    // A modal dialog of the main window opening and closing does not count.
    {
        ModalScript script;
        script.Add(ModalScript::Ok());
        QMessageBox box(QMessageBox::Critical, "Vestrel", "x", QMessageBox::Ok, &main);
        box.exec();
        QCOMPARE(script.Answered(), 1);
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
    }
    QCOMPARE(entered, 1);

    // Focus to another window of the program and back counts, each time.
    Activate(&other);
    QCOMPARE(entered, 1);
    Activate(&main);
    QCOMPARE(entered, 2);
    Activate(&other);
    Activate(&main);
    QCOMPARE(entered, 3);

    // The program losing the focus (another application, minimising) and getting it back
    // does not count.
    emit qGuiApp->focusWindowChanged(nullptr);
    emit qGuiApp->focusWindowChanged(main.windowHandle());
    QCOMPARE(entered, 3);

    // A context menu over the main window opening and closing does not count.
    {
        QMenu menu(&main);
        menu.addAction(QStringLiteral("Copy"));
        menu.popup(main.mapToGlobal(QPoint(10, 10)));
        QVERIFY(menu.windowHandle());
        emit qGuiApp->focusWindowChanged(menu.windowHandle());
        menu.close();
        emit qGuiApp->focusWindowChanged(main.windowHandle());
    }
    QCOMPARE(entered, 3);

    // Coming back after the other window was closed and freed counts.
    Activate(&other);
    {
        auto *gone = new QWidget;
        Activate(gone);
        delete gone;
    }
    emit qGuiApp->focusWindowChanged(main.windowHandle());
    QCOMPARE(entered, 4);
}

void TestPlatformGui::activationNotRestartedByItsOwnPrompt()
{
    QWidget main;
    int entered = 0;
    ModalScript script;
    script.Add(ModalScript::Cancel());
    script.Add(ModalScript::Cancel());
    connect(new TFocusTracker(&main), &TFocusTracker::Entered, [&] {
        ++entered;
        InputBox(&main, "a", "first", "1");
        InputBox(&main, "b", "second", "2");
    });
    Activate(&main);
    QTRY_COMPARE(script.Answered(), 2);
    QCOMPARE(entered, 1);
    QVERIFY(script.Unexpected().isEmpty());
}

// A quick click reaches the program before the window system reports the focus change it
// causes: the activation must still run first, once, and a prompt it opens spends the click.
void TestPlatformGui::activationBeforeTheInputThatBroughtTheFocus_data()
{
    QTest::addColumn<bool>("opensPrompt");
    QTest::addColumn<int>("clicks");
    QTest::newRow("activation shows nothing: the click then does its work") << false << 1;
    QTest::newRow("activation opens a prompt: the click is spent") << true << 0;
}

void TestPlatformGui::activationBeforeTheInputThatBroughtTheFocus()
{
    QFETCH(bool, opensPrompt);
    QFETCH(int, clicks);
    QWidget main;
    auto *button = new QPushButton(QStringLiteral("About"), &main);
    QWidget other;
    ModalScript script;
    QStringList order;
    connect(new TFocusTracker(&main), &TFocusTracker::Entered, [&] {
        order << QStringLiteral("activation");
        if (opensPrompt && order.size() > 1)
            InputBox(&main, "a", "prompt", "1");
    });
    connect(button, &QPushButton::clicked, [&] { order << QStringLiteral("click"); });
    Activate(&main);
    Activate(&other);
    order.clear();
    order << QStringLiteral("start");
    if (opensPrompt)
        script.Add(ModalScript::Ok());

    QTest::mouseClick(button, Qt::LeftButton); // before any focus change arrives
    QCOMPARE(order.count(QStringLiteral("activation")), 1);
    QCOMPARE(order.count(QStringLiteral("click")), clicks);
    QCOMPARE(order.indexOf(QStringLiteral("activation")), 1);
    QCOMPARE(script.Answered(), opensPrompt ? 1 : 0);
    // The focus change that follows is not a second return.
    emit qGuiApp->focusWindowChanged(main.windowHandle());
    QCOMPARE(order.count(QStringLiteral("activation")), 1);
    QVERIFY(script.Unexpected().isEmpty());
}

void TestPlatformGui::errorBoxText_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter: period added") << "File not found"
                                          << "File not found.";
    QTest::newRow("digit: period added") << "I/O error 32"
                                         << "I/O error 32.";
    QTest::newRow("ends in a period: kept") << "Done."
                                            << "Done.";
    QTest::newRow("ends below the period: kept") << "a-"
                                                 << "a-";
    QTest::newRow("quote above the period: added") << "'x' is"
                                                   << "'x' is.";
    QTest::newRow("Cyrillic: added") << "ошибка"
                                     << "ошибка.";
    QTest::newRow("empty stays empty") << ""
                                       << "";
}

void TestPlatformGui::errorBoxText()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(ErrorBoxText(message), shown);
}

void TestPlatformGui::dispatchShowsBoxAndGoesOn()
{
    QWidget main;
    Activate(&main);
    ModalScript script;
    QString caption, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    script.Add([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        caption = box->windowTitle();
        text = box->text();
        icon = box->icon();
        buttons = static_cast<int>(box->buttons().size());
        box->button(QMessageBox::Ok)->click();
    });
    int before = 0, after = 0;
    Dispatch(&main, [&] {
        before = 1;
        throw EInOutError(2);
        after = 1; // never reached
    });
    QCOMPARE(script.Answered(), 1);
    QCOMPARE(caption, QStringLiteral("Vestrel"));
    QCOMPARE(text, QStringLiteral("File not found."));
    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(buttons, 1);
    QCOMPARE(before, 1); // what ran before the error stays done
    QCOMPARE(after, 0);
    QTRY_VERIFY(main.isActiveWindow()); // the window has the keyboard back

    // A handler that does not throw shows nothing.
    Dispatch(&main, [] {});
    QCOMPARE(script.Seen().size(), 1);
}

void TestPlatformGui::inputBox_data()
{
    QTest::addColumn<int>("action"); // 0 type+OK, 1 Cancel, 2 Escape, 3 close box, 4 Enter
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("result");
    QTest::newRow("OK gives the typed text (it replaces the selected default)") << 0 << "KO85UR"
                                                                                << "KO85UR";
    QTest::newRow("OK on an emptied field gives empty") << 0 << ""
                                                        << "";
    QTest::newRow("Cancel gives the default") << 1 << ""
                                              << "def";
    QTest::newRow("Escape gives the default") << 2 << ""
                                              << "def";
    QTest::newRow("close box gives the default") << 3 << ""
                                                 << "def";
    QTest::newRow("Enter presses OK with the default") << 4 << ""
                                                       << "def";
}

void TestPlatformGui::inputBox()
{
    QFETCH(int, action);
    QFETCH(QString, typed);
    QFETCH(QString, result);
    QWidget main;
    Activate(&main);
    ModalScript script;
    script.Add([&](QWidget *modal) {
        auto *edit = qobject_cast<QLineEdit *>(modal->focusWidget());
        QVERIFY(edit);
        if (action == 0) {
            if (typed.isEmpty())
                edit->clear();
            else
                QTest::keyClicks(edit, typed);
            static_cast<QDialog *>(modal)->accept();
        } else if (action == 1) {
            static_cast<QDialog *>(modal)->reject();
        } else if (action == 2) {
            QTest::keyClick(edit, Qt::Key_Escape);
        } else if (action == 3) {
            modal->close();
        } else {
            QTest::keyClick(edit, Qt::Key_Return);
        }
    });
    QCOMPARE(InputBox(&main, "cap", "prompt", "def"), result);
    QCOMPARE(script.Answered(), 1);
}

void TestPlatformGui::inputBoxLooks()
{
    QWidget main;
    Activate(&main);
    ModalScript script;
    QString caption, prompt, fieldText, selected;
    int maxLength = 0;
    bool okDefault = false;
    script.Add([&](QWidget *modal) {
        caption = modal->windowTitle();
        prompt = modal->findChild<QLabel *>()->text();
        auto *edit = qobject_cast<QLineEdit *>(modal->focusWidget());
        fieldText = edit->text();
        selected = edit->selectedText();
        maxLength = edit->maxLength();
        for (auto *b : modal->findChildren<QPushButton *>())
            if (b->text() == u"OK")
                okDefault = b->isDefault();
        static_cast<QDialog *>(modal)->reject();
    });
    InputBox(&main, "144 MHz", "Количество очков за километр на 144 MHz", "2");
    QCOMPARE(caption, QStringLiteral("144 MHz"));
    QCOMPARE(prompt, QStringLiteral("Количество очков за километр на 144 MHz"));
    QCOMPARE(fieldText, QStringLiteral("2"));
    QCOMPARE(selected, QStringLiteral("2"));
    QCOMPARE(maxLength, 255);
    QVERIFY(okDefault);
}

// The entry box's context menu spoke English in a Russian window.
void TestPlatformGui::qtTextsInRussian()
{
    QVERIFY(InstallQtTranslations());
    QLineEdit edit;
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList texts;
    for (const QAction *a : menu->actions())
        if (!a->isSeparator())
            texts.append(a->text().section(u'\t', 0, 0));
    QVERIFY2(texts.contains(QStringLiteral("В&ставить")), qPrintable(texts.join(u'|')));
    // The program's own texts stay as they are.
    QMessageBox::StandardButton answer {};
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        QCOMPARE(box->button(QMessageBox::Ok)->text(), QStringLiteral("OK"));
        box->accept();
        answer = QMessageBox::Ok;
    });
    ShowErrorBox(nullptr, QStringLiteral("x"));
    QCOMPARE(answer, QMessageBox::Ok);
}

QTEST_MAIN(TestPlatformGui)
#include "tst_platform_gui.moc"
