// SPDX-License-Identifier: MIT
// The results folder on POSIX systems (Linux): every file system call of TResultsFolder.
#include "check/ResultsFolder.h"

#include "core/Errors.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::string Errno(int err) { return SystemErrorText(err); }

// A name for a new entry beside DIR: ".DIR" + tag + six random letters and digits.
std::string RandomName(const std::string &base, const char *tag)
{
    static constexpr char Alphabet[]
        = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[6] = {};
    if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        // Without random bytes the process id and the clock still make clashes rare, and
        // mkdirat refuses a clash anyway.
        const auto seed = static_cast<unsigned long>(::getpid())
            ^ static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(&bytes));
        for (std::size_t i = 0; i < sizeof bytes; ++i)
            bytes[i] = static_cast<unsigned char>(seed >> (i * 5));
    }
    std::string name = "." + base + tag;
    for (const unsigned char b : bytes)
        name += Alphabet[b % (sizeof Alphabet - 1)];
    return name;
}

// Removes the entry name of the folder dirFd and, for a folder, everything in it, never
// following a symbolic link; what cannot be removed stays.
void RemoveTree(int dirFd, const char *name, int depth = 0, dev_t device = 0)
{
    const int fd = ::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        ::unlinkat(dirFd, name, 0);
        return;
    }
    // Never into another file system mounted inside: it is left as it is.
    struct stat own
    {
    };
    if (::fstat(fd, &own) != 0 || (depth > 0 && own.st_dev != device)) {
        ::close(fd);
        return;
    }
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return;
    }
    while (const dirent *e = ::readdir(dir)) {
        const std::string_view n = e->d_name;
        if (n == "." || n == "..")
            continue;
        bool folder = e->d_type == DT_DIR;
        if (e->d_type == DT_UNKNOWN) {
            struct stat st
            {
            };
            folder = ::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
        }
        if (folder && depth < 32)
            RemoveTree(fd, e->d_name, depth + 1, own.st_dev);
        else if (!folder)
            ::unlinkat(fd, e->d_name, 0);
    }
    ::closedir(dir);
    ::unlinkat(dirFd, name, AT_REMOVEDIR);
}

// DIR without trailing slashes, split into the folder it lies in and its own name.
void SplitDir(const std::string &dir, std::string &parent, std::string &base)
{
    std::string d = dir;
    while (d.size() > 1 && d.back() == '/')
        d.pop_back();
    const std::size_t slash = d.rfind('/');
    if (slash == std::string::npos) {
        parent = ".";
        base = d;
    } else {
        parent = slash == 0 ? "/" : d.substr(0, slash);
        base = d.substr(slash + 1);
    }
}

} // namespace

void TResultsFolder::Open()
{
    while (FDir.size() > 1 && FDir.back() == '/')
        FDir.pop_back();
    SplitDir(FDir, FParent, FBase);
    if (FBase.empty() || FBase == "." || FBase == ".." || FBase == "/")
        throw EResultsError(
            "--out " + FDir + ": give a folder of its own, such as results (it is replaced whole)");

    FParentFd = ::open(FParent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (FParentFd < 0)
        throw EResultsError("cannot open the folder " + FParent + ": " + Errno(errno));

    CheckInputs();
    CheckDir();
    // The lock: a file of this user only, so that nobody else can hold it or plant it.
    const std::string lockName = "." + FBase + ".lock";
    struct stat lst
    {
    };
    if (::fstatat(FParentFd, lockName.c_str(), &lst, AT_SYMLINK_NOFOLLOW) == 0
        && S_ISLNK(lst.st_mode))
        throw EResultsError(
            "the lock file " + lockName + " in " + FParent + " is a symbolic link; remove it");
    FLockFd = ::openat(FParentFd, lockName.c_str(),
        O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0600);
    if (FLockFd < 0)
        throw EResultsError(
            "cannot make the lock file " + lockName + " in " + FParent + ": " + Errno(errno));
    if (::fstat(FLockFd, &lst) != 0 || !S_ISREG(lst.st_mode) || lst.st_uid != ::geteuid())
        throw EResultsError("the lock file " + lockName + " in " + FParent
            + " is not a regular file of this user; remove it");
    Lock(lockName);

    // Under the lock, a new folder of an earlier run is one that run left behind (killed).
    if (const int scanFd = ::openat(FParentFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        scanFd >= 0) {
        if (DIR *scan = ::fdopendir(scanFd)) {
            const std::string prefixes[] = { "." + FBase + ".new-", "." + FBase + ".old-" };
            std::vector<std::string> stale;
            while (const dirent *e = ::readdir(scan)) {
                const std::string n = e->d_name;
                for (const std::string &p : prefixes) {
                    struct stat st
                    {
                    };
                    if (n.size() == p.size() + 6 && n.compare(0, p.size(), p) == 0
                        && ::fstatat(FParentFd, n.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0
                        && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid())
                        stale.push_back(n);
                }
            }
            ::closedir(scan);
            for (const std::string &n : stale)
                RemoveTree(FParentFd, n.c_str());
        } else {
            ::close(scanFd);
        }
    }

    // Looked at again under the lock: the earlier look only spares a refused DIR a lock file.
    CheckDir();
    for (int attempt = 0;; ++attempt) {
        // FNew names only a folder this run made: the destructor removes it.
        std::string name = RandomName(FBase, ".new-");
        if (::mkdirat(FParentFd, name.c_str(), 0700) == 0) {
            FNew = std::move(name);
            break;
        }
        if (errno != EEXIST || attempt == 100)
            throw EResultsError("cannot make a folder in " + FParent + ": " + Errno(errno));
    }
    FNewFd = ::openat(FParentFd, FNew.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (FNewFd < 0) {
        const int err = errno;
        ::unlinkat(FParentFd, FNew.c_str(), AT_REMOVEDIR);
        FNew.clear();
        throw EResultsError("cannot open a folder in " + FParent + ": " + Errno(err));
    }
}

void TResultsFolder::CheckDir()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    FMode = 0777 & ~mask;
    FExisted = false;
    FGroup = -1;
    struct stat st
    {
    };
    if (::fstatat(FParentFd, FBase.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(st.st_mode))
            throw EResultsError(FDir + " is a symbolic link; give the folder itself");
        if (!S_ISDIR(st.st_mode))
            throw EResultsError(FDir + " is not a folder");
        if (st.st_uid != ::geteuid() && st.st_uid != 0)
            throw EResultsError(FDir + " belongs to another user (uid " + std::to_string(st.st_uid)
                + "); give a folder of your own");
        FExisted = true;
        FOldDev = st.st_dev;
        FOldIno = st.st_ino;
        FMode = st.st_mode & 07777;
        FGroup = st.st_gid;
        // What it holds, looked at through the folder just checked.
        const int fd
            = ::openat(FParentFd, FBase.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        DIR *dir = fd < 0 ? nullptr : ::fdopendir(fd);
        if (!dir) {
            const int err = errno;
            if (fd >= 0)
                ::close(fd);
            throw EResultsError("cannot look at " + FDir + ": " + Errno(err));
        }
        std::vector<std::string> names;
        while (const dirent *e = ::readdir(dir)) {
            const std::string n = e->d_name;
            if (n != "." && n != "..")
                names.push_back(n);
        }
        ::closedir(dir);
        CheckContents(names);
    } else if (errno != ENOENT) {
        throw EResultsError("cannot look at " + FDir + ": " + Errno(errno));
    }
}

void TResultsFolder::Release()
{
    if (FNewFd >= 0)
        ::close(FNewFd);
    FNewFd = -1;
    // Not committed: the unfinished set goes. Committed: the name holds the earlier set.
    if (!FNew.empty())
        RemoveTree(FParentFd, FNew.c_str());
    FNew.clear();
    if (FParentFd >= 0)
        ::close(FParentFd);
    FParentFd = -1;
    if (FLockFd >= 0)
        ::close(FLockFd); // releases the lock
    FLockFd = -1;
}

bool TResultsFolder::Holds(const std::string &path) const
{
    char *dir = ::realpath(FDir.c_str(), nullptr);
    char *p = ::realpath(path.c_str(), nullptr);
    bool holds = false;
    if (dir && p) {
        const std::string d = dir, q = p;
        holds = q == d
            || (q.size() > d.size() && q.compare(0, d.size(), d) == 0
                && (d == "/" || q[d.size()] == '/'));
    }
    std::free(dir);
    std::free(p);
    return holds;
}

void TResultsFolder::MakeFolder(const std::string &name)
{
    if (::mkdirat(FNewFd, name.c_str(), 0777) != 0)
        Fail("cannot make " + Shown(name), errno);
    FFolders.push_back(name);
}

TResultsFolder::TFile TResultsFolder::Create(const std::string &name)
{
    // O_EXCL: a new file, never an existing one nor one a link names.
    const int fd = ::openat(FNewFd, name.c_str(),
        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
    return Created(fd, name);
}

std::string TResultsFolder::DirStamp(bool committed) const
{
    struct statx st
    {
    };
    const int done = committed
        ? ::statx(FNewFd, "", AT_EMPTY_PATH, STATX_INO | STATX_BTIME, &st)
        : ::statx(FParentFd, FBase.c_str(), AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_BTIME, &st);
    if (done != 0)
        return {};
    std::string stamp = std::to_string(st.stx_dev_major) + ":" + std::to_string(st.stx_dev_minor)
        + " " + std::to_string(st.stx_ino);
    // The birth time tells a folder made later under a reused file number from the set.
    if (st.stx_mask & STATX_BTIME)
        stamp += " " + std::to_string(st.stx_btime.tv_sec) + "."
            + std::to_string(st.stx_btime.tv_nsec);
    return stamp;
}

std::string TResultsFolder::ReadLockText() const
{
    const std::string lockName = "." + FBase + ".lock";
    const int fd = ::openat(
        FParentFd, lockName.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return {};
    struct stat st
    {
    };
    char text[256];
    ssize_t n = -1;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
        n = ::pread(fd, text, sizeof text, 0);
    ::close(fd);
    return n > 0 ? std::string(text, static_cast<std::size_t>(n)) : std::string();
}

void TResultsFolder::WriteLockText(const std::string &text)
{
    if (FLockFd >= 0 && ::ftruncate(FLockFd, 0) == 0)
        (void)!::pwrite(FLockFd, text.data(), text.size(), 0);
}

bool TResultsFolder::TryLock()
{
    for (;;) {
        if (::flock(FLockFd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno == EWOULDBLOCK)
            return false;
        if (errno != EINTR)
            throw EResultsError(
                "cannot lock ." + FBase + ".lock in " + FParent + ": " + Errno(errno));
    }
}

void TResultsFolder::Commit()
{
    // Every file's data (closed without a sync of its own, see TFile::Close) and the folders'
    // entries reach the disk before the folder takes DIR's place; syncfs reports a write that
    // failed in any file of the file system since the folder was opened.
    if (::syncfs(FNewFd) != 0)
        Fail("cannot write " + FDir, errno);
    for (const std::string &name : FFolders) {
        const int fd
            = ::openat(FNewFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            Fail("cannot write " + Shown(name), errno);
        const int synced = ::fsync(fd);
        const int err = errno;
        ::close(fd);
        if (synced != 0)
            Fail("cannot write " + Shown(name), err);
    }
    // The earlier folder's group is kept where this user may give it (a web server's group).
    if (FGroup >= 0 && ::fchown(FNewFd, static_cast<uid_t>(-1), static_cast<gid_t>(FGroup)) != 0
        && errno != EPERM)
        Fail("cannot write " + FDir, errno);
    if (::fchmod(FNewFd, static_cast<mode_t>(FMode)) != 0 || ::fsync(FNewFd) != 0)
        Fail("cannot write " + FDir, errno);

    // DIR must still be what was checked at the start.
    struct stat st
    {
    };
    const bool there = ::fstatat(FParentFd, FBase.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (there != FExisted
        || (there && (st.st_dev != FOldDev || st.st_ino != FOldIno || !S_ISDIR(st.st_mode))))
        throw EResultsError(FDir + " was changed by someone else while the results were written; "
            + "nothing is replaced");

    if (FExisted) {
        // One step: the new folder and the earlier one change places.
        if (::renameat2(FParentFd, FNew.c_str(), FParentFd, FBase.c_str(), RENAME_EXCHANGE) != 0) {
            if (errno != EINVAL && errno != ENOSYS)
                Fail("cannot put the results in place of " + FDir, errno);
            // A file system without the exchange: the earlier folder moves aside first, so
            // DIR is missing for a moment, but never mixed.
            const std::string old = RandomName(FBase, ".old-");
            if (::renameat(FParentFd, FBase.c_str(), FParentFd, old.c_str()) != 0)
                Fail("cannot put the results in place of " + FDir, errno);
            if (::renameat(FParentFd, FNew.c_str(), FParentFd, FBase.c_str()) != 0) {
                const int err = errno;
                ::renameat(FParentFd, old.c_str(), FParentFd, FBase.c_str());
                Fail("cannot put the results in place of " + FDir, err);
            }
            FNew = old;
        }
    } else if (::renameat2(FParentFd, FNew.c_str(), FParentFd, FBase.c_str(), RENAME_NOREPLACE)
        != 0) {
        if (errno != EINVAL && errno != ENOSYS)
            Fail("cannot put the results in place of " + FDir, errno);
        if (::renameat(FParentFd, FNew.c_str(), FParentFd, FBase.c_str()) != 0)
            Fail("cannot put the results in place of " + FDir, errno);
        FNew.clear();
    } else {
        FNew.clear();
    }
    FCommitted = true;
    ::fsync(FParentFd); // the rename is done; a failing flush of the parent changes nothing
    // The lock file names the set now in place, so that the next run knows it for one.
    WriteLockText("set " + DirStamp(true) + "\n");
    // FNew now names the earlier set, which the destructor removes.
    ::close(FNewFd);
    FNewFd = -1;
}
