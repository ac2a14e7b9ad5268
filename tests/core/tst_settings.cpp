// SPDX-License-Identifier: MIT
#include "core/Errors.h"
#include "core/SettingsFile.h"
#include "tests/core/FaultInjection.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<cannot open>";
    return f.readAll();
}

void WriteAll(const QString &path, const QByteArray &data)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data) != data.size())
        qFatal("cannot write %s", qPrintable(path));
}

struct Values
{
    ShortString<6> Loc { "OLD" };
    ShortString<4> P144 { "o1" }, P432 { "o2" }, P1296 { "o3" };
    QStringList List() const
    {
        return { QString::fromLatin1(Loc.str()), QString::fromLatin1(P144.str()),
            QString::fromLatin1(P432.str()), QString::fromLatin1(P1296.str()) };
    }
};

TSettingsFile FileAt(const QString &path)
{
    TSettingsFile f;
    f.Assign(path.toStdString());
    return f;
}

// The I/O error code a call raises, or 0 when it raises none.
int ErrorCodeOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const EInOutError &e) {
        return e.Code();
    }
    return 0;
}

// Users the tests take on when they run as root (as they do in CI): nobody, and a user with no
// name whose files nobody else owns.
constexpr uid_t Nobody = 65534;
constexpr uid_t OtherUser = 65533;

// Runs call in a child process as user uid, without root's right to write anything, when the
// test runs as root (else as the user running it): returns the I/O error code it raised, 0 for
// none, -1 when the user cannot be taken on or the child died otherwise.
int ErrorCodeAs(uid_t uid, const std::function<void()> &call)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::geteuid() == 0
            && (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0))
            ::_exit(255);
        ::_exit(ErrorCodeOf(call));
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 255)
        return -1;
    return WEXITSTATUS(status);
}

int ErrorCodeAsUnprivileged(const std::function<void()> &call) { return ErrorCodeAs(Nobody, call); }

// Whether the file system under dir has unnamed files (O_TMPFILE); the save uses them there.
bool HasUnnamedFiles(const QString &dir)
{
    const int fd = ::open(QFile::encodeName(dir).constData(), O_TMPFILE | O_WRONLY, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

struct stat StatOf(const QString &path)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        qFatal("cannot stat %s", qPrintable(path));
    return st;
}

QStringList Entries(const QString &dir)
{
    return QDir(dir).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

const QByteArray Saved18 = "KO85UR\r\n2\r\n8\r\n20\r\n";

} // namespace

class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void load_data();
    void load();
    void cannotOpenLeavesValues_data();
    void cannotOpenLeavesValues();
    void loadFollowsSymbolicLink();
    void readFailureRaisesIoError();
    void save_data();
    void save();
    void saveUsesCurrentDirectory();
    void saveKeepsPermissionBits();
    void saveReplacesLinkTarget();
    void nonRegularTargetRefused_data();
    void nonRegularTargetRefused();
    void checkWritableChangesNothing();
    void writeProtected_data();
    void writeProtected();
    void fullDiskKeepsOldFile();
    void killedDuringSaveKeepsOldFile_data();
    void killedDuringSaveKeepsOldFile();
    void leftoversRemovedOnNextSave_data();
    void leftoversRemovedOnNextSave();
    void writeProtectedHoldsForRoot();
    void inPlaceWhereFolderRefuses_data();
    void inPlaceWhereFolderRefuses();
    void inPlaceFailurePutsOldBytesBack_data();
    void inPlaceFailurePutsOldBytesBack();
    void folderFlushFailureKeepsNewFile_data();
    void folderFlushFailureKeepsNewFile();
    void renameFailureKeepsOldFile();
    void saveLeavesUmaskAlone();
    void hostileFolder_data();
    void hostileFolder();
    void cleanup();

private:
    std::unique_ptr<QTemporaryDir> FDir;
    QString Path() const { return FDir->filePath("Vestrel.ini"); }
    // Puts something other than a regular file at Path(): a "directory", a "fifo", or else a
    // link to linkTarget. ("missing" leaves nothing.)
    void MakeNonRegular(const QString &kind, const char *linkTarget) const
    {
        const QByteArray p = QFile::encodeName(Path());
        if (kind == "directory")
            QVERIFY(QDir().mkdir(Path()));
        else if (kind == "fifo")
            QCOMPARE(::mkfifo(p.constData(), 0644), 0);
        else if (kind != "missing")
            QCOMPARE(::symlink(linkTarget, p.constData()), 0);
    }
};

void TestSettings::init()
{
    Faults::Reset();
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
}

void TestSettings::cleanup()
{
    Faults::Reset();
    // A test may have taken the write permission away; the folder must be removable again.
    ::chmod(QFile::encodeName(FDir->path()).constData(), 0700);
    FDir.reset();
}

void TestSettings::load_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("values");
    QTest::newRow("CR LF, 18 bytes") << Saved18 << QStringList { "KO85UR", "2", "8", "20" };
    QTest::newRow("12 bytes: empty locator")
        << QByteArray("\r\n2\r\n8\r\n20\r\n") << QStringList { "", "2", "8", "20" };
    QTest::newRow("CR only reads like CR LF")
        << QByteArray("KO85UR\r2\r8\r20\r") << QStringList { "KO85UR", "2", "8", "20" };
    // Written on Linux: the three band figures came out empty.
    QTest::newRow("LF only reads like CR LF")
        << QByteArray("KO85UR\n2\n8\n20\n") << QStringList { "KO85UR", "2", "8", "20" };
    QTest::newRow("long lines cut, the next still read") << QByteArray(
        "KO85URXX\r\n12345\r\n8\r\n20\r\n") << QStringList { "KO85UR", "1234", "8", "20" };
    QTest::newRow("CR LF LF: an empty line")
        << QByteArray("KO85UR\r\n\n2\r\n8\r\n20\r\n") << QStringList { "KO85UR", "", "2", "8" };
    QTest::newRow("Ctrl-Z ends the data")
        << QByteArray("KO85UR\r\n2\x1A\r\n8\r\n20\r\n") << QStringList { "KO85UR", "2", "", "" };
    QTest::newRow("Ctrl-Z in a skipped tail ends the data")
        << QByteArray("KO85URAB\x1A\r\n2\r\n8\r\n") << QStringList { "KO85UR", "", "", "" };
    QTest::newRow("fewer than four lines")
        << QByteArray("KO85UR\r\n2\r\n") << QStringList { "KO85UR", "2", "", "" };
    QTest::newRow("no line end after the last value")
        << QByteArray("KO85UR\r\n2\r\n8\r\n20") << QStringList { "KO85UR", "2", "8", "20" };
    QTest::newRow("empty file loads empty values")
        << QByteArray("") << QStringList { "", "", "", "" };
    QTest::newRow("content after the fourth line is ignored")
        << QByteArray(Saved18 + "garbage\r\nmore") << QStringList { "KO85UR", "2", "8", "20" };
    QTest::newRow("a long line is skipped through, not kept")
        << QByteArray("AB") + QByteArray(300000, ' ') + "\r\n1\r\n2\r\n3"
        << QStringList { "AB    ", "1", "2", "3" };
    // The skip searches a 64 KiB block at a time (a 1 GiB first line took seconds byte by byte).
    QTest::newRow("a skipped line's CR LF split between two blocks")
        << "KO85UR" + QByteArray(65535 - 6, 'x') + "\r\n2\r\n8\r\n20\r\n"
        << QStringList { "KO85UR", "2", "8", "20" };
    QTest::newRow("Ctrl-Z in the second block of a skipped line ends the data") << "KO85UR"
            + QByteArray(100000, 'x') + "\x1A\r\n2\r\n" << QStringList { "KO85UR", "", "", "" };
    // A text editor saving the file as UTF-8 puts a byte-order mark in front: not a locator's.
    QTest::newRow("UTF-8 byte-order mark at the start is skipped")
        << QByteArray("\xEF\xBB\xBF") + Saved18 << QStringList { "KO85UR", "2", "8", "20" };
    QTest::newRow("byte-order mark alone: empty values")
        << QByteArray("\xEF\xBB\xBF") << QStringList { "", "", "", "" };
    QTest::newRow("byte-order mark elsewhere is data")
        << QByteArray("KO85UR\r\n\xEF\xBB\xBF\r\n8\r\n20\r\n")
        << QStringList { "KO85UR", QString::fromLatin1("\xEF\xBB\xBF"), "8", "20" };
    QTest::newRow("first two bytes of a mark are data")
        << QByteArray("\xEF\xBBKO85UR\r\n2\r\n8\r\n20\r\n")
        << QStringList { QString::fromLatin1("\xEF\xBBKO85"), "2", "8", "20" };
}

void TestSettings::load()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, values);
    WriteAll(Path(), content);
    Values v;
    QVERIFY(FileAt(Path()).Load(v.Loc, v.P144, v.P432, v.P1296));
    QCOMPARE(v.List(), values);
}

void TestSettings::cannotOpenLeavesValues_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing") << "missing";
    QTest::newRow("directory") << "directory";
    QTest::newRow("FIFO: must not block") << "fifo";
    QTest::newRow("dangling link") << "dangling";
}

void TestSettings::cannotOpenLeavesValues()
{
    QFETCH(QString, kind);
    MakeNonRegular(kind, "nowhere");
    Values v;
    QVERIFY(!FileAt(Path()).Load(v.Loc, v.P144, v.P432, v.P1296));
    QCOMPARE(v.List(), Values().List());
}

void TestSettings::loadFollowsSymbolicLink()
{
    WriteAll(FDir->filePath("real.ini"), Saved18);
    QCOMPARE(::symlink("real.ini", QFile::encodeName(Path()).constData()), 0);
    Values v;
    QVERIFY(FileAt(Path()).Load(v.Loc, v.P144, v.P432, v.P1296));
    QCOMPARE(v.List(), (QStringList { "KO85UR", "2", "8", "20" }));
}

void TestSettings::readFailureRaisesIoError()
{
    // /proc/self/mem is a regular file whose first page cannot be read: read() fails with EIO.
    if (!QFile::exists("/proc/self/mem"))
        QSKIP("no /proc/self/mem to make a read fail");
    Values v;
    try {
        FileAt("/proc/self/mem").Load(v.Loc, v.P144, v.P432, v.P1296);
        QFAIL("no error");
    } catch (const EInOutError &e) {
        QCOMPARE(e.Code(), 31);
        QCOMPARE(QByteArray(e.what()), "I/O error 31");
    }
}

void TestSettings::save_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("existing");
    QTest::addColumn<bool>("unnamedFiles");
    QTest::newRow("first start, all cancelled: 12 bytes")
        << QStringList { "", "2", "8", "20" } << QByteArray("\r\n2\r\n8\r\n20\r\n") << false
        << true;
    QTest::newRow("KO85UR and the defaults: 18 bytes")
        << QStringList { "KO85UR", "2", "8", "20" } << Saved18 << true << true;
    QTest::newRow("file system without unnamed files: new file")
        << QStringList { "KO85UR", "2", "8", "20" } << Saved18 << false << false;
    QTest::newRow("file system without unnamed files: replacing")
        << QStringList { "KO85UR", "2", "8", "20" } << Saved18 << true << false;
}

void TestSettings::save()
{
    QFETCH(QStringList, values);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, existing);
    QFETCH(bool, unnamedFiles);
    Faults::NoUnnamedFiles = !unnamedFiles;
    if (existing)
        WriteAll(Path(), "previous content, longer than the new one\r\n");
    const TSettingsFile f = FileAt(Path());
    f.CheckWritable();
    f.Save(values[0].toStdString(), values[1].toStdString(), values[2].toStdString(),
        values[3].toStdString());
    QCOMPARE(ReadAll(Path()), bytes);
    QCOMPARE(Entries(FDir->path()), QStringList { "Vestrel.ini" }); // no temporary file left
    Values v;
    QVERIFY(f.Load(v.Loc, v.P144, v.P432, v.P1296));
    QCOMPARE(v.List(), values);
}

void TestSettings::saveUsesCurrentDirectory()
{
    // The relative name means the current directory at the moment of the save.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(FDir->path()));
    TSettingsFile f;
    f.Assign("Vestrel.ini");
    f.CheckWritable();
    f.Save("KO85UR", "2", "8", "20");
    QVERIFY(QDir::setCurrent(previous));
    QCOMPARE(ReadAll(Path()), Saved18);
}

void TestSettings::saveKeepsPermissionBits()
{
    WriteAll(Path(), "old\r\n");
    QCOMPARE(::chmod(QFile::encodeName(Path()).constData(), 0640), 0);
    FileAt(Path()).Save("KO85UR", "2", "8", "20");
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(Path()).constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 07777), 0640);

    // A new file gets what creating it directly would give: 0666 less the umask.
    const QString fresh = FDir->filePath("fresh.ini");
    const mode_t old = ::umask(027);
    FileAt(fresh).Save("KO85UR", "2", "8", "20");
    ::umask(old);
    QCOMPARE(::stat(QFile::encodeName(fresh).constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 07777), 0640);
}

void TestSettings::saveReplacesLinkTarget()
{
    QVERIFY(QDir(FDir->path()).mkdir("sub"));
    const QString target = FDir->filePath("sub/real.ini");
    WriteAll(target, "old\r\n");
    QCOMPARE(::symlink("sub/real.ini", QFile::encodeName(Path()).constData()), 0);
    const TSettingsFile f = FileAt(Path());
    f.CheckWritable();
    f.Save("KO85UR", "2", "8", "20");
    QVERIFY(QFileInfo(Path()).isSymLink());
    QCOMPARE(ReadAll(target), Saved18);
    QCOMPARE(Entries(FDir->filePath("sub")), QStringList { "real.ini" });

    // A dangling link: the file it names is created.
    const QString dangling = FDir->filePath("link2.ini");
    QCOMPARE(::symlink("sub/new.ini", QFile::encodeName(dangling).constData()), 0);
    FileAt(dangling).Save("JO62QM", "2", "8", "20");
    QVERIFY(QFileInfo(dangling).isSymLink());
    QCOMPARE(ReadAll(FDir->filePath("sub/new.ini")), QByteArray("JO62QM\r\n2\r\n8\r\n20\r\n"));
}

void TestSettings::nonRegularTargetRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("directory") << "directory";
    QTest::newRow("FIFO: refused, not blocked on") << "fifo";
    QTest::newRow("link to a device") << "device";
}

void TestSettings::nonRegularTargetRefused()
{
    QFETCH(QString, kind);
    MakeNonRegular(kind, "/dev/null");
    const TSettingsFile f = FileAt(Path());
    QCOMPARE(ErrorCodeOf([&] { f.CheckWritable(); }), 5);
    QCOMPARE(ErrorCodeOf([&] { f.Save("KO85UR", "2", "8", "20"); }), 5);
    QCOMPARE(QByteArray(EInOutError(5).what()), "File access denied");
    QCOMPARE(Entries(FDir->path()), QStringList { "Vestrel.ini" });
}

void TestSettings::checkWritableChangesNothing()
{
    WriteAll(Path(), Saved18);
    struct stat before, after;
    QCOMPARE(::stat(QFile::encodeName(Path()).constData(), &before), 0);
    FileAt(Path()).CheckWritable();
    QCOMPARE(::stat(QFile::encodeName(Path()).constData(), &after), 0);
    QCOMPARE(ReadAll(Path()), Saved18);
    QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    QCOMPARE(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    QCOMPARE(Entries(FDir->path()), QStringList { "Vestrel.ini" });

    // No file yet: the check creates none, with or without unnamed files.
    const QString fresh = FDir->filePath("sub");
    QVERIFY(QDir().mkdir(fresh));
    for (bool unnamed : { true, false }) {
        Faults::NoUnnamedFiles = !unnamed;
        FileAt(fresh + "/Vestrel.ini").CheckWritable();
        QCOMPARE(Entries(fresh), QStringList());
    }
}

void TestSettings::writeProtected_data()
{
    QTest::addColumn<bool>("fileExists");
    QTest::newRow("write-protected file") << true;
    QTest::newRow("write-protected directory, no file yet") << false;
}

void TestSettings::writeProtected()
{
    QFETCH(bool, fileExists);
    // The child drops root's rights, so the directory must be reachable for it.
    QCOMPARE(::chmod(QFile::encodeName(FDir->path()).constData(), fileExists ? 0777 : 0555), 0);
    if (fileExists) {
        WriteAll(Path(), Saved18);
        QCOMPARE(::chmod(QFile::encodeName(Path()).constData(), 0444), 0);
    }
    const TSettingsFile f = FileAt(Path());
    const int check = ErrorCodeAsUnprivileged([&] { f.CheckWritable(); });
    if (check < 0)
        QSKIP("cannot drop root privileges to test a write-protected file");
    QCOMPARE(check, 5);
    QCOMPARE(ErrorCodeAsUnprivileged([&] { f.Save("JO62QM", "1", "1", "1"); }), 5);
    QCOMPARE(Entries(FDir->path()), fileExists ? QStringList { "Vestrel.ini" } : QStringList());
    if (fileExists)
        QCOMPARE(ReadAll(Path()), Saved18);
}

void TestSettings::fullDiskKeepsOldFile()
{
    // A file-size limit makes write() fail with EFBIG once 5 bytes are written, as a full disk
    // would (ENOSPC); both are "I/O error 112". The limit holds for root too.
    WriteAll(Path(), Saved18);
    const TSettingsFile f = FileAt(Path());
    f.CheckWritable();
    struct rlimit old;
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 5;
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
    QByteArray message;
    try {
        f.Save("JO62QM", "1000", "2000", "3000");
    } catch (const EInOutError &e) {
        message = e.what();
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    QCOMPARE(message, "I/O error 112");
    QCOMPARE(ReadAll(Path()), Saved18);
    QCOMPARE(Entries(FDir->path()), QStringList { "Vestrel.ini" }); // the temporary file is gone
}

void TestSettings::killedDuringSaveKeepsOldFile_data()
{
    QTest::addColumn<bool>("unnamedFiles");
    QTest::newRow("unnamed temporary file") << true;
    QTest::newRow("named temporary file, removed by the next save") << false;
}

void TestSettings::killedDuringSaveKeepsOldFile()
{
    // The process dies in the middle of writing (SIGXFSZ at the file-size limit): the old file
    // must still be there, whole, and the half-written new one must not stay next to it.
    QFETCH(bool, unnamedFiles);
    if (unnamedFiles && !HasUnnamedFiles(FDir->path()))
        QSKIP("the file system of the temporary folder has no unnamed files");
    Faults::NoUnnamedFiles = !unnamedFiles;
    WriteAll(Path(), Saved18);
    const TSettingsFile f = FileAt(Path());
    const pid_t pid = ::fork();
    if (pid == 0) {
        struct rlimit none = { 0, 0 };
        ::setrlimit(RLIMIT_CORE, &none);
        struct rlimit small = { 5, 5 };
        ::setrlimit(RLIMIT_FSIZE, &small);
        std::signal(SIGXFSZ, SIG_DFL);
        try {
            f.Save("JO62QM", "1000", "2000", "3000");
        } catch (...) { }
        ::_exit(0);
    }
    int status = 0;
    QCOMPARE(::waitpid(pid, &status, 0), pid);
    QVERIFY(WIFSIGNALED(status));
    QCOMPARE(WTERMSIG(status), SIGXFSZ);
    QCOMPARE(ReadAll(Path()), Saved18);
    Values v;
    QVERIFY(f.Load(v.Loc, v.P144, v.P432, v.P1296));
    QCOMPARE(v.Loc.str(), std::string("KO85UR"));
    if (unnamedFiles)
        QCOMPARE(Entries(FDir->path()), QStringList { "Vestrel.ini" });
    else
        QCOMPARE(Entries(FDir->path()).size(), 2);

    f.Save("JO62QM", "2", "8", "20");
    QCOMPARE(Entries(FDir->path()), QStringList { "Vestrel.ini" });
    QCOMPARE(ReadAll(Path()), QByteArray("JO62QM\r\n2\r\n8\r\n20\r\n"));
}

void TestSettings::leftoversRemovedOnNextSave_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("ageSeconds");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("removed");
    const QByteArray values = "JO62QM\r\n2\r\n8\r\n20\r\n";
    QTest::newRow("left by a crashed save: removed")
        << ".Vestrel.ini.aB3xZ9" << values << 0 << false << true;
    QTest::newRow("locked by a save in progress: kept")
        << ".Vestrel.ini.aB3xZ9" << values << 0 << true << false;
    QTest::newRow("empty and new, maybe not locked yet by its save: kept")
        << ".Vestrel.ini.aB3xZ9" << QByteArray() << 0 << false << false;
    QTest::newRow("empty and an hour old: removed")
        << ".Vestrel.ini.aB3xZ9" << QByteArray() << 3600 << false << true;
    QTest::newRow("other naming: kept") << ".Vestrel.ini.bak" << values << 0 << false << false;
    QTest::newRow("five random characters: kept")
        << ".Vestrel.ini.aB3xZ" << values << 0 << false << false;
    QTest::newRow("another file's: kept") << ".Other.ini.aB3xZ9" << values << 0 << false << false;
}

void TestSettings::leftoversRemovedOnNextSave()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(int, ageSeconds);
    QFETCH(bool, locked);
    QFETCH(bool, removed);
    const QString leftover = FDir->filePath(name);
    const QByteArray leftoverName = QFile::encodeName(leftover);
    WriteAll(leftover, content);
    if (ageSeconds) {
        struct timespec times[2];
        ::clock_gettime(CLOCK_REALTIME, &times[0]);
        times[0].tv_sec -= ageSeconds;
        times[1] = times[0];
        QCOMPARE(::utimensat(AT_FDCWD, leftoverName.constData(), times, 0), 0);
    }
    // A lock taken through another open file conflicts with the save's, also in this process.
    const int lockFd = locked ? ::open(leftoverName.constData(), O_RDONLY) : -1;
    if (locked)
        QCOMPARE(::flock(lockFd, LOCK_EX | LOCK_NB), 0);
    WriteAll(Path(), "old\r\n");
    FileAt(Path()).Save("KO85UR", "2", "8", "20");
    if (lockFd >= 0)
        ::close(lockFd);
    QCOMPARE(ReadAll(Path()), Saved18);
    QCOMPARE(QFile::exists(leftover), !removed);
}

void TestSettings::writeProtectedHoldsForRoot()
{
    // A file without any write permission bit is refused before the prompts, also when the
    // program runs as root, who could write it all the same.
    WriteAll(Path(), Saved18);
    QCOMPARE(::chmod(QFile::encodeName(Path()).constData(), 0444), 0);
    const TSettingsFile f = FileAt(Path());
    QCOMPARE(ErrorCodeOf([&] { f.CheckWritable(); }), 5);
    QCOMPARE(ErrorCodeOf([&] { f.Save("JO62QM", "1", "1", "1"); }), 5);
    QCOMPARE(ReadAll(Path()), Saved18);
    QCOMPARE(int(StatOf(Path()).st_mode & 07777), 0444);
    QCOMPARE(Entries(FDir->path()), QStringList { "Vestrel.ini" });
}

void TestSettings::inPlaceWhereFolderRefuses_data()
{
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<bool>("someoneElsesFile");
    QTest::newRow("folder r-x, writable file: passes the check, rewritten in place")
        << 0555 << false;
    QTest::newRow("sticky folder, someone else's writable file: rewritten in place")
        << 01777 << true;
}

void TestSettings::inPlaceWhereFolderRefuses()
{
    // The check must predict the save: a file that may be written is saved even where the
    // folder does not let the program put a new file in its place.
    QFETCH(int, folderMode);
    QFETCH(bool, someoneElsesFile);
    const bool root = ::geteuid() == 0;
    if (someoneElsesFile && !root)
        QSKIP("only root can give a file to another user");
    const QByteArray path = QFile::encodeName(Path());
    WriteAll(Path(), "previous content, longer than the new one\r\n");
    QCOMPARE(::chmod(path.constData(), 0666), 0);
    if (someoneElsesFile)
        QCOMPARE(::chown(path.constData(), Nobody, Nobody), 0);
    QCOMPARE(::chmod(QFile::encodeName(FDir->path()).constData(), mode_t(folderMode)), 0);
    const struct stat before = StatOf(Path());
    const uid_t user = someoneElsesFile ? OtherUser : Nobody;
    const TSettingsFile f = FileAt(Path());
    QCOMPARE(ErrorCodeAs(user, [&] { f.CheckWritable(); }), 0);
    QCOMPARE(ErrorCodeAs(user, [&] { f.Save("KO85UR", "2", "8", "20"); }), 0);
    QCOMPARE(ReadAll(Path()), Saved18);
    const struct stat after = StatOf(Path());
    QCOMPARE(after.st_ino, before.st_ino); // the same file, rewritten
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(Entries(FDir->path()), QStringList { "Vestrel.ini" });
}

void TestSettings::inPlaceFailurePutsOldBytesBack_data()
{
    QTest::addColumn<QByteArray>("old");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("code");
    QTest::newRow("flush fails: I/O error 31")
        << QByteArray("previous content, longer than the new one\r\n") << "sync" << 31;
    QTest::newRow("file-size limit inside the new data: I/O error 112")
        << QByteArray("AB\r\n") << "limit" << 112;
}

void TestSettings::inPlaceFailurePutsOldBytesBack()
{
    QFETCH(QByteArray, old);
    QFETCH(QString, fault);
    QFETCH(int, code);
    WriteAll(Path(), old);
    QCOMPARE(::chmod(QFile::encodeName(Path()).constData(), 0666), 0);
    QCOMPARE(::chmod(QFile::encodeName(FDir->path()).constData(), 0555), 0);
    const TSettingsFile f = FileAt(Path());
    const int raised = ErrorCodeAsUnprivileged([&] {
        if (fault == "sync") {
            Faults::FailFileSync = true;
        } else {
            std::signal(SIGXFSZ, SIG_IGN);
            struct rlimit small = { 10, 10 };
            ::setrlimit(RLIMIT_FSIZE, &small);
        }
        f.Save("KO85UR", "2", "8", "20");
    });
    QCOMPARE(raised, code);
    QCOMPARE(ReadAll(Path()), old);
    QCOMPARE(Entries(FDir->path()), QStringList { "Vestrel.ini" });
}

void TestSettings::folderFlushFailureKeepsNewFile_data()
{
    QTest::addColumn<bool>("existing");
    QTest::newRow("replacing the file") << true;
    QTest::newRow("creating the file") << false;
}

void TestSettings::folderFlushFailureKeepsNewFile()
{
    // Once the new file is in place its values are the settings: a failing flush of the folder
    // afterwards must not be reported as a failed save, or the window would keep the old ones.
    QFETCH(bool, existing);
    if (existing)
        WriteAll(Path(), "old\r\n");
    Faults::FailDirectorySync = true;
    QCOMPARE(ErrorCodeOf([&] { FileAt(Path()).Save("KO85UR", "2", "8", "20"); }), 0);
    QCOMPARE(ReadAll(Path()), Saved18);
    QCOMPARE(Entries(FDir->path()), QStringList { "Vestrel.ini" });
}

void TestSettings::renameFailureKeepsOldFile()
{
    WriteAll(Path(), Saved18);
    Faults::FailRename = true;
    QCOMPARE(ErrorCodeOf([&] { FileAt(Path()).Save("JO62QM", "1", "1", "1"); }), 31);
    QCOMPARE(ReadAll(Path()), Saved18);
    QCOMPARE(Entries(FDir->path()), QStringList { "Vestrel.ini" });
}

void TestSettings::saveLeavesUmaskAlone()
{
    // The umask can only be read by setting it, and Qt's threads may create files meanwhile:
    // the settings file must leave it to the system, never set it even for a moment.
    const TSettingsFile f = FileAt(Path());
    f.CheckWritable();
    f.Save("KO85UR", "2", "8", "20");
    f.Save("KO85UR", "2", "8", "20");
    QCOMPARE(Faults::UmaskCalls, 0);
}

void TestSettings::hostileFolder_data()
{
    // The settings file in a folder others may write: a link planted there, or a second instance
    // saving in place. uid 0 stands for the user running the test.
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<int>("folderOwner");
    QTest::addColumn<int>("linkOwner"); // -1: no link, the settings file itself
    QTest::addColumn<int>("runAs");
    QTest::addColumn<bool>("dangling");
    QTest::addColumn<QString>("race"); // "load": a load meets an in-place save; "save": the reverse
    QTest::addColumn<bool>("followed");
    QTest::newRow("/tmp-like folder, another user's link to a file: refused, file untouched")
        << 01777 << 0 << int(OtherUser) << 0 << false << "" << false;
    QTest::newRow("/tmp-like folder, another user's dangling link: refused, nothing created")
        << 01777 << 0 << int(OtherUser) << 0 << true << "" << false;
    QTest::newRow("/tmp-like folder, the user's own link: followed")
        << 01777 << 0 << int(Nobody) << int(Nobody) << false << "" << true;
    QTest::newRow("/tmp-like folder, the folder owner's link: followed")
        << 01777 << int(Nobody) << int(Nobody) << 0 << false << "" << true;
    QTest::newRow("shared folder without the sticky bit, another user's link: followed")
        << 0777 << 0 << int(OtherUser) << 0 << false << "" << true;
    QTest::newRow("folder refuses replacement: a load waits for an in-place save, never torn")
        << 0555 << 0 << -1 << 0 << false << "load" << true;
    QTest::newRow("folder refuses replacement: an in-place save waits for a load in progress")
        << 0555 << 0 << -1 << int(Nobody) << false << "save" << true;
}

void TestSettings::hostileFolder()
{
    QFETCH(int, folderMode);
    QFETCH(int, folderOwner);
    QFETCH(int, linkOwner);
    QFETCH(int, runAs);
    QFETCH(bool, dangling);
    QFETCH(QString, race);
    QFETCH(bool, followed);
    const bool root = ::geteuid() == 0;
    if (!root && (folderOwner || linkOwner > 0))
        QSKIP("only root can give a link or a folder to another user");
    const uid_t user = runAs && root ? uid_t(runAs) : ::geteuid();
    const auto as = [&](const std::function<void()> &call) {
        return user == ::geteuid() ? ErrorCodeOf(call) : ErrorCodeAs(user, call);
    };
    // The folder may be entered by everyone; the file the link points to, written by everyone.
    QCOMPARE(::chmod(QFile::encodeName(FDir->path()).constData(), 0755), 0);
    const QString folder = FDir->filePath("shared");
    QVERIFY(QDir().mkdir(folder));
    const QByteArray folderName = QFile::encodeName(folder);
    const QString victim = FDir->filePath("victim");
    const QString settings = folder + "/Vestrel.ini";
    const QByteArray old = "OLD\r\n1\r\n2\r\n3\r\n";
    const QString written = linkOwner < 0 ? settings : victim;
    if (!dangling) {
        WriteAll(written, old);
        QCOMPARE(::chmod(QFile::encodeName(written).constData(), 0666), 0);
    }
    if (linkOwner >= 0) {
        const QByteArray link = QFile::encodeName(settings);
        QCOMPARE(::symlink(QFile::encodeName(victim).constData(), link.constData()), 0);
        if (root)
            QCOMPARE(::lchown(link.constData(), uid_t(linkOwner), gid_t(linkOwner)), 0);
    }
    if (root)
        QCOMPARE(::chown(folderName.constData(), uid_t(folderOwner), gid_t(folderOwner)), 0);
    QCOMPARE(::chmod(folderName.constData(), mode_t(folderMode)), 0);
    const TSettingsFile f = FileAt(settings);

    if (race.isEmpty()) {
        // Loading: a link that may not be followed reads as a file that cannot be opened (2).
        const int loaded = as([&] {
            Values v;
            if (!f.Load(v.Loc, v.P144, v.P432, v.P1296))
                throw EInOutError(2);
        });
        QCOMPARE(loaded, followed && !dangling ? 0 : 2);
        QCOMPARE(as([&] { f.CheckWritable(); }), followed ? 0 : 5);
        QCOMPARE(as([&] { f.Save("KO85UR", "2", "8", "20"); }), followed ? 0 : 5);
        QCOMPARE(QFile::exists(victim), !dangling || followed);
        if (!dangling || followed)
            QCOMPARE(ReadAll(victim), followed ? Saved18 : old);
        QVERIFY(QFileInfo(settings).isSymLink());
        return;
    }

    // The other instance's side: a lock on the file, as an in-place save ("load" row, with the
    // file half rewritten meanwhile) or a load ("save" row) holds it.
    const int held = ::open(QFile::encodeName(settings).constData(), O_RDWR);
    QVERIFY(held >= 0);
    QCOMPARE(::flock(held, race == "load" ? LOCK_EX : LOCK_SH), 0);
    if (race == "load")
        QCOMPARE(::pwrite(held, "KO8", 3, 0), 3);
    const QByteArray torn = ReadAll(settings);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(held); // the lock stays the other instance's
        const int code = as([&] {
            if (race == "save") {
                f.Save("KO85UR", "2", "8", "20");
                return;
            }
            Values v;
            if (!f.Load(v.Loc, v.P144, v.P432, v.P1296) || v.Loc.str() != "KO85UR"
                || v.P1296.str() != "20")
                throw EInOutError(100);
        });
        ::_exit(code);
    }
    // While the lock is held, the child must wait: it neither finishes nor touches the file.
    int status = 0;
    for (int i = 0; i < 30; ++i) {
        QCOMPARE(::waitpid(pid, &status, WNOHANG), 0);
        QTest::qSleep(10);
    }
    QCOMPARE(ReadAll(settings), torn);
    if (race == "load") // the save in place completes
        QCOMPARE(::pwrite(held, Saved18.constData(), size_t(Saved18.size()), 0),
            ssize_t(Saved18.size()));
    ::close(held);
    QCOMPARE(::waitpid(pid, &status, 0), pid);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    QCOMPARE(ReadAll(settings), Saved18);
    QCOMPARE(Entries(folder), QStringList { "Vestrel.ini" });
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
