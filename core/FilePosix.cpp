// SPDX-License-Identifier: MIT
#include "core/File.h"
#include "core/WriteAll.h"

#include <cerrno>
#include <csignal>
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
