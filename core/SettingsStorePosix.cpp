// SPDX-License-Identifier: MIT
// The settings file on POSIX systems: links followed by the kernel's rule for shared folders,
// flock for the load's lock, a new file renamed over the old one for a save (unnamed until then
// where the file system allows it), or a rewrite in place where the folder refuses that.
#include "core/SettingsStore.h"
#include "core/TempName.h"

#include "core/Errors.h"
#include "core/WriteAll.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

[[noreturn]] void ThrowErrno(int err) { throw EInOutError(EInOutError::CodeFromErrno(err)); }

// Repeats a system call that a signal interrupted (never used for close(), whose descriptor is
// gone on Linux even when it says EINTR).
template <class Call> auto Retry(Call call)
{
    decltype(call()) r;
    do
        r = call();
    while (r == -1 && errno == EINTR);
    return r;
}

// Owns a file descriptor for the length of one operation.
class Fd
{
public:
    explicit Fd(int fd = -1)
        : FFd(fd)
    { }
    Fd(Fd &&other) noexcept
        : FFd(other.FFd)
    {
        other.FFd = -1;
    }
    ~Fd() { Reset(); }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return FFd; }
    // Hands the descriptor over to the caller.
    int Release()
    {
        const int fd = FFd;
        FFd = -1;
        return fd;
    }
    void Reset(int fd = -1)
    {
        if (FFd >= 0)
            ::close(FFd);
        FFd = fd;
    }
    // Closes now and reports the close's own error (0 when it succeeded).
    int Close()
    {
        const int fd = FFd;
        FFd = -1;
        // On Linux the descriptor is gone even when close() says EINTR; that is no failure.
        if (::close(fd) != 0 && errno != EINTR)
            return errno;
        return 0;
    }

private:
    int FFd;
};

// The directory a path names its last component in.
std::string DirectoryOf(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// The kernel's rule for links in shared folders (fs.protected_symlinks), applied here because
// the program follows the links itself and the kernel never sees them: in a sticky folder that
// everyone may write (such as /tmp), a link is followed only when it belongs to the user
// running the program or to the folder's owner. Anyone else's link there could point the save
// at any file the user may write. Returns 0 or EACCES, as the kernel refuses such a link.
int LinkMayBeFollowed(const std::string &path, const struct stat &link)
{
    if (link.st_uid == ::geteuid())
        return 0;
    struct stat dir;
    if (::stat(DirectoryOf(path).c_str(), &dir) != 0)
        return errno;
    const bool shared = (dir.st_mode & S_ISVTX) && (dir.st_mode & S_IWOTH);
    return !shared || link.st_uid == dir.st_uid ? 0 : EACCES;
}

// The file the name stands for: symbolic links followed, also a dangling one, whose target is
// what a save creates. Returns 0, or the errno of a loop, an unreadable link or a link that may
// not be followed (LinkMayBeFollowed).
int ResolveLinks(const std::string &name, std::string &target)
{
    std::string path = name;
    for (int depth = 0;; ++depth) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0) {
            if (errno != ENOENT)
                return errno;
            target = path;
            return 0;
        }
        if (!S_ISLNK(st.st_mode)) {
            target = path;
            return 0;
        }
        if (depth >= 40)
            return ELOOP;
        if (const int err = LinkMayBeFollowed(path, st))
            return err;
        char buf[PATH_MAX];
        const ssize_t n = ::readlink(path.c_str(), buf, sizeof buf);
        if (n < 0)
            return errno;
        if (static_cast<std::size_t>(n) >= sizeof buf)
            return ENAMETOOLONG;
        std::string link(buf, static_cast<std::size_t>(n));
        if (!link.empty() && link[0] != '/') {
            const std::size_t slash = path.rfind('/');
            if (slash != std::string::npos)
                link = path.substr(0, slash + 1) + link;
        }
        path = link;
    }
}

// As ResolveLinks; throws the failure.
std::string ResolveTarget(const std::string &name)
{
    std::string target;
    if (const int err = ResolveLinks(name, target))
        ThrowErrno(err);
    return target;
}

// The directory of a path, opened as a handle for the *at() calls that work within it.
Fd OpenDirectoryOf(const std::string &path)
{
    const std::string dir = DirectoryOf(path);
    Fd fd(Retry([&] { return ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC); }));
    if (fd.get() < 0)
        ThrowErrno(errno);
    return fd;
}

std::string BaseOf(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string TempPrefix(const std::string &base) { return "." + base + "."; }

std::string RandomTempName(const std::string &prefix)
{
    unsigned char bytes[TempSuffixLength];
    if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
        // No entropy yet: the name only has to differ from its neighbours, and a clash is
        // retried.
        struct timespec now;
        ::clock_gettime(CLOCK_REALTIME, &now);
        unsigned long long v = static_cast<unsigned long long>(now.tv_nsec) * 2654435761u
            ^ static_cast<unsigned long long>(::getpid()) << 20;
        for (unsigned char &b : bytes) {
            b = static_cast<unsigned char>(v);
            v = v >> 8 | v << 56;
        }
    }
    std::string name = prefix;
    for (unsigned char b : bytes)
        name += TempAlphabet[b % (sizeof TempAlphabet - 1)];
    return name;
}

// A directory that does not let us create or replace a file in it (the file itself may still be
// writable).
bool Refused(int err) { return err == EACCES || err == EPERM; }

// A temporary file next to the settings file. Where the file system allows it, the file has no
// name until its data is on disk (O_TMPFILE), so a save that dies on the way leaves nothing
// behind; elsewhere it is named at once, and a later save removes it (RemoveLeftovers). Either
// way it is locked (flock) for as long as it lives, which tells a later save's clean-up that it
// is in use. A name it still has when it goes out of scope is removed.
class TempFile
{
public:
    TempFile(int dir, const std::string &prefix)
        : FDir(dir)
        , FPrefix(prefix)
    { }
    ~TempFile()
    {
        if (!FName.empty())
            ::unlinkat(FDir, FName.c_str(), 0);
    }
    TempFile(const TempFile &) = delete;
    TempFile &operator=(const TempFile &) = delete;

    // Creates the file with the given permission bits (less the umask, as the system applies
    // it). Returns 0 or the errno of the failure.
    int Create(mode_t mode)
    {
        // Linking an unnamed file in goes through its /proc/self/fd entry.
        if (::access("/proc/self/fd", X_OK) == 0) {
            FFd.Reset(
                Retry([&] { return ::openat(FDir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode); }));
            if (FFd.get() >= 0)
                return Lock();
            // EISDIR, EOPNOTSUPP or EINVAL: the kernel or the file system has no unnamed files.
            if (errno != EISDIR && errno != EOPNOTSUPP && errno != EINVAL)
                return errno;
        }
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string name = RandomTempName(FPrefix);
            FFd.Reset(Retry([&] {
                return ::openat(FDir, name.c_str(),
                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode);
            }));
            if (FFd.get() >= 0) {
                FName = std::move(name);
                return Lock();
            }
            if (errno != EEXIST)
                return errno;
        }
        return EEXIST;
    }
    int get() const { return FFd.get(); }
    bool Named() const { return !FName.empty(); }
    const std::string &Name() const { return FName; }

    // Links the unnamed file in under name. Returns 0 or the errno of the failure.
    int LinkAs(const std::string &name)
    {
        const std::string self = "/proc/self/fd/" + std::to_string(FFd.get());
        if (Retry([&] {
                return ::linkat(AT_FDCWD, self.c_str(), FDir, name.c_str(), AT_SYMLINK_FOLLOW);
            })
            != 0)
            return errno;
        return 0;
    }
    // Gives the unnamed file a temporary name. Returns 0 or the errno of the failure.
    int GiveName()
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string name = RandomTempName(FPrefix);
            const int err = LinkAs(name);
            if (err == 0)
                FName = std::move(name);
            if (err != EEXIST)
                return err;
        }
        return EEXIST;
    }
    // The name was renamed away: there is nothing left to remove.
    void Renamed() { FName.clear(); }

private:
    // Where the file system has no locks, a later clean-up cannot lock the file either and
    // leaves it alone: no reason to fail the save.
    int Lock()
    {
        ::flock(FFd.get(), LOCK_EX | LOCK_NB);
        return 0;
    }

    int FDir;
    std::string FPrefix, FName;
    Fd FFd;
};

// Removes temporary files of our naming that earlier saves left behind when they died after
// naming theirs (always the case without O_TMPFILE, else only between linking it in and the
// rename). One still locked belongs to a save in progress; so may an empty one of the last
// minute, which a save without O_TMPFILE may have created and not locked yet. Both stay.
// Nothing here is an error: what cannot be removed is left.
void RemoveLeftovers(int dir, const std::string &prefix)
{
    std::vector<std::string> names;
    {
        const int listFd = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (listFd < 0)
            return;
        DIR *list = ::fdopendir(listFd);
        if (!list) {
            ::close(listFd);
            return;
        }
        while (const dirent *entry = ::readdir(list)) {
            if (IsTempName(entry->d_name, prefix))
                names.emplace_back(entry->d_name);
        }
        ::closedir(list);
    }
    for (const std::string &name : names) {
        struct stat st, opened;
        if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
        Fd fd(::openat(dir, name.c_str(), O_RDONLY | flags));
        if (fd.get() < 0)
            fd.Reset(::openat(dir, name.c_str(), O_WRONLY | flags));
        if (fd.get() < 0 || ::fstat(fd.get(), &opened) != 0 || opened.st_ino != st.st_ino
            || opened.st_dev != st.st_dev || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        if (opened.st_size == 0 && ::time(nullptr) - opened.st_mtime < 60)
            continue;
        // Still the same file under that name (its owner may have renamed it in place
        // meanwhile).
        if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0
            && st.st_ino == opened.st_ino && st.st_dev == opened.st_dev)
            ::unlinkat(dir, name.c_str(), 0);
    }
}

// An existing target must be a regular file that grants write permission and can be opened for
// writing (without cutting it); returns false when there is none yet. Fills st for an existing
// one.
bool CheckExistingTarget(const std::string &target, struct stat &st)
{
    // The target is no link (ResolveLinks): one that appears there now is not followed.
    if (::lstat(target.c_str(), &st) != 0) {
        if (errno == ENOENT)
            return false;
        ThrowErrno(errno);
    }
    if (!S_ISREG(st.st_mode))
        throw EInOutError(5); // a device, FIFO, directory or link is never replaced
    // A file whose mode grants nobody write permission is write-protected for root too, who
    // could otherwise open it all the same.
    if ((st.st_mode & 0222) == 0)
        throw EInOutError(5);
    // O_NONBLOCK: should the name have turned into a FIFO since the stat, the open must not
    // hang.
    Fd fd(Retry([&] {
        return ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    }));
    if (fd.get() < 0)
        ThrowErrno(errno);
    if (::fstat(fd.get(), &st) != 0)
        ThrowErrno(errno);
    if (!S_ISREG(st.st_mode))
        throw EInOutError(5);
    return true;
}

// An advisory lock (flock) on the settings file itself, shared for a load, exclusive for a save
// that rewrites the file in place: another instance then never reads a half-rewritten file. A
// save holds it for milliseconds; one held for seconds (by some other program) fails the load
// or save with EWOULDBLOCK ("I/O error 32", a sharing conflict) instead of hanging the window.
// Where the file system has no locks, there is nothing to wait for. Returns 0 or EWOULDBLOCK.
int Lock(int fd, int operation)
{
    constexpr int WaitMilliseconds = 5000;
    for (int waited = 0;;) {
        if (::flock(fd, operation | LOCK_NB) == 0)
            return 0;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return 0;
        if (waited++ >= WaitMilliseconds)
            return EWOULDBLOCK;
        const struct timespec millisecond = { 0, 1000000 };
        ::nanosleep(&millisecond, nullptr);
    }
}

// Writes all of data from the start of the file. Returns 0 or the errno.
int WriteAt(int fd, const std::string &data) { return WriteAll(fd, data, std::int64_t { 0 }); }

int Sync(int fd)
{
    return Retry([&] { return ::fsync(fd); }) == 0 ? 0 : errno;
}

// Makes a rename or link in the directory durable. A failure is no error of the save: the new
// file is in place and every later read sees it; only whether the change outlives a power cut
// is uncertain. (A file system that cannot sync a directory says EINVAL.)
void SyncDirectory(int dir)
{
    Fd fd(Retry([&] { return ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
    if (fd.get() >= 0)
        Sync(fd.get());
}

// Writes data to a new file in the directory and puts it in place of base in one step, so the
// file is always either the old one or the new one. Returns false, leaving nothing behind, when
// the directory does not let us create or replace a file and there is an old file (old
// non-null) to rewrite in place instead. Throws on any other failure; the old file then stays
// as it was.
bool Replace(int dir, const std::string &base, const struct stat *old, const std::string &data)
{
    const std::string prefix = TempPrefix(base);
    RemoveLeftovers(dir, prefix);
    TempFile tmp(dir, prefix);
    // A new file is created with 0666 so the system applies the umask and a default ACL, as
    // for any file a program creates; a replacement takes the old file's permissions.
    if (const int err = tmp.Create(old ? 0600 : 0666)) {
        if (old && Refused(err))
            return false;
        ThrowErrno(err);
    }
    if (old) {
        if (::fchmod(tmp.get(), old->st_mode & 07777) != 0)
            ThrowErrno(errno);
        // Keep the owner and group of the file being replaced where we may; a user who can
        // only write the file gets a copy of his own, as any editor gives.
        if (old->st_uid != ::geteuid() || old->st_gid != ::getegid()) {
            if (::fchown(tmp.get(), old->st_uid, old->st_gid) != 0) {
                // Not permitted: keep our own ownership (not an error).
            }
        }
    }
    if (const int err = WriteAt(tmp.get(), data))
        ThrowErrno(err);
    if (const int err = Sync(tmp.get()))
        ThrowErrno(err);

    // A new settings file is linked in under its name directly, unless one appeared meanwhile.
    if (!old && !tmp.Named()) {
        const int err = tmp.LinkAs(base);
        if (err == 0) {
            SyncDirectory(dir);
            return true;
        }
        if (err != EEXIST)
            ThrowErrno(err);
    }
    if (!tmp.Named()) {
        if (const int err = tmp.GiveName()) {
            if (old && Refused(err))
                return false;
            ThrowErrno(err);
        }
    }
    if (Retry([&] { return ::renameat(dir, tmp.Name().c_str(), dir, base.c_str()); }) != 0) {
        // In a sticky folder (such as /tmp) only the owner may replace a file.
        const int err = errno;
        if (old && Refused(err))
            return false;
        ThrowErrno(err);
    }
    tmp.Renamed();
    SyncDirectory(dir);
    return true;
}

// Rewrites the file itself: the new data from its start, then the rest cut off. Used where the
// directory does not let us replace the file but the file itself may be written. Until the new
// data is on disk, a failure puts the overwritten bytes back (where the file can be read) and
// throws. Once it is, the file reads as the new values whether or not the cut that follows
// succeeds (the load step ignores everything after the fourth line), so nothing more throws.
void RewriteInPlace(const std::string &target, const std::string &data)
{
    const int flags = O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
    bool readable = true;
    Fd fd(Retry([&] { return ::open(target.c_str(), O_RDWR | flags); }));
    if (fd.get() < 0 && errno == EACCES) {
        readable = false;
        fd.Reset(Retry([&] { return ::open(target.c_str(), O_WRONLY | flags); }));
    }
    if (fd.get() < 0)
        ThrowErrno(errno);
    struct stat st;
    if (::fstat(fd.get(), &st) != 0)
        ThrowErrno(errno);
    if (!S_ISREG(st.st_mode))
        throw EInOutError(5);
    if (const int err = Lock(fd.get(), LOCK_EX))
        ThrowErrno(err);
    const auto oldSize = static_cast<std::size_t>(st.st_size);

    // What the new data overwrites, to put back should the write fail.
    std::string saved(std::min(oldSize, data.size()), '\0');
    for (std::size_t got = 0; readable && got < saved.size();) {
        const ssize_t n = Retry([&] {
            return ::pread(
                fd.get(), saved.data() + got, saved.size() - got, static_cast<off_t>(got));
        });
        if (n <= 0)
            readable = false;
        else
            got += static_cast<std::size_t>(n);
    }
    const auto putBack = [&] {
        if (!readable || WriteAt(fd.get(), saved) != 0)
            return;
        if (oldSize < data.size())
            Retry([&] { return ::ftruncate(fd.get(), static_cast<off_t>(oldSize)); });
        Sync(fd.get());
    };

    int err = WriteAt(fd.get(), data);
    if (err == 0)
        err = Sync(fd.get());
    if (err != 0) {
        putBack();
        ThrowErrno(err);
    }
    if (oldSize > data.size()
        && Retry([&] { return ::ftruncate(fd.get(), static_cast<off_t>(data.size())); }) == 0)
        Sync(fd.get());
}

} // namespace

TSettingsReading::TSettingsReading(const std::string &name)
{
    // A link that may not be followed counts as a file that cannot be opened. O_NONBLOCK keeps
    // the open of a FIFO from hanging; anything but a regular file counts the same.
    std::string target;
    if (ResolveLinks(name, target) != 0)
        return;
    Fd fd(Retry([&] {
        return ::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    }));
    if (fd.get() < 0)
        return;
    struct stat st;
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return;
    // Waits for a save that is rewriting the file in place.
    if (const int err = Lock(fd.get(), LOCK_SH))
        ThrowErrno(err);
    FFd = fd.Release();
}

TSettingsReading::~TSettingsReading()
{
    if (FFd >= 0)
        ::close(FFd);
}

int TSettingsReading::Close()
{
    Fd fd(FFd);
    FFd = -1;
    return fd.Close();
}

void CheckSettingsWritable(const std::string &name)
{
    const std::string target = ResolveTarget(name);
    struct stat st;
    // An existing file that may be written will be saved: replaced where the directory allows
    // it, else rewritten in place.
    if (CheckExistingTarget(target, st))
        return;
    // A new file must be creatable in its directory. The trial file is unnamed where the file
    // system allows (nothing on disk changes), else named and removed at once.
    const Fd dir = OpenDirectoryOf(target);
    TempFile trial(dir.get(), TempPrefix(BaseOf(target)));
    if (const int err = trial.Create(0600))
        ThrowErrno(err);
}

void ReplaceSettings(const std::string &name, const std::string &data)
{
    const std::string target = ResolveTarget(name);
    struct stat st;
    const bool exists = CheckExistingTarget(target, st);
    const Fd dir = OpenDirectoryOf(target);
    if (!Replace(dir.get(), BaseOf(target), exists ? &st : nullptr, data))
        RewriteInPlace(target, data);
}
