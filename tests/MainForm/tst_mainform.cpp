// SPDX-License-Identifier: MIT
// The main window at work, driven as the operator drives it: start-up and the settings
// prompts, the own position, correspondents typed into the entry box, point counting, the
// activation rule and the About round trip.

#include "About/TForm2.h"
#include "MainForm/MainForm.h"
#include "MainForm/TForm1.h"
#include "platform/PlatformTypes.h"
#include "tests/common/ModalScript.h"
#include "umEdit/TumEdit.h"
#include "umEdit/TumNumberEdit.h"
#include "widgets/TLMDEdit.h"
#include "widgets/TRadioGroup.h"

#include <QAccessible>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

#include <sys/fsuid.h>
#include <unistd.h>

namespace {

TForm1 *Form1 = nullptr; // the window under test, made by each test

const QByteArray JO62QM = "JO62QM\r\n2\r\n8\r\n20\r\n";

void WriteIni(const QByteArray &bytes)
{
    QFile f(QStringLiteral("Vestrel.ini"));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray ReadIni()
{
    QFile f(QStringLiteral("Vestrel.ini"));
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    return f.readAll();
}

// The texts of a row of boxes and its label: "55 43 44 с.ш.".
QString Row(TumNumberEdit *deg, TumNumberEdit *min, TumNumberEdit *sec, QLabel *label)
{
    return deg->text() + u' ' + min->text() + u' ' + sec->text() + u' ' + label->text();
}

QString OwnLat()
{
    return Row(Form1->umNumberEdit1, Form1->umNumberEdit2, Form1->umNumberEdit3, Form1->Label5);
}
QString OwnLon()
{
    return Row(Form1->umNumberEdit4, Form1->umNumberEdit5, Form1->umNumberEdit6, Form1->Label9);
}
QString CorrLat()
{
    return Row(Form1->umNumberEdit7, Form1->umNumberEdit8, Form1->umNumberEdit9, Form1->Label18);
}
QString CorrLon()
{
    return Row(Form1->umNumberEdit10, Form1->umNumberEdit11, Form1->umNumberEdit12, Form1->Label19);
}

void Type(const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(Form1->LMDEdit1, &press);
    }
}

void Enter() { QTest::keyClick(Form1->LMDEdit1, Qt::Key_Return); }

void PickBand(int index)
{
    // Click on the button's circle: a radio button takes clicks on its circle and caption.
    QTest::mouseClick(Form1->RadioGroup1->Button(index), Qt::LeftButton, {}, QPoint(8, 8));
}

// Gives w the keyboard focus and waits until the program's focus window is w's. (A window
// owned by the main window shares its activation, so isActiveWindow() cannot tell.)
void Focus(QWidget *w)
{
    w->activateWindow();
    QTRY_COMPARE(QGuiApplication::focusWindow(), w->windowHandle());
}

void ActivateMain() { Focus(Form1); }

// The steps of a script from words: "cancel", "ok" (the offered text, or the error box's OK),
// "ok:TEXT" (TEXT typed over the offered text). The text each prompt offers is added to offered.
void Answer(ModalScript &script, const QStringList &answers, QStringList *offered = nullptr)
{
    for (const QString &answer : answers) {
        ModalScript::Step step = answer == u"cancel" ? ModalScript::Cancel()
            : answer.startsWith(u"ok:")              ? ModalScript::TypeAndOk(answer.mid(3))
                                                     : ModalScript::Ok();
        script.Add([offered, step](QWidget *modal) {
            if (auto *field = qobject_cast<QLineEdit *>(modal->focusWidget()); field && offered)
                offered->append(field->text());
            step(modal);
        });
    }
}

} // namespace

class TestMainForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void initialLook();
    void ownPositionFromFile_data();
    void ownPositionFromFile();
    void correspondent_data();
    void correspondent();
    void enterWithShortTextEvaluatesNothing();
    void shortOwnLocatorHasNoPosition();
    void swallowedKeys_data();
    void swallowedKeys();
    void inputMethodTextIsFiltered();
    void everyInsertionPathIsFiltered_data();
    void everyInsertionPathIsFiltered();
    void typingReachesTheEntryBox_data();
    void typingReachesTheEntryBox();
    void cuesInsteadOfSilence();
    void shortcutsReachTheButtons();
    void pointsFollowTheBand();
    void negativePoints();
    void pointSwitchStates();
    void bandConversionErrorKeepsState();
    void firstStartCancelEverywhere();
    void firstStartAnswersAreCutAndUpperCased();
    void firstStartFromTheMenuSavesInTheUserFolder();
    void settingsButtonRewritesAndShowsAtOnce();
    void writeProtectedFileReportsAndKeepsAll();
    void failedSaveKeepsTheFilesValues();
    void answerWithoutCp1251FormShowsAsStored();
    void returnFromAnotherWindowReloadsAndReevaluates();
    void applicationSwitchRereadsNothing();
    void aboutRoundTrip();
    void aboutBeforeAnyCorrespondent();
    void userLocaleSeparator();
    void disabledBandsLookDisabled();
    void noOwnPositionNoDistance();
    void reevaluationKeepsNumbersTogether();
    void upperCasingIgnoresTheLocale();
    void bandByArrowGivesFocusBack();
    void settingsChangeCountsAtOnce_data();
    void settingsChangeCountsAtOnce();
    void settingsPromptsReadTheFileAgain_data();
    void settingsPromptsReadTheFileAgain();
    void tickedBandIsTheFigureInUse_data();
    void tickedBandIsTheFigureInUse();
    void figurePrompts_data();
    void figurePrompts();
    void editingKeysReachTheEntryBox_data();
    void editingKeysReachTheEntryBox();
    void longEntryTextGetsACue();
    void promptsReadLettersByKeyPlace();
    void aboutTakesTheShortLocatorCue();
    void iniInAMissingFolderNamesIt();
    void emptyOwnLocatorCueSaysNothingWasComputed();

private:
    void Start(const QByteArray &ini);
    // Starts with JO62QM and scores KO85UR on 144 MHz: 3230 points.
    void StartScoringKO85UR();
    // Runs step in a folder nobody may write to, as an ordinary user (root writes anything).
    void InReadOnlyFolder(const std::function<void()> &step);
    // An evaluated KO85UR, then the focus in another window while the own locator in the file
    // changes to KO85UR.
    void LeaveWhileOwnLocatorChanges(QWidget &other);

    QString FOldDir;
    QTemporaryDir *FDir = nullptr;
};

void TestMainForm::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("Vestrel"));
    QApplication::setCursorFlashTime(0);
    FOldDir = QDir::currentPath();
}

void TestMainForm::init()
{
    QLocale::setDefault(QLocale::c());
    FDir = new QTemporaryDir;
    QVERIFY(QDir::setCurrent(FDir->path()));
}

void TestMainForm::cleanup()
{
    delete Form1;
    Form1 = nullptr;
    QDir::setCurrent(FOldDir);
    delete FDir;
    FDir = nullptr;
}

void TestMainForm::Start(const QByteArray &ini)
{
    if (!ini.isNull())
        WriteIni(ini);
    Form1 = new TForm1;
    Form1->show();
    ActivateMain();
}

void TestMainForm::StartScoringKO85UR()
{
    Start(JO62QM);
    Type("KO85UR");
    Enter();
    Form1->CheckBox1->click();
    PickBand(0);
    QCOMPARE(Form1->umNumberEdit14->text(), QStringLiteral("3230"));
}

void TestMainForm::InReadOnlyFolder(const std::function<void()> &step)
{
    QFile::setPermissions(FDir->path(),
        QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup
            | QFile::ExeGroup);
    const bool root = geteuid() == 0;
    if (root)
        setfsuid(65534);
    step();
    if (root)
        setfsuid(0);
    QFile::setPermissions(FDir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestMainForm::LeaveWhileOwnLocatorChanges(QWidget &other)
{
    Start(JO62QM);
    Type("KO85UR");
    Enter();
    other.show();
    Focus(&other);
    WriteIni("KO85UR\r\n2\r\n8\r\n20\r\n");
}

void TestMainForm::initialLook()
{
    Form1 = new TForm1;
    for (auto *box : Form1->findChildren<TumNumberEdit *>())
        QCOMPARE(box->text(), QStringLiteral("0"));
    QCOMPARE(Form1->findChildren<TumNumberEdit *>().size(), 13);
    QCOMPARE(Form1->umEdit3->text(), QStringLiteral("0"));
    QVERIFY(Form1->umEdit1->text().isEmpty());
    QVERIFY(Form1->umEdit2->text().isEmpty());
    QVERIFY(Form1->LMDEdit1->text().isEmpty());
    for (QLabel *l : { Form1->Label5, Form1->Label9, Form1->Label18, Form1->Label19 })
        QVERIFY(l->text().isEmpty());
    QVERIFY(Form1->Label10->isHidden());
    QVERIFY(Form1->umNumberEdit14->isHidden());
    QVERIFY(!Form1->RadioGroup1->isEnabled());
    QCOMPARE(Form1->RadioGroup1->ItemIndex(), -1);
    QVERIFY(!Form1->CheckBox1->isChecked());
}

void TestMainForm::ownPositionFromFile_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("shownLocator");
    QTest::addColumn<QString>("lat");
    QTest::addColumn<QString>("lon");
    QTest::newRow("KO85UR: 44 seconds of latitude from the extended roundings")
        << QByteArray("KO85UR\r\n2\r\n8\r\n20\r\n") << "KO85UR"
        << "55 43 44 с.ш."
        << "37 42 30 в.д.";
    QTest::newRow("south and east: unsigned numbers, label tells")
        << QByteArray("QF56OD\r\n") << "QF56OD"
        << "33 51 14 ю.ш."
        << "151 12 30 в.д.";
    QTest::newRow("FF10AA: south and west") << QByteArray("FF10AA\r\n") << "FF10AA"
                                            << "39 58 44 ю.ш."
                                            << "77 57 29 з.д.";
    QTest::newRow("II99XX: 0 degrees, labels by the sign of the angle")
        << QByteArray("II99XX\r\n") << "II99XX"
        << "0 1 15 ю.ш."
        << "0 2 30 з.д.";
    // Decoded as stored, ko85ur put the own station 6039 km from JO62QM.
    QTest::newRow("lower case: decoded as the capitals shown")
        << QByteArray("ko85ur\r\n") << "KO85UR"
        << "55 43 44 с.ш."
        << "37 42 30 в.д.";
    QTest::newRow("LF line ends, as Linux editors write them")
        << QByteArray("KO85UR\n2\n8\n20\n") << "KO85UR"
        << "55 43 44 с.ш."
        << "37 42 30 в.д.";
}

void TestMainForm::ownPositionFromFile()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, shownLocator);
    QFETCH(QString, lat);
    QFETCH(QString, lon);
    Start(ini);
    QCOMPARE(Form1->umEdit1->text(), shownLocator);
    QCOMPARE(OwnLat(), lat);
    QCOMPARE(OwnLon(), lon);
    QCOMPARE(ReadIni(), ini); // loading never writes
    QVERIFY(Form1->LMDEdit1->hasFocus());
}

void TestMainForm::correspondent_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("lat");
    QTest::addColumn<QString>("lon");
    QTest::addColumn<QString>("distance");
    QTest::addColumn<QString>("last");
    QTest::newRow("lower case typed, upper-cased on Enter") << "ko85ur"
                                                            << "55 43 44 с.ш."
                                                            << "37 42 30 в.д."
                                                            << "1615.281"
                                                            << "KO85UR";
    QTest::newRow("longer text: six decoded, all kept as the last correspondent") << "KO85UR12"
                                                                                  << "55 43 44 с.ш."
                                                                                  << "37 42 30 в.д."
                                                                                  << "1615.281"
                                                                                  << "KO85UR12";
    QTest::newRow("from 10000 km the third decimal is 0") << "QF56OD"
                                                          << "33 51 14 ю.ш."
                                                          << "151 12 30 в.д."
                                                          << "16085.830"
                                                          << "QF56OD";
    QTest::newRow("neighbouring subsquare") << "JO62QN"
                                            << "52 33 45 с.ш."
                                            << "13 22 30 в.д."
                                            << "4.630"
                                            << "JO62QN";
    QTest::newRow("next square east") << "JO72QM"
                                      << "52 31 15 с.ш."
                                      << "15 22 30 в.д."
                                      << "135.235"
                                      << "JO72QM";
    QTest::newRow("own locator: 0.000, never NaN") << "JO62QM"
                                                   << "52 31 15 с.ш."
                                                   << "13 22 30 в.д."
                                                   << "0.000"
                                                   << "JO62QM";
}

void TestMainForm::correspondent()
{
    QFETCH(QString, typed);
    QFETCH(QString, lat);
    QFETCH(QString, lon);
    QFETCH(QString, distance);
    QFETCH(QString, last);
    Start(JO62QM);
    Type(typed);
    QCOMPARE(Form1->LMDEdit1->text(), typed.toUpper()); // the box's upper-case style
    Enter();
    QCOMPARE(CorrLat(), lat);
    QCOMPARE(CorrLon(), lon);
    QCOMPARE(Form1->umEdit3->text(), distance);
    QCOMPARE(Form1->umEdit2->text(), last);
    QVERIFY(Form1->LMDEdit1->text().isEmpty());
    QVERIFY(Form1->LMDEdit1->hasFocus());
    // The own position is untouched.
    QCOMPARE(OwnLat(), QStringLiteral("52 31 15 с.ш."));
}

void TestMainForm::enterWithShortTextEvaluatesNothing()
{
    Start(JO62QM);
    Type("KO85UR");
    Enter();
    Type("qf56");
    Enter();
    // The results on view stay; the text stays for the operator to finish.
    QCOMPARE(Form1->LMDEdit1->text(), QStringLiteral("QF56"));
    QCOMPARE(Form1->umEdit2->text(), QStringLiteral("KO85UR"));
    QCOMPARE(Form1->umEdit3->text(), QStringLiteral("1615.281"));
    QCOMPARE(CorrLat(), QStringLiteral("55 43 44 с.ш."));
    QVERIFY(Form1->LMDEdit1->hasFocus());
    Type("od");
    Enter();
    QCOMPARE(Form1->umEdit2->text(), QStringLiteral("QF56OD"));
    // Enter on an empty box changes nothing either.
    Enter();
    QCOMPARE(Form1->umEdit2->text(), QStringLiteral("QF56OD"));
    // The caret stays where the operator left it, to put in what is missing.
    Type("KO5UR");
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(Form1->LMDEdit1, Qt::Key_Left);
    Enter();
    Type("8");
    QCOMPARE(Form1->LMDEdit1->text(), QStringLiteral("KO85UR"));
}

void TestMainForm::shortOwnLocatorHasNoPosition()
{
    Start("KO85\r\n2\r\n8\r\n20\r\n");
    QCOMPARE(Form1->umEdit1->text(), QStringLiteral("KO85"));
    QCOMPARE(OwnLat(), QStringLiteral("0 0 0 "));
    QCOMPARE(OwnLon(), QStringLiteral("0 0 0 "));
    Form1->CheckBox1->click();
    PickBand(0);
    Type("JO62QM");
    Enter();
    // The correspondent is shown; with no own position there is no distance.
    QCOMPARE(CorrLat(), QStringLiteral("52 31 15 с.ш."));
    QCOMPARE(Form1->umEdit2->text(), QStringLiteral("JO62QM"));
    QVERIFY(Form1->umEdit3->text().isEmpty());
    QCOMPARE(Form1->QRB, 0.0);
    QCOMPARE(Form1->umNumberEdit14->text(), QStringLiteral("0"));
    QVERIFY(Form1->LMDEdit1->text().isEmpty());
}

void TestMainForm::swallowedKeys_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("minus") << "-";
    QTest::newRow("space") << " ";
    QTest::newRow("Cyrillic letter") << "ж";
    QTest::newRow("punctuation") << ",";
    QTest::newRow("Ctrl+V (character 22): no paste") << "\x16";
    QTest::newRow("tab character") << "\t";
}

void TestMainForm::swallowedKeys()
{
    QFETCH(QString, key);
    Start(JO62QM);
    Type("KO8");
    Type(key);
    QCOMPARE(Form1->LMDEdit1->text(), QStringLiteral("KO8"));
    QTest::keyClick(Form1->LMDEdit1, Qt::Key_Backspace);
    QCOMPARE(Form1->LMDEdit1->text(), QStringLiteral("KO"));
    QVERIFY(Form1->LMDEdit1->hasFocus());
}

void TestMainForm::inputMethodTextIsFiltered()
{
    // Text committed by an input method passes the same key filter as typed text.
    Start(JO62QM);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("ж -k8"));
    QApplication::sendEvent(Form1->LMDEdit1, &commit);
    QCOMPARE(Form1->LMDEdit1->text(), QStringLiteral("K8"));
}

// The context menu's Paste put " ko85ur" into the box unfiltered (7163.006 km from JO62QM);
// every way text comes in must pass the one filter.
void TestMainForm::everyInsertionPathIsFiltered_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kept");
    const QString copied = QStringLiteral(" ko85ur");
    for (const char *path : { "typed", "Ctrl+V", "Shift+Insert", "context menu Paste",
             "middle button", "drop", "input method", "set by the program" })
        QTest::newRow(path) << path << copied << "KO85UR";
    QTest::newRow("context menu Paste, Cyrillic and punctuation dropped")
        << "context menu Paste" << QStringLiteral("ко 72/qm") << "72QM";
}

void TestMainForm::everyInsertionPathIsFiltered()
{
    QFETCH(QString, path);
    QFETCH(QString, text);
    QFETCH(QString, kept);
    Start(JO62QM);
    TLMDEdit *box = Form1->LMDEdit1;
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (path == u"typed") {
        Type(text);
    } else if (path == u"Ctrl+V" || path == u"Shift+Insert") {
        clipboard->setText(text);
        if (path == u"Ctrl+V")
            QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        else
            QTest::keyClick(box, Qt::Key_Insert, Qt::ShiftModifier);
    } else if (path == u"context menu Paste") {
        clipboard->setText(text);
        QContextMenuEvent open(
            QContextMenuEvent::Mouse, QPoint(5, 5), box->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(box, &open);
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        // The menu's own action, found by its text as the user reads it.
        const QString paste = QCoreApplication::translate("QLineEdit", "&Paste");
        QAction *action = nullptr;
        for (QAction *a : menu->actions())
            if (a->text().section(u'\t', 0, 0) == paste)
                action = a;
        QVERIFY(action);
        action->trigger();
        menu->close();
    } else if (path == u"middle button") {
        if (!clipboard->supportsSelection())
            QSKIP("this platform has no selection to paste");
        clipboard->setText(text, QClipboard::Selection);
        QTest::mouseClick(box, Qt::MiddleButton);
    } else if (path == u"drop") {
        QMimeData data;
        data.setText(text);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Straight to the box: the application passes a drop on only during a drag it runs.
        static_cast<QObject *>(box)->event(&drop);
    } else if (path == u"input method") {
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(box, &commit);
    } else {
        box->setText(text);
    }
    QCOMPARE(box->text(), kept);
    Enter();
    if (kept.size() < 6)
        return;
    QCOMPARE(Form1->umEdit3->text(), QStringLiteral("1615.281"));
    QCOMPARE(Form1->umEdit2->text(), QStringLiteral("KO85UR"));
}

// After a click on a display box, on the band already chosen, or after an error box the
// next locator and its Enter went nowhere.
void TestMainForm::typingReachesTheEntryBox_data()
{
    QTest::addColumn<QString>("focus");
    QTest::newRow("a display box clicked") << "display box";
    QTest::newRow("the chosen band clicked again") << "chosen band";
    QTest::newRow("an error box closed over the bands") << "error box";
}

void TestMainForm::typingReachesTheEntryBox()
{
    QFETCH(QString, focus);
    Start("JO62QM\r\n2\r\n8 \r\n20\r\n");
    Form1->CheckBox1->click();
    PickBand(0);
    if (focus == u"display box") {
        QTest::mouseClick(Form1->umEdit3, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), Form1->umEdit3);
        // Still selectable and copyable.
        QTest::keyClick(Form1->umEdit3, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(Form1->umEdit3, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("0"));
        QCOMPARE(QApplication::focusWidget(), Form1->umEdit3);
    } else if (focus == u"chosen band") {
        PickBand(0);
        QCOMPARE(QApplication::focusWidget(), Form1->RadioGroup1->Button(0));
    } else {
        ModalScript script;
        script.Add(ModalScript::Ok());
        PickBand(1); // "8 " is no integer: an error box
        QTRY_COMPARE(script.Answered(), 1);
        QTRY_COMPARE(QApplication::focusWidget(), Form1->RadioGroup1->Button(1));
    }
    QWidget *focused = QApplication::focusWidget();
    QVERIFY(focused != Form1->LMDEdit1);
    // Each key goes where the window system sends it: to the focused control.
    for (const char c : QByteArray("ko85ur"))
        QTest::keyClick(QApplication::focusWidget(), c);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(Form1->umEdit2->text(), QStringLiteral("KO85UR"));
    QCOMPARE(Form1->umEdit3->text(), QStringLiteral("1615.281"));
    QVERIFY(Form1->LMDEdit1->hasFocus());
}

// A short Enter and a text outside AA00AA..RR99XX passed in silence; the numbers are still
// shown as computed, and the cue goes with the next good value.
void TestMainForm::cuesInsteadOfSilence()
{
    const auto warned = [](QWidget *box) { return !box->accessibleDescription().isEmpty(); };
    Start("ZZ00AA\r\n2\r\n8\r\n20\r\n");
    QVERIFY(warned(Form1->umEdit1));
    QCOMPARE(Form1->umEdit1->toolTip(), Form1->umEdit1->accessibleDescription());
    QCOMPARE(Form1->umEdit1->FontColor(), Colors::clYellow());
    QVERIFY(!Form1->Label5->text().isEmpty()); // computed as given
    QVERIFY(!warned(Form1->LMDEdit1));

    Type("KO85");
    Enter();
    QVERIFY(warned(Form1->LMDEdit1));
    QCOMPARE(Form1->LMDEdit1->toolTip(), Form1->LMDEdit1->accessibleDescription());
    QCOMPARE(Form1->LMDEdit1->palette().color(QPalette::Text), Colors::clYellow());
    QCOMPARE(Form1->LMDEdit1->text(), QStringLiteral("KO85")); // kept for finishing
    Type("U");
    QVERIFY(!warned(Form1->LMDEdit1));
    QCOMPARE(Form1->LMDEdit1->palette().color(QPalette::Text), Colors::clLime());
    Type("R");
    Enter();
    QVERIFY(!warned(Form1->umEdit2));

    Type("KZ85UR");
    Enter();
    QVERIFY(warned(Form1->umEdit2));
    QCOMPARE(Form1->umEdit2->text(), QStringLiteral("KZ85UR"));
    QVERIFY(!Form1->umEdit3->text().isEmpty()); // the distance as computed

    WriteIni(JO62QM);
    QVERIFY(Form1->LoadSettings());
    Form1->ShowMyPosition();
    QVERIFY(!warned(Form1->umEdit1));
    QCOMPARE(Form1->umEdit1->FontColor(), Colors::clLime());
    QCOMPARE(Form1->umEdit1->toolTip(), QStringLiteral("Мой WW-Locator"));
}

// The point-counting box and the picture buttons are out of the Tab order; their keys reach
// them from the entry box.
void TestMainForm::shortcutsReachTheButtons()
{
    Start(JO62QM);
    // Screen readers see the windows as frames named by their captions.
    QAccessibleInterface *frame = QAccessible::queryAccessibleInterface(Form1);
    QCOMPARE(frame->role(), QAccessible::Window);
    QCOMPARE(frame->text(QAccessible::Name), Form1->windowTitle());
    QTest::keyClick(Form1->LMDEdit1, Qt::Key_F3);
    QVERIFY(Form1->CheckBox1->isChecked());
    QVERIFY(Form1->RadioGroup1->isEnabled());
    QVERIFY(Form1->LMDEdit1->hasFocus());
    QTest::keyClick(Form1->LMDEdit1, Qt::Key_F1);
    QTRY_VERIFY(Form1->Form2 && Form1->Form2->isVisible());
    frame = QAccessible::queryAccessibleInterface(Form1->Form2);
    QCOMPARE(frame->role(), QAccessible::Window);
    QCOMPARE(frame->text(QAccessible::Name), QStringLiteral("Автора!"));
    Form1->Form2->BitBtn1->click();
    ActivateMain();
    ModalScript script;
    for (int i = 0; i < 4; ++i)
        script.Add(ModalScript::Ok());
    QTest::keyClick(Form1->LMDEdit1, Qt::Key_F2);
    QCOMPARE(script.Answered(), 4);
    ActivateMain();
    QTest::keyClick(Form1->LMDEdit1, Qt::Key_Q, Qt::ControlModifier);
    QVERIFY(!Form1->isVisible());
}

void TestMainForm::pointsFollowTheBand()
{
    Start(JO62QM);
    Type("ko85ur");
    Enter();
    QCOMPARE(Form1->umNumberEdit14->text(), QStringLiteral("0")); // no band yet
    Form1->CheckBox1->click();
    QVERIFY(Form1->umNumberEdit14->isHidden());
    PickBand(0);
    QCOMPARE(Form1->umNumberEdit14->text(), QStringLiteral("3230"));
    QVERIFY(Form1->umNumberEdit14->isVisible());
    QVERIFY(Form1->Label10->isVisible());
    PickBand(1);
    QCOMPARE(Form1->umNumberEdit14->text(), QStringLiteral("12920"));
    PickBand(2);
    QCOMPARE(Form1->umNumberEdit14->text(), QStringLiteral("32300"));
    QVERIFY(Form1->LMDEdit1->hasFocus());
    // The next correspondent's points come at once with the band kept.
    Type("JO62QM");
    Enter();
    QCOMPARE(Form1->umNumberEdit14->text(), QStringLiteral("0"));
}

void TestMainForm::negativePoints()
{
    Start("JO62QM\r\n-3\r\n8\r\n20\r\n");
    Type("KO85UR");
    Enter();
    Form1->CheckBox1->click();
    PickBand(0);
    QCOMPARE(Form1->umNumberEdit14->text(), QStringLiteral("-4845"));
}

void TestMainForm::pointSwitchStates()
{
    Start(JO62QM);
    Type("KO85UR");
    Enter();
    Form1->CheckBox1->click(); // Off -> On, no band
    QVERIFY(Form1->RadioGroup1->isEnabled());
    QCOMPARE(Form1->RadioGroup1->ItemIndex(), -1);
    QVERIFY(Form1->Label10->isHidden());
    PickBand(1); // On, band
    QCOMPARE(Form1->PointsPerKm, 8);
    Form1->CheckBox1->click(); // back to Off
    QVERIFY(!Form1->RadioGroup1->isEnabled());
    QCOMPARE(Form1->RadioGroup1->ItemIndex(), -1);
    QVERIFY(Form1->Label10->isHidden());
    QVERIFY(Form1->umNumberEdit14->isHidden());
    QCOMPARE(Form1->PointsPerKm, 8); // clearing is no choice of band
    Form1->CheckBox1->click(); // On again: still hidden, nothing chosen
    QVERIFY(Form1->umNumberEdit14->isHidden());
    QCOMPARE(Form1->RadioGroup1->ItemIndex(), -1);
    QVERIFY(Form1->LMDEdit1->hasFocus());
    PickBand(0);
    QCOMPARE(Form1->umNumberEdit14->text(), QStringLiteral("3230"));
}

void TestMainForm::bandConversionErrorKeepsState()
{
    Start("JO62QM\r\n2\r\n8 \r\n\r\n");
    Type("KO85UR");
    Enter();
    Form1->CheckBox1->click();
    PickBand(0);
    QCOMPARE(Form1->umNumberEdit14->text(), QStringLiteral("3230"));

    ModalScript script;
    script.Add(ModalScript::Ok());
    script.Add(ModalScript::Ok());
    PickBand(1); // "8 ": a trailing blank is no integer
    QTRY_COMPARE(script.Answered(), 1);
    QCOMPARE(script.Seen().value(0), QStringLiteral("Vestrel|'8 ' is not a valid integer value."));
    QCOMPARE(Form1->PointsPerKm, 2);
    QCOMPARE(Form1->umNumberEdit14->text(), QStringLiteral("3230"));
    // The tick goes back to the band whose figure is in use.
    QCOMPARE(Form1->RadioGroup1->ItemIndex(), 0);

    Form1->CheckBox1->click();
    Form1->CheckBox1->click(); // hidden again
    PickBand(2); // empty text
    QTRY_COMPARE(script.Answered(), 2);
    QCOMPARE(script.Seen().value(1), QStringLiteral("Vestrel|'' is not a valid integer value."));
    QVERIFY(Form1->umNumberEdit14->isHidden()); // visibility as it was
    QVERIFY(script.Unexpected().isEmpty());
    // The program goes on.
    ActivateMain();
    Form1->LMDEdit1->setFocus();
    Type("JO62QN");
    Enter();
    QCOMPARE(Form1->umEdit3->text(), QStringLiteral("4.630"));
}

void TestMainForm::firstStartFromTheMenuSavesInTheUserFolder()
{
    // Started from the menu (--xdg), the settings go to the user's configuration folder, which
    // is made at the first save: not to the working folder, which may be "/" ("File access
    // denied." and an empty window at every start).
    QTemporaryDir config;
    const QString path = config.filePath(QStringLiteral("vestrel/Vestrel.ini"));
    ModalScript script;
    for (int i = 0; i < 4; ++i)
        script.Add(ModalScript::Cancel());
    Form1 = new TForm1;
    Form1->SetSettingsLocation({ QFile::encodeName(path).toStdString(), true });
    Form1->show();
    ActivateMain();
    QTRY_COMPARE(script.Answered(), 4);
    QVERIFY2(script.Seen().value(0).startsWith(QStringLiteral("WW-Locator|")),
        qPrintable(script.Seen().join(QLatin1Char('\n'))));
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), QByteArray("\r\n2\r\n8\r\n20\r\n"));
    QVERIFY(!QFile::exists(QStringLiteral("Vestrel.ini")));
}

void TestMainForm::firstStartCancelEverywhere()
{
    ModalScript script;
    for (int i = 0; i < 4; ++i)
        script.Add(ModalScript::Cancel());
    Start(QByteArray());
    QTRY_COMPARE(script.Answered(), 4);
    QCOMPARE(script.Seen(),
        QStringList({ "WW-Locator|Введите свой WW-Locator",
            "144 MHz|Количество очков за километр на 144 MHz",
            "432 MHz|Количество очков за километр на 432 MHz",
            "1296 MHz|Количество очков за километр на 1296 MHz" }));
    QCOMPARE(ReadIni(), QByteArray("\r\n2\r\n8\r\n20\r\n"));
    QCOMPARE(ReadIni().size(), 12);
    // One sequence of four prompts: closing a prompt starts no second one (a fifth dialog
    // would show within the events that follow the fourth answer).
    QCoreApplication::processEvents();
    QVERIFY(script.Unexpected().isEmpty());
    QCOMPARE(script.Seen().size(), 4);
    QVERIFY(Form1->umEdit1->text().isEmpty());
    QCOMPARE(OwnLat(), QStringLiteral("0 0 0 "));
}

void TestMainForm::firstStartAnswersAreCutAndUpperCased()
{
    ModalScript script;
    script.Add(ModalScript::TypeAndOk("ko85urxx"));
    script.Add(ModalScript::TypeAndOk("12345"));
    script.Add(ModalScript::TypeAndOk("")); // no integer: refused with the error box
    script.Add(ModalScript::Ok());
    script.Add(ModalScript::Ok()); // asked again: the default "8"
    script.Add(ModalScript::Ok()); // the default "20"
    Start(QByteArray());
    QTRY_COMPARE(script.Answered(), 6);
    QCOMPARE(script.Seen().value(3), QStringLiteral("Vestrel|'' is not a valid integer value."));
    QCOMPARE(ReadIni(), QByteArray("KO85UR\r\n1234\r\n8\r\n20\r\n"));
    QCOMPARE(Form1->umEdit1->text(), QStringLiteral("KO85UR"));
    QCOMPARE(OwnLat(), QStringLiteral("55 43 44 с.ш."));
    QVERIFY(Form1->LMDEdit1->hasFocus());
    QVERIFY(script.Unexpected().isEmpty());
}

void TestMainForm::settingsButtonRewritesAndShowsAtOnce()
{
    StartScoringKO85UR();

    ModalScript script;
    QString offered;
    script.Add([&](QWidget *modal) {
        offered = qobject_cast<QLineEdit *>(modal->focusWidget())->text();
        ModalScript::TypeAndOk("kn23ab")(modal);
    });
    script.Add(ModalScript::TypeAndOk("5"));
    script.Add(ModalScript::Cancel());
    script.Add(ModalScript::Cancel());
    Form1->BitBtn3->click();
    QCOMPARE(script.Answered(), 4);
    QCOMPARE(offered, QStringLiteral("JO62QM")); // the current own locator is offered
    QCOMPARE(ReadIni(), QByteArray("KN23AB\r\n5\r\n8\r\n20\r\n"));
    QCOMPARE(Form1->umEdit1->text(), QStringLiteral("KN23AB"));
    // Points and distance count from the new figure and position at once.
    QCOMPARE(Form1->PointsPerKm, 5);
    QCOMPARE(Form1->umEdit3->text(), QStringLiteral("1713.355"));
    QCOMPARE(Form1->umNumberEdit14->text(), QStringLiteral("8565"));
    QVERIFY(script.Unexpected().isEmpty());
}

void TestMainForm::writeProtectedFileReportsAndKeepsAll()
{
    Start(JO62QM);
    QFile::setPermissions(
        QStringLiteral("Vestrel.ini"), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    ModalScript script;
    script.Add(ModalScript::Ok());
    InReadOnlyFolder([] { Form1->BitBtn3->click(); });
    QCOMPARE(script.Seen(), QStringList({ "Vestrel|File access denied." })); // no prompt came
    QCOMPARE(ReadIni(), JO62QM);
    QCOMPARE(Form1->Settings.MyLocator.str(), "JO62QM");
}

// The save refused the answers, yet picking the band again scored with the refused figure
// (8075 instead of 3230).
void TestMainForm::failedSaveKeepsTheFilesValues()
{
    StartScoringKO85UR();

    ModalScript script;
    script.Add(ModalScript::TypeAndOk("kn23ab"));
    script.Add(ModalScript::TypeAndOk("5"));
    script.Add(ModalScript::Ok());
    script.Add([](QWidget *modal) {
        // Write-protected while the last question is open: refused for root too.
        QFile::setPermissions(QStringLiteral("Vestrel.ini"), QFile::ReadOwner);
        ModalScript::Ok()(modal);
    });
    script.Add(ModalScript::Ok());
    Form1->BitBtn3->click();
    QTRY_COMPARE(script.Answered(), 5);
    QCOMPARE(script.Seen().last(), QStringLiteral("Vestrel|File access denied."));
    QCOMPARE(ReadIni(), JO62QM);
    QCOMPARE(Form1->umEdit1->text(), QStringLiteral("JO62QM"));
    QCOMPARE(OwnLat(), QStringLiteral("52 31 15 с.ш."));
    PickBand(1);
    PickBand(0);
    QCOMPARE(Form1->umNumberEdit14->text(), QStringLiteral("3230"));
    const TSettings &kept = Form1->Settings;
    QCOMPARE((QStringList { QString::fromStdString(kept.MyLocator.str()),
                 QString::fromStdString(kept.Points144.str()),
                 QString::fromStdString(kept.Points432.str()),
                 QString::fromStdString(kept.Points1296.str()) }),
        (QStringList { "JO62QM", "2", "8", "20" }));
    QVERIFY(script.Unexpected().isEmpty());
}

// A character the settings file cannot hold was saved as "?" but shown as typed until the
// next activation read the file again.
void TestMainForm::answerWithoutCp1251FormShowsAsStored()
{
    Start(JO62QM);
    ModalScript script;
    script.Add(ModalScript::TypeAndOk(QStringLiteral("KO85\u4e2d")));
    script.Add(ModalScript::Ok());
    script.Add(ModalScript::Ok());
    script.Add(ModalScript::Ok());
    Form1->BitBtn3->click();
    QCOMPARE(script.Answered(), 4);
    QCOMPARE(ReadIni(), QByteArray("KO85?\r\n2\r\n8\r\n20\r\n"));
    QCOMPARE(Form1->umEdit1->text(), QStringLiteral("KO85?"));
    QCOMPARE(Form1->Settings.MyLocator.str(), "KO85?");
    QVERIFY(script.Unexpected().isEmpty());
}

void TestMainForm::returnFromAnotherWindowReloadsAndReevaluates()
{
    QWidget other;
    LeaveWhileOwnLocatorChanges(other);
    Form1->LMDEdit1->setText(QStringLiteral("KO85UR")); // what the entry box holds is evaluated
    ActivateMain();
    QCOMPARE(Form1->umEdit1->text(), QStringLiteral("KO85UR"));
    QCOMPARE(OwnLat(), QStringLiteral("55 43 44 с.ш."));
    QCOMPARE(Form1->umEdit3->text(), QStringLiteral("0.000"));
    QVERIFY(Form1->LMDEdit1->text().isEmpty());

    // A file removed meanwhile starts the prompts again.
    Focus(&other);
    QFile::remove(QStringLiteral("Vestrel.ini"));
    ModalScript script;
    for (int i = 0; i < 4; ++i)
        script.Add(ModalScript::Ok());
    ActivateMain();
    QTRY_COMPARE(script.Answered(), 4);
    QCOMPARE(ReadIni(), QByteArray("KO85UR\r\n2\r\n8\r\n20\r\n"));
}

void TestMainForm::applicationSwitchRereadsNothing()
{
    Start(JO62QM);
    WriteIni("KO85UR\r\n");
    emit qGuiApp->focusWindowChanged(nullptr); // another application took the focus
    emit qGuiApp->focusWindowChanged(Form1->windowHandle());
    QCOMPARE(Form1->umEdit1->text(), QStringLiteral("JO62QM"));
}

void TestMainForm::aboutRoundTrip()
{
    Start(JO62QM);
    Type("KO85UR");
    Enter();
    Type("QF5"); // partly typed: replaced by the last correspondent
    Form1->BitBtn2->click();
    QPointer<TForm2> about = Form1->Form2;
    QVERIFY(about);
    QCOMPARE(Form1->LMDEdit1->text(), QStringLiteral("KO85UR"));
    Focus(about);
    QVERIFY(Form1->isEnabled()); // not modal

    // The own locator changes on disk while the About window is open.
    WriteIni("KO85UR\r\n2\r\n8\r\n20\r\n");
    QTest::mouseClick(about->BitBtn1, Qt::LeftButton);
    QTRY_COMPARE(QGuiApplication::focusWindow(), Form1->windowHandle());
    QTRY_VERIFY(!about); // closed and freed
    QCOMPARE(Form1->umEdit1->text(), QStringLiteral("KO85UR"));
    QCOMPARE(Form1->umEdit2->text(), QStringLiteral("KO85UR"));
    QCOMPARE(Form1->umEdit3->text(), QStringLiteral("0.000")); // against the new own position
    QVERIFY(Form1->LMDEdit1->text().isEmpty());
    QVERIFY(Form1->LMDEdit1->hasFocus());
}

void TestMainForm::aboutBeforeAnyCorrespondent()
{
    Start(JO62QM);
    Type("KO8");
    Form1->BitBtn2->click();
    QPointer<TForm2> first = Form1->Form2;
    QVERIFY(Form1->LMDEdit1->text().isEmpty());
    Focus(first);
    // A second About window; clicking the main window meanwhile evaluates nothing.
    Form1->BitBtn2->click();
    QPointer<TForm2> second = Form1->Form2;
    QVERIFY(second != first);
    ActivateMain();
    QVERIFY(Form1->umEdit2->text().isEmpty());
    QCOMPARE(Form1->umEdit3->text(), QStringLiteral("0"));
    QVERIFY(first && first->isVisible());
    QTest::mouseClick(second->BitBtn1, Qt::LeftButton);
    QTRY_VERIFY(!second);
    QVERIFY(first && first->isVisible()); // "Back" closes its own window only
}

void TestMainForm::userLocaleSeparator()
{
    // The distance uses the decimal separator of the operator's regional settings.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Start(JO62QM);
    Type("KO85UR");
    Enter();
    QCOMPARE(Form1->umEdit3->text(), QStringLiteral("1615,281"));
    Type("QF56OD");
    Enter();
    QCOMPARE(Form1->umEdit3->text(), QStringLiteral("16085,830")); // no thousands separator
}

// The band captions were drawn black whether the group was enabled or not.
void TestMainForm::disabledBandsLookDisabled()
{
    Start(JO62QM);
    QRadioButton *band = Form1->RadioGroup1->Button(0);
    const QColor disabled = band->palette().color(QPalette::Disabled, QPalette::WindowText);
    QCOMPARE(band->palette().color(QPalette::Active, QPalette::WindowText), QColor(Qt::black));
    QVERIFY(disabled != QColor(Qt::black));
    QCOMPARE(disabled, QApplication::palette().color(QPalette::Disabled, QPalette::WindowText));
}

// A first start whose settings could not be saved measured distances from 0° N 0° E.
void TestMainForm::noOwnPositionNoDistance()
{
    ModalScript script;
    script.Add(ModalScript::Ok());
    InReadOnlyFolder([this] { Start(QByteArray()); });
    QCOMPARE(script.Seen(), QStringList({ "Vestrel|File access denied." }));
    Type("KO85UR");
    Enter();
    QCOMPARE(CorrLat(), QStringLiteral("55 43 44 с.ш."));
    QVERIFY(Form1->umEdit3->text().isEmpty());
    QCOMPARE(Form1->QRB, 0.0);
}

// With the entry box empty on return (a click into the main window had already evaluated
// it), the distance stayed computed against the old own position beside the new one.
void TestMainForm::reevaluationKeepsNumbersTogether()
{
    QWidget other;
    LeaveWhileOwnLocatorChanges(other);
    Form1->LMDEdit1->setText(QStringLiteral("KO8")); // no whole locator in the box
    ActivateMain();
    QCOMPARE(Form1->umEdit1->text(), QStringLiteral("KO85UR"));
    QCOMPARE(Form1->umEdit2->text(), QStringLiteral("KO85UR"));
    QCOMPARE(Form1->umEdit3->text(), QStringLiteral("0.000"));
    QCOMPARE(Form1->LMDEdit1->text(), QStringLiteral("KO8")); // the unfinished text stays
}

// Enter upper-cased with the user's locale: in Turkish "i" became a dotted capital and the
// locator decoded to another place than vestrel-qrb gives.
void TestMainForm::upperCasingIgnoresTheLocale()
{
    Start(JO62QM);
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    Form1->LMDEdit1->setText(QStringLiteral("ko85ui")); // set by the program: no style applied
    Enter();
    QCOMPARE(Form1->umEdit2->text(), QStringLiteral("KO85UI"));
    QCOMPARE(CorrLon(), QStringLiteral("37 42 30 в.д."));
}

// The arrow keys moved the focus to the band after the handler gave it to the entry box,
// and the next typed locator was lost.
void TestMainForm::bandByArrowGivesFocusBack()
{
    Start(JO62QM);
    Type("KO85UR");
    Enter();
    Form1->CheckBox1->click();
    Form1->RadioGroup1->Button(0)->setFocus();
    QTest::keyClick(Form1->RadioGroup1->Button(0), Qt::Key_Down);
    QCOMPARE(Form1->RadioGroup1->ItemIndex(), 1);
    QCOMPARE(Form1->umNumberEdit14->text(), QStringLiteral("12920"));
    QCOMPARE(QApplication::focusWidget(), Form1->LMDEdit1);
}

// A changed figure counted only from the next band choice, a new own position only from the
// next locator typed: F2 with 3 points for 144 MHz still scored 3230 instead of 4845, also
// after an About round trip that read the file again.
void TestMainForm::settingsChangeCountsAtOnce_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QString>("distance");
    QTest::addColumn<QString>("points");
    QTest::addColumn<QString>("next");
    QTest::addColumn<QString>("nextPoints");
    QTest::newRow("F2, 3 for the ticked 144 MHz: 4845 at once and for the next locator")
        << "F2" << QStringList { "cancel", "ok:3", "cancel", "cancel" } << "1615.281"
        << "4845"
        << "KO85UR"
        << "4845";
    QTest::newRow("F2, own locator moved onto the correspondent on view: 0.000 km, 0 points")
        << "F2" << QStringList { "ok:KO85UR", "cancel", "cancel", "cancel" } << "0.000"
        << "0"
        << "JO62QM"
        << "3230";
    QTest::newRow("3 for 144 MHz written on disk, then About and Back: 4845")
        << "About" << QStringList() << "1615.281"
        << "4845"
        << "KO85UR"
        << "4845";
}

void TestMainForm::settingsChangeCountsAtOnce()
{
    QFETCH(QString, route);
    QFETCH(QStringList, answers);
    QFETCH(QString, distance);
    QFETCH(QString, points);
    QFETCH(QString, next);
    QFETCH(QString, nextPoints);
    StartScoringKO85UR();
    ModalScript script;
    if (route == u"F2") {
        Answer(script, answers);
        QTest::keyClick(Form1->LMDEdit1, Qt::Key_F2);
        QCOMPARE(script.Answered(), 4);
    } else {
        WriteIni("JO62QM\r\n3\r\n8\r\n20\r\n");
        Form1->BitBtn2->click();
        QPointer<TForm2> about = Form1->Form2;
        Focus(about);
        QTest::mouseClick(about->BitBtn1, Qt::LeftButton);
        QTRY_COMPARE(QGuiApplication::focusWindow(), Form1->windowHandle());
    }
    QCOMPARE(Form1->umEdit2->text(), QStringLiteral("KO85UR"));
    QCOMPARE(Form1->umEdit3->text(), distance);
    QCOMPARE(Form1->umNumberEdit14->text(), points);
    QTRY_VERIFY(Form1->LMDEdit1->hasFocus());
    Type(next);
    Enter();
    QCOMPARE(Form1->umNumberEdit14->text(), nextPoints);
    QVERIFY(script.Unexpected().isEmpty());
}

// F2 offered the values read at start after another editor had rewritten Vestrel.ini, and
// Cancel wrote them over the new file without a word.
void TestMainForm::settingsPromptsReadTheFileAgain_data()
{
    QTest::addColumn<QByteArray>("onDisk"); // written by another editor before F2
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<QString>("own"); // the own locator on view while the first prompt is open
    QTest::addColumn<QString>("points"); // the points on view then
    QTest::addColumn<QByteArray>("saved");
    QTest::newRow("rewritten outside, four Cancels: the file stays as it is now")
        << QByteArray("KO85UR\r\n3\r\n9\r\n21\r\n") << QStringList { "KO85UR", "3", "9", "21" }
        << "KO85UR"
        << "0" << QByteArray("KO85UR\r\n3\r\n9\r\n21\r\n");
    QTest::newRow("the ticked band's figure changed outside: counted before the prompts")
        << QByteArray("JO62QM\r\n3\r\n8\r\n20\r\n") << QStringList { "JO62QM", "3", "8", "20" }
        << "JO62QM"
        << "4845" << QByteArray("JO62QM\r\n3\r\n8\r\n20\r\n");
    QTest::newRow("a figure made 'abc' outside: the usual one offered, no error box")
        << QByteArray("JO62QM\r\nabc\r\n8\r\n20\r\n") << QStringList { "JO62QM", "2", "8", "20" }
        << "JO62QM"
        << "3230" << QByteArray("JO62QM\r\n2\r\n8\r\n20\r\n");
    QTest::newRow("removed outside: the values in force are offered and saved")
        << QByteArray() << QStringList { "JO62QM", "2", "8", "20" } << "JO62QM"
        << "3230" << JO62QM;
}

void TestMainForm::settingsPromptsReadTheFileAgain()
{
    QFETCH(QByteArray, onDisk);
    QFETCH(QStringList, offered);
    QFETCH(QString, own);
    QFETCH(QString, points);
    QFETCH(QByteArray, saved);
    StartScoringKO85UR();
    if (onDisk.isEmpty())
        QVERIFY(QFile::remove(QStringLiteral("Vestrel.ini")));
    else
        WriteIni(onDisk);
    ModalScript script;
    QStringList seen;
    QString ownShown, pointsShown;
    script.Add([&](QWidget *modal) {
        ownShown = Form1->umEdit1->text();
        pointsShown = Form1->umNumberEdit14->text();
        seen.append(qobject_cast<QLineEdit *>(modal->focusWidget())->text());
        ModalScript::Cancel()(modal);
    });
    Answer(script, { "cancel", "cancel", "cancel" }, &seen);
    QTest::keyClick(Form1->LMDEdit1, Qt::Key_F2);
    QCOMPARE(script.Answered(), 4);
    QVERIFY(script.Unexpected().isEmpty());
    QCOMPARE(seen, offered);
    QCOMPARE(ownShown, own);
    QCOMPARE(pointsShown, points);
    QCOMPARE(ReadIni(), saved);
    QCOMPARE(Form1->umEdit1->text(), own);
}

// After the error box of a figure that is no integer, 144 MHz stayed ticked while the points
// were those of 432 MHz's figure.
void TestMainForm::tickedBandIsTheFigureInUse_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QByteArray>("onDisk"); // written while About is open; empty: none
    QTest::addColumn<int>("tick");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("points");
    QTest::newRow("432 MHz, then 144 MHz with 'abc': the tick goes back to 432 MHz")
        << QByteArray("JO62QM\r\nabc\r\n8\r\n20\r\n") << QByteArray() << 1 << true << "12920";
    QTest::newRow("the ticked 432 MHz's figure made 'abc' on disk: no band ticked, no points")
        << QByteArray("JO62QM\r\n2\r\n8\r\n20\r\n") << QByteArray("JO62QM\r\n2\r\nabc\r\n20\r\n")
        << -1 << false << "12920";
}

void TestMainForm::tickedBandIsTheFigureInUse()
{
    QFETCH(QByteArray, ini);
    QFETCH(QByteArray, onDisk);
    QFETCH(int, tick);
    QFETCH(bool, shown);
    QFETCH(QString, points);
    Start(ini);
    Type("KO85UR");
    Enter();
    Form1->CheckBox1->click();
    PickBand(1);
    QCOMPARE(Form1->umNumberEdit14->text(), QStringLiteral("12920"));
    ModalScript script;
    script.Add(ModalScript::Ok());
    if (onDisk.isEmpty()) {
        PickBand(0);
    } else {
        Form1->BitBtn2->click();
        Focus(Form1->Form2);
        WriteIni(onDisk);
        Form1->Form2->BitBtn1->click();
    }
    QTRY_COMPARE(script.Answered(), 1);
    QCOMPARE(script.Seen().value(0), QStringLiteral("Vestrel|'abc' is not a valid integer value."));
    QCOMPARE(Form1->RadioGroup1->ItemIndex(), tick);
    QCOMPARE(Form1->umNumberEdit14->isVisible(), shown);
    QCOMPARE(Form1->Label10->isVisible(), shown);
    QCOMPARE(Form1->umNumberEdit14->text(), points);
    QVERIFY(script.Unexpected().isEmpty());
}

// The figure prompts offered 2, 8 and 20 whatever the file held, and Cancel stored them: a
// change of the own locator alone reset figures of 1, 3 and 5. A figure that is no integer
// was saved as typed.
void TestMainForm::figurePrompts_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<QByteArray>("saved");
    QTest::newRow("figures 1, 3 and 5 offered, and kept by Cancel")
        << QByteArray("JO62QM\r\n1\r\n3\r\n5\r\n")
        << QStringList { "ok:ko85ur", "cancel", "cancel", "cancel" }
        << QStringList { "JO62QM", "1", "3", "5" } << QByteArray("KO85UR\r\n1\r\n3\r\n5\r\n");
    QTest::newRow("no figures in the file: 2, 8 and 20 offered")
        << QByteArray("JO62QM\r\n") << QStringList { "cancel", "cancel", "cancel", "cancel" }
        << QStringList { "JO62QM", "2", "8", "20" } << QByteArray("JO62QM\r\n2\r\n8\r\n20\r\n");
    QTest::newRow("a figure in the file that is no integer is not offered")
        << QByteArray("JO62QM\r\nabc\r\n8 \r\n5\r\n")
        << QStringList { "cancel", "cancel", "cancel", "cancel" }
        << QStringList { "JO62QM", "2", "8", "5" } << QByteArray("JO62QM\r\n2\r\n8\r\n5\r\n");
    QTest::newRow("'abc' refused with the reason, and asked again")
        << QByteArray("JO62QM\r\n1\r\n3\r\n5\r\n")
        << QStringList { "cancel", "ok:abc", "ok", "ok:7", "cancel", "cancel" }
        << QStringList { "JO62QM", "1", "1", "3", "5" } << QByteArray("JO62QM\r\n7\r\n3\r\n5\r\n");
    QTest::newRow("'12 4' and an empty answer refused too")
        << QByteArray("JO62QM\r\n1\r\n3\r\n5\r\n")
        << QStringList { "cancel", "ok:12 4", "ok", "ok:", "ok", "cancel", "cancel", "cancel" }
        << QStringList { "JO62QM", "1", "1", "1", "3", "5" }
        << QByteArray("JO62QM\r\n1\r\n3\r\n5\r\n");
}

void TestMainForm::figurePrompts()
{
    QFETCH(QByteArray, ini);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, offered);
    QFETCH(QByteArray, saved);
    Start(ini);
    ModalScript script;
    QStringList seen;
    Answer(script, answers, &seen);
    Form1->BitBtn3->click();
    QCOMPARE(script.Answered(), answers.size());
    QCOMPARE(seen, offered);
    QCOMPARE(ReadIni(), saved);
    for (const QString &dialog : script.Seen())
        if (dialog.startsWith(u"Vestrel|"))
            QVERIFY2(dialog.endsWith(u"is not a valid integer value."), qPrintable(dialog));
    // The prompt of the refused figure comes again, the order stays.
    QCOMPARE(script.Seen().filter(QStringLiteral("WW-Locator|")).size(), 1);
    QVERIFY(script.Unexpected().isEmpty());
}

// After a click on a display box, BackSpace edited that box while the letters after it went
// to the entry box: KO85UX was evaluated as KO85UXR.
void TestMainForm::editingKeysReachTheEntryBox_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<int>>("before"); // keys in the entry box before the click
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QList<int>>("keys");
    const QList<int> none;
    QTest::newRow("BackSpace after a click on the QRB box")
        << "ko85ux" << none << "display box" << QList<int> { Qt::Key_Backspace, Qt::Key_R };
    QTest::newRow("Home and Delete after a click on the last correspondent")
        << "xko85ur" << none << "last correspondent" << QList<int> { Qt::Key_Home, Qt::Key_Delete };
    QTest::newRow("Left after a click on the QRB box")
        << "ko85r" << none << "display box" << QList<int> { Qt::Key_Left, Qt::Key_U };
    QTest::newRow("Home, Right after a click on the QRB box")
        << "k85ur" << none << "display box"
        << QList<int> { Qt::Key_Home, Qt::Key_Right, Qt::Key_O };
    QTest::newRow("End after a click on the QRB box")
        << "ko85u" << QList<int> { Qt::Key_Home } << "display box"
        << QList<int> { Qt::Key_End, Qt::Key_R };
    QTest::newRow("BackSpace while the chosen band holds the focus")
        << "ko85ux" << none << "chosen band" << QList<int> { Qt::Key_Backspace, Qt::Key_R };
}

void TestMainForm::editingKeysReachTheEntryBox()
{
    QFETCH(QString, typed);
    QFETCH(QList<int>, before);
    QFETCH(QString, focus);
    QFETCH(QList<int>, keys);
    Start(JO62QM);
    Form1->CheckBox1->click();
    PickBand(0);
    Type("JO62QN");
    Enter();
    Type(typed);
    for (const int key : before)
        QTest::keyClick(Form1->LMDEdit1, static_cast<Qt::Key>(key));
    if (focus == u"chosen band")
        PickBand(0);
    else
        QTest::mouseClick(
            focus == u"display box" ? Form1->umEdit3 : Form1->umEdit2, Qt::LeftButton);
    QVERIFY(QApplication::focusWidget() != Form1->LMDEdit1);
    // Each key goes where the window system sends it: to the focused control.
    for (const int key : keys)
        QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key));
    QCOMPARE(Form1->LMDEdit1->text(), QStringLiteral("KO85UR"));
    QCOMPARE(Form1->umEdit3->text(), QStringLiteral("4.630")); // the display boxes unchanged
    QCOMPARE(Form1->umEdit2->text(), QStringLiteral("JO62QN"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(Form1->umEdit2->text(), QStringLiteral("KO85UR"));
    QCOMPARE(Form1->umEdit3->text(), QStringLiteral("1615.281"));
}

// A pasted "KO85UR 599 001" was evaluated by its first six characters, right, but shown cut
// off without a word that only six were used.
void TestMainForm::longEntryTextGetsACue()
{
    const auto cue = [] { return Form1->umEdit2->accessibleDescription(); };
    Start(JO62QM);
    QGuiApplication::clipboard()->setText(QStringLiteral("KO85UR 599 001"));
    QTest::keyClick(Form1->LMDEdit1, Qt::Key_V, Qt::ControlModifier);
    Enter();
    QCOMPARE(Form1->umEdit2->text(), QStringLiteral("KO85UR599001"));
    QCOMPARE(Form1->umEdit3->text(), QStringLiteral("1615.281"));
    QCOMPARE(cue(), QStringLiteral("Вычислены только первые шесть знаков: KO85UR"));
    QCOMPARE(Form1->umEdit2->toolTip(), cue());
    Type("KO85UR");
    Enter();
    QVERIFY(cue().isEmpty());
}

// With the Russian group switched on in the first-start prompt, the keys of ko85ur saved
// ЛЩ85ГК and showed a latitude of 1440°.
void TestMainForm::promptsReadLettersByKeyPlace()
{
    ModalScript script;
    script.Add([](QWidget *modal) {
        // The keys k o 8 5 u r (XKB keycodes of a pc105 keyboard) in the Russian group.
        const struct
        {
            quint32 code;
            const char16_t *text;
        } keys[] = { { 45, u"л" }, { 32, u"щ" }, { 17, u"8" }, { 14, u"5" }, { 30, u"г" },
            { 27, u"к" } };
        QWidget *field = modal->focusWidget();
        QTest::keyClick(field, Qt::Key_Delete);
        for (const auto &key : keys) {
            QKeyEvent press(
                QEvent::KeyPress, 0, Qt::NoModifier, key.code, 0, 0, QString::fromUtf16(key.text));
            QApplication::sendEvent(field, &press);
        }
        static_cast<QDialog *>(modal)->accept();
    });
    for (int i = 0; i < 3; ++i)
        script.Add(ModalScript::Cancel());
    Start(QByteArray());
    QTRY_COMPARE(script.Answered(), 4);
    QCOMPARE(ReadIni(), QByteArray("KO85UR\r\n2\r\n8\r\n20\r\n"));
    QCOMPARE(OwnLat(), QStringLiteral("55 43 44 с.ш."));
}

// The short-locator cue stayed on the entry box (yellow, with its tooltip) after the About
// button had put the last correspondent there.
void TestMainForm::aboutTakesTheShortLocatorCue()
{
    Start(JO62QM);
    Type("KO85UR");
    Enter();
    Type("KO8");
    Enter();
    QVERIFY(!Form1->LMDEdit1->toolTip().isEmpty());
    Form1->BitBtn2->click();
    QCOMPARE(Form1->LMDEdit1->text(), QStringLiteral("KO85UR"));
    QVERIFY(Form1->LMDEdit1->toolTip().isEmpty());
    QVERIFY(Form1->LMDEdit1->accessibleDescription().isEmpty());
    QCOMPARE(Form1->LMDEdit1->palette().color(QPalette::Text), Colors::clLime());
}

// --ini into a folder that does not exist said only "File not found.".
void TestMainForm::iniInAMissingFolderNamesIt()
{
    const QString path = FDir->filePath(QStringLiteral("contest/Vestrel.ini"));
    ModalScript script;
    script.Add(ModalScript::Ok());
    Form1 = new TForm1;
    Form1->SetSettingsLocation({ QFile::encodeName(path).toStdString(), false });
    Form1->show();
    ActivateMain();
    QTRY_COMPARE(script.Answered(), 1);
    QCOMPARE(script.Seen(),
        QStringList { QStringLiteral("Vestrel|Cannot save %1: there is no folder %2.")
                          .arg(path, FDir->filePath(QStringLiteral("contest"))) });
    QVERIFY(script.Unexpected().isEmpty());
}

// An empty own locator was cued as "computed as given" though nothing was computed.
void TestMainForm::emptyOwnLocatorCueSaysNothingWasComputed()
{
    Start("\r\n2\r\n8\r\n20\r\n");
    QCOMPARE(Form1->umEdit1->accessibleDescription(),
        QStringLiteral("Меньше шести знаков: своя позиция не вычислена"));
    QCOMPARE(Form1->umEdit1->toolTip(), Form1->umEdit1->accessibleDescription());
}

QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
