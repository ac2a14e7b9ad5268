#include "SettingsFile.h"

#include "Errors.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void ThrowErrno(int err) { throw EInOutError(EInOutError::CodeFromErrno(err)); }

// Owns a file descriptor for the length of one operation.
class Fd
{
public:
    explicit Fd(int fd = -1)
        : FFd(fd)
    { }
    ~Fd()
    {
        if (FFd >= 0)
            ::close(FFd);
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return FFd; }
    // Closes now and reports the close's own error (0 when it succeeded).
    int Close()
    {
        const int fd = FFd;
        FFd = -1;
        // On Linux the descriptor is gone even when close() says EINTR; the data was synced
        // before, so that is no failure.
        if (::close(fd) != 0 && errno != EINTR)
            return errno;
        return 0;
    }

private:
    int FFd;
};

// Reads the file in small blocks: a huge or binary file named like the settings file costs
// time in proportion to what the load step has to skip, never memory.
class Reader
{
public:
    explicit Reader(int fd)
        : FFd(fd)
    { }
    // The next byte of the data, or -1 at its end (end of file or Ctrl-Z). Throws on a read error.
    int Next()
    {
        if (FEnded)
            return -1;
        if (FPos == FLen) {
            ssize_t n;
            do
                n = ::read(FFd, FBuf, sizeof FBuf);
            while (n < 0 && errno == EINTR);
            if (n < 0)
                ThrowErrno(errno);
            if (n == 0) {
                FEnded = true;
                return -1;
            }
            FPos = 0;
            FLen = static_cast<std::size_t>(n);
        }
        const auto c = static_cast<unsigned char>(FBuf[FPos]);
        if (c == 0x1A) { // Ctrl-Z ends the data; nothing from it on is read
            FEnded = true;
            return -1;
        }
        ++FPos;
        return c;
    }
    // Puts back the byte just returned by Next() (only after a successful Next()).
    void Unread() { --FPos; }

private:
    int FFd;
    char FBuf[4096];
    std::size_t FPos = 0, FLen = 0;
    bool FEnded = false;
};

// One line: up to the first CR, at most limit characters; when more must be skipped, skip up to
// and including the CR and an LF right after it. The fourth line stops after its value, as
// nothing after it is used.
std::string ReadLine(Reader &in, std::size_t limit, bool skipRest)
{
    std::string value;
    int c;
    while (value.size() < limit && (c = in.Next()) >= 0) {
        if (c == '\r') {
            in.Unread();
            break;
        }
        value += static_cast<char>(c);
    }
    if (!skipRest)
        return value;
    while ((c = in.Next()) >= 0 && c != '\r') { }
    if (c == '\r') {
        c = in.Next();
        if (c >= 0 && c != '\n')
            in.Unread();
    }
    return value;
}

// The file the name stands for: symbolic links followed, also a dangling one, whose target is
// what a save creates. Throws on a loop or an unreadable link.
std::string ResolveTarget(const std::string &name)
{
    std::string path = name;
    for (int depth = 0;; ++depth) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0) {
            if (errno == ENOENT)
                return path;
            ThrowErrno(errno);
        }
        if (!S_ISLNK(st.st_mode))
            return path;
        if (depth >= 40)
            ThrowErrno(ELOOP);
        char buf[PATH_MAX];
        const ssize_t n = ::readlink(path.c_str(), buf, sizeof buf);
        if (n < 0)
            ThrowErrno(errno);
        if (static_cast<std::size_t>(n) >= sizeof buf)
            ThrowErrno(ENAMETOOLONG);
        std::string link(buf, static_cast<std::size_t>(n));
        if (!link.empty() && link[0] != '/') {
            const std::size_t slash = path.rfind('/');
            if (slash != std::string::npos)
                link = path.substr(0, slash + 1) + link;
        }
        path = link;
    }
}

std::string DirectoryOf(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A new temporary file next to target (same directory, so the rename stays within one file
// system). Returns the descriptor and sets tmpName; throws when the directory refuses.
int CreateTemp(const std::string &target, std::string &tmpName)
{
    const std::size_t slash = target.rfind('/');
    const std::string dirPart = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string pattern = dirPart + "." + base + ".XXXXXX";
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        ThrowErrno(errno);
    tmpName = pattern;
    return fd;
}

// An existing target must be a regular file that can be opened for writing (without cutting
// it); returns false when there is none yet. Fills st for an existing one.
bool CheckExistingTarget(const std::string &target, struct stat &st)
{
    if (::stat(target.c_str(), &st) != 0) {
        if (errno == ENOENT)
            return false;
        ThrowErrno(errno);
    }
    if (!S_ISREG(st.st_mode))
        throw EInOutError(5); // a device, FIFO or directory is never replaced
    // O_NONBLOCK: should the name have turned into a FIFO since the stat, the open must not hang.
    Fd fd(::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0)
        ThrowErrno(errno);
    if (::fstat(fd.get(), &st) != 0)
        ThrowErrno(errno);
    if (!S_ISREG(st.st_mode))
        throw EInOutError(5);
    return true;
}

mode_t NewFileMode()
{
    // umask can only be read by setting it; the settings file is written on the GUI thread.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return 0666 & ~mask;
}

void WriteAll(int fd, const std::string &data)
{
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ThrowErrno(errno);
        }
        done += static_cast<std::size_t>(n);
    }
}

} // namespace

bool TSettingsFile::Load(ShortString<6> &myLocator, ShortString<4> &points144,
    ShortString<4> &points432, ShortString<4> &points1296) const
{
    // O_NONBLOCK keeps the open of a FIFO from hanging; anything but a regular file counts as
    // a file that cannot be opened.
    Fd fd(::open(FName.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0)
        return false;
    struct stat st;
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;

    Reader in(fd.get());
    myLocator = ReadLine(in, 6, true);
    points144 = ReadLine(in, 4, true);
    points432 = ReadLine(in, 4, true);
    points1296 = ReadLine(in, 4, false);
    if (const int err = fd.Close())
        ThrowErrno(err);
    return true;
}

void TSettingsFile::CheckWritable() const
{
    const std::string target = ResolveTarget(FName);
    struct stat st;
    CheckExistingTarget(target, st);
    // The save creates its temporary file in the same directory and renames it there, so the
    // directory must allow that too, also when the file itself is writable.
    std::string tmpName;
    Fd fd(CreateTemp(target, tmpName));
    ::unlink(tmpName.c_str());
}

void TSettingsFile::Save(std::string_view myLocator, std::string_view points144,
    std::string_view points432, std::string_view points1296) const
{
    const std::string target = ResolveTarget(FName);
    struct stat st;
    const bool exists = CheckExistingTarget(target, st);
    const mode_t mode = exists ? (st.st_mode & 07777) : NewFileMode();

    std::string data;
    for (std::string_view v : { myLocator, points144, points432, points1296 }) {
        data += v;
        data += "\r\n";
    }

    std::string tmpName;
    Fd fd(CreateTemp(target, tmpName));
    try {
        if (::fchmod(fd.get(), mode) != 0)
            ThrowErrno(errno);
        // Keep the owner and group of the file being replaced where we may; a user who can
        // only write the file gets a copy of his own, as any editor gives.
        if (exists && (st.st_uid != ::geteuid() || st.st_gid != ::getegid())) {
            if (::fchown(fd.get(), st.st_uid, st.st_gid) != 0) {
                // Not permitted: keep our own ownership (not an error).
            }
        }
        WriteAll(fd.get(), data);
        int rc;
        do
            rc = ::fsync(fd.get());
        while (rc != 0 && errno == EINTR);
        if (rc != 0)
            ThrowErrno(errno);
        if (const int err = fd.Close())
            ThrowErrno(err);
        if (::rename(tmpName.c_str(), target.c_str()) != 0)
            ThrowErrno(errno);
    } catch (...) {
        ::unlink(tmpName.c_str());
        throw;
    }

    // Make the rename itself durable. A file system that cannot sync a directory says EINVAL;
    // the new file is in place then all the same.
    Fd dir(::open(DirectoryOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0 && ::fsync(dir.get()) != 0 && errno != EINVAL)
        ThrowErrno(errno);
}
