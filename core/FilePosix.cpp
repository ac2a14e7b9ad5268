// SPDX-License-Identifier: MIT
#include "core/Errors.h"
#include "core/File.h"
#include "core/WriteAll.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

void PrepareStandardStreams() { }

bool StandardOutputOpen() { return ::fcntl(STDOUT_FILENO, F_GETFD) != -1; }

void IgnoreWriteSignals()
{
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
}

int OpenForReading(const std::string &path)
{
    int fd;
    do
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    return fd;
}

namespace {

// What an open descriptor names, as the reason a non-file is refused.
const char *KindName(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a folder, not a file";
    if (S_ISFIFO(mode))
        return "a FIFO, not a regular file";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device, not a regular file";
    if (S_ISSOCK(mode))
        return "a socket, not a regular file";
    return "not a regular file";
}

constexpr int InputFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

// Takes a descriptor opened with InputFlags: a regular file (blocking again) or, when allowed, a
// folder; anything else is closed and refused.
TInput Opened(int fd, const std::string &path, bool folderAllowed)
{
    TInput in;
    in.Path = path;
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0) {
        in.Why = SystemErrorText(errno);
        ::close(fd);
        return in;
    }
    if (S_ISREG(st.st_mode) || (folderAllowed && S_ISDIR(st.st_mode))) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        in.Kind = S_ISREG(st.st_mode) ? TInput::TKind::File : TInput::TKind::Folder;
        in.Fd = fd;
        return in;
    }
    in.Why = KindName(st.st_mode);
    ::close(fd);
    return in;
}

int OpenAt(int dirFd, const std::string &name, int flags)
{
    int fd;
    do
        fd = ::openat(dirFd, name.c_str(), flags);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// The folder part of a path ("." for none) and its last part; trailing slashes are left out, so
// that "link/" cannot make the system follow a link.
void SplitPath(std::string path, std::string &dir, std::string &name)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        dir = ".";
        name = path;
    } else {
        dir = slash == 0 ? "/" : path.substr(0, slash);
        name = path.substr(slash + 1);
        if (name.empty()) // "/" itself
            name = ".";
    }
}

} // namespace

TInput OpenInput(const std::string &path, bool folderAllowed)
{
    TInput refused;
    refused.Path = path;
    std::string dir, name;
    SplitPath(path, dir, name);
    int dirFd = OpenAt(AT_FDCWD, dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Link after link, each one's owner looked at on the link itself before its text is used.
    for (int hop = 0;; ++hop) {
        if (dirFd < 0) {
            refused.Error = errno;
            refused.Why = SystemErrorText(errno);
            return refused;
        }
        const int fd = OpenAt(dirFd, name, InputFlags);
        if (fd >= 0) {
            ::close(dirFd);
            return Opened(fd, path, folderAllowed);
        }
        const int err = errno;
        struct stat link
        {
        };
        if (err != ELOOP || ::fstatat(dirFd, name.c_str(), &link, AT_SYMLINK_NOFOLLOW) != 0
            || !S_ISLNK(link.st_mode)) {
            refused.Error = err;
            refused.Why = SystemErrorText(err);
            ::close(dirFd);
            return refused;
        }
        if (link.st_uid != ::geteuid() && link.st_uid != 0) {
            refused.Why = "a symbolic link of another user (uid " + std::to_string(link.st_uid)
                + "), not followed";
            ::close(dirFd);
            return refused;
        }
        std::string target(4096, '\0');
        const ssize_t n = ::readlinkat(dirFd, name.c_str(), target.data(), target.size());
        struct stat again
        {
        };
        const bool same = n > 0 && static_cast<std::size_t>(n) < target.size()
            && ::fstatat(dirFd, name.c_str(), &again, AT_SYMLINK_NOFOLLOW) == 0
            && S_ISLNK(again.st_mode) && again.st_ino == link.st_ino && again.st_dev == link.st_dev
            && again.st_uid == link.st_uid;
        if (!same || hop == 8) {
            refused.Why = same ? SystemErrorText(ELOOP) : "a symbolic link that changed while read";
            ::close(dirFd);
            return refused;
        }
        target.resize(static_cast<std::size_t>(n));
        std::string targetDir;
        SplitPath(target, targetDir, name);
        const int nextFd = OpenAt(
            target[0] == '/' ? AT_FDCWD : dirFd, targetDir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const int nextErr = errno;
        ::close(dirFd);
        dirFd = nextFd;
        errno = nextErr;
    }
}

std::vector<std::string> InputFolderNames(const TInput &folder, int &err)
{
    std::vector<std::string> names;
    err = 0;
    const int fd = ::dup(folder.Fd);
    DIR *dir = fd < 0 ? nullptr : ::fdopendir(fd);
    if (!dir) {
        err = errno;
        if (fd >= 0)
            ::close(fd);
        return names;
    }
    ::rewinddir(dir);
    errno = 0;
    while (const dirent *e = ::readdir(dir)) {
        const std::string_view n = e->d_name;
        if (n != "." && n != "..")
            names.emplace_back(n);
        errno = 0;
    }
    err = errno;
    ::closedir(dir);
    return names;
}

TInput OpenInputIn(const TInput &folder, const std::string &name)
{
    const std::string path = InputPathIn(folder, name);
    const int fd = OpenAt(folder.Fd, name, InputFlags);
    if (fd < 0) {
        TInput refused;
        refused.Path = path;
        refused.Error = errno;
        struct stat st
        {
        };
        refused.Why = errno == ELOOP
                && ::fstatat(folder.Fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0
                && S_ISLNK(st.st_mode)
            ? "a symbolic link in a folder, never followed"
            : SystemErrorText(errno);
        return refused;
    }
    TInput in = Opened(fd, path, true);
    if (in.Kind == TInput::TKind::Folder) {
        ::close(in.Fd);
        in.Fd = -1;
    }
    return in;
}

void CloseInput(TInput &input)
{
    if (input.Fd >= 0)
        ::close(input.Fd);
    input.Fd = -1;
}

std::string InputPathIn(const TInput &folder, const std::string &name)
{
    return !folder.Path.empty() && folder.Path.back() == '/' ? folder.Path + name
                                                             : folder.Path + '/' + name;
}

int ReadAll(int fd, std::string &text, std::size_t limit)
{
    char buffer[65536];
    for (;;) {
        const auto n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return 0;
        if (text.size() + static_cast<std::size_t>(n) > limit)
            return EFBIG;
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

int CreateForWriting(const std::string &path)
{
    int fd;
    do
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
    while (fd < 0 && errno == EINTR);
    return fd;
}

int SyncAndClose(int fd)
{
    const int synced = ::fsync(fd) == 0 ? 0 : errno;
    const int closed = ::close(fd) == 0 ? 0 : errno;
    return synced ? synced : closed;
}

void CloseQuietly(int fd) { ::close(fd); }

int MakeFolder(const std::string &path, unsigned mode)
{
    return ::mkdir(path.c_str(), static_cast<mode_t>(mode)) == 0 ? 0 : errno;
}

bool Exists(const std::string &path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

bool IsFolder(const std::string &path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int FolderWritable(const std::string &path)
{
    return ::access(path.c_str(), W_OK | X_OK) == 0 ? 0 : errno;
}

int WriteAll(int fd, std::string_view data, std::optional<std::int64_t> offset)
{
    std::size_t done = 0;
    while (done < data.size()) {
        const char *from = data.data() + done;
        const std::size_t left = data.size() - done;
        const ssize_t n = offset
            ? ::pwrite(fd, from, left, static_cast<off_t>(*offset) + static_cast<off_t>(done))
            : ::write(fd, from, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return EIO;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

bool IdentityOf(int fd, TFileIdentity &identity)
{
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0)
        return false;
    identity = { static_cast<unsigned long long>(st.st_dev),
        static_cast<unsigned long long>(st.st_ino) };
    return true;
}

bool IdentityOfPath(const std::string &path, TFileIdentity &identity)
{
    struct stat st
    {
    };
    if (::stat(path.c_str(), &st) != 0)
        return false;
    identity = { static_cast<unsigned long long>(st.st_dev),
        static_cast<unsigned long long>(st.st_ino) };
    return true;
}
