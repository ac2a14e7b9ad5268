// SPDX-License-Identifier: MIT
// Where the programs look for the settings file: the user's file under XDG_CONFIG_HOME or
// ~/.config, the one-time carry-over of ~/Vestrel.ini, and the folder made for the first save.
#include "core/Errors.h"
#include "core/SettingsLocation.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestSettingsLocation : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void userSettingsPath_data();
    void userSettingsPath();
    void homeFileCarriedOverOnce();
    void existingUserFileIsKept();
    void windowLocation();
    void createFolderOf();

private:
    static QByteArray Read(const QString &path);
    static void Write(const QString &path, const QByteArray &content);
    std::unique_ptr<QTemporaryDir> FDir;
};

void TestSettingsLocation::init()
{
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
}

QByteArray TestSettingsLocation::Read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
}

void TestSettingsLocation::Write(const QString &path, const QByteArray &content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

void TestSettingsLocation::userSettingsPath_data()
{
    QTest::addColumn<QByteArray>("xdg"); // "-": unset
    QTest::addColumn<QByteArray>("home");
    QTest::addColumn<QByteArray>("path");

    QTest::newRow("XDG_CONFIG_HOME")
        << QByteArray("/cfg") << QByteArray("/home/u") << QByteArray("/cfg/vestrel/Vestrel.ini");
    QTest::newRow("unset: ~/.config") << QByteArray("-") << QByteArray("/home/u")
                                      << QByteArray("/home/u/.config/vestrel/Vestrel.ini");
    QTest::newRow("empty: ~/.config") << QByteArray("") << QByteArray("/home/u")
                                      << QByteArray("/home/u/.config/vestrel/Vestrel.ini");
    // A relative XDG_CONFIG_HOME is invalid by the base directory rules and would name a file
    // in whatever folder the program was started from.
    QTest::newRow("relative: ignored") << QByteArray("cfg") << QByteArray("/home/u")
                                       << QByteArray("/home/u/.config/vestrel/Vestrel.ini");
    QTest::newRow("no home: none") << QByteArray("-") << QByteArray("") << QByteArray("");
}

void TestSettingsLocation::userSettingsPath()
{
    QFETCH(QByteArray, xdg);
    QFETCH(QByteArray, home);
    QFETCH(QByteArray, path);
    QCOMPARE(QByteArray::fromStdString(
                 UserSettingsPath(xdg == "-" ? nullptr : xdg.constData(), home.constData())),
        path);
}

void TestSettingsLocation::homeFileCarriedOverOnce()
{
    const QString home = FDir->filePath("home");
    QVERIFY(QDir().mkpath(home));
    Write(home + "/Vestrel.ini", "JO62QM\r\n2\r\n8\r\n20\r\n");
    const QString user = FDir->filePath("config/vestrel/Vestrel.ini");
    QVERIFY(CarryOverHomeFile(user.toStdString(), home.toUtf8().constData()));
    QCOMPARE(Read(user), QByteArray("JO62QM\r\n2\r\n8\r\n20\r\n"));
    QCOMPARE(
        QFile(user).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
    // Once: a later change of the old file no longer reaches the user's file.
    Write(home + "/Vestrel.ini", "KO85UR\r\n1\r\n1\r\n1\r\n");
    QVERIFY(CarryOverHomeFile(user.toStdString(), home.toUtf8().constData()));
    QCOMPARE(Read(user), QByteArray("JO62QM\r\n2\r\n8\r\n20\r\n"));
}

void TestSettingsLocation::existingUserFileIsKept()
{
    const QString home = FDir->filePath("home");
    QVERIFY(QDir().mkpath(home));
    QVERIFY(QDir().mkpath(FDir->filePath("config/vestrel")));
    Write(home + "/Vestrel.ini", "JO62QM\r\n");
    const QString user = FDir->filePath("config/vestrel/Vestrel.ini");
    Write(user, "KO85UR\r\n");
    QVERIFY(CarryOverHomeFile(user.toStdString(), home.toUtf8().constData()));
    QCOMPARE(Read(user), QByteArray("KO85UR\r\n"));
    // No old file: nothing to carry over, and no folder made before the first save.
    const QString other = FDir->filePath("other/vestrel/Vestrel.ini");
    QVERIFY(CarryOverHomeFile(other.toStdString(), FDir->filePath("nohome").toUtf8().constData()));
    QVERIFY(!QFile::exists(FDir->filePath("other")));
}

void TestSettingsLocation::windowLocation()
{
    const QString home = FDir->filePath("home");
    QVERIFY(QDir().mkpath(home));
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_CONFIG_HOME", FDir->filePath("config").toUtf8());
    // Started from a terminal: the current folder's file, as always.
    TSettingsLocation l = WindowSettingsLocation(std::nullopt, false);
    QCOMPARE(l.Path, std::string("Vestrel.ini"));
    QVERIFY(!l.CreateFolder);
    // --ini wins over --xdg.
    l = WindowSettingsLocation(std::string("/x/my.ini"), true);
    QCOMPARE(l.Path, std::string("/x/my.ini"));
    QVERIFY(!l.CreateFolder);
    // From the menu: the user's file, its folder made at the first save.
    l = WindowSettingsLocation(std::nullopt, true);
    QCOMPARE(QString::fromStdString(l.Path), FDir->filePath("config/vestrel/Vestrel.ini"));
    QVERIFY(l.CreateFolder);
    QVERIFY(!QFile::exists(FDir->filePath("config")));
}

void TestSettingsLocation::createFolderOf()
{
    const QString path = FDir->filePath("a/b/c/Vestrel.ini");
    CreateFolderOf(path.toStdString());
    QVERIFY(QFileInfo(FDir->filePath("a/b/c")).isDir());
    CreateFolderOf(path.toStdString()); // there already: nothing to do
    // A file where a folder must go: the window's "File access denied" family of errors.
    Write(FDir->filePath("f"), "x");
    QVERIFY_THROWS_EXCEPTION(
        EInOutError, CreateFolderOf(FDir->filePath("f/g/Vestrel.ini").toStdString()));
}

QTEST_GUILESS_MAIN(TestSettingsLocation)
#include "tst_settings_location.moc"
