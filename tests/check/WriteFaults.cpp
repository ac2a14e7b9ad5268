// SPDX-License-Identifier: MIT
#include "tests/check/WriteFaults.h"

#include <cerrno>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

// Kept free of Qt headers, so these definitions carry exactly the C library's names.

TWriteFaults &TWriteFaults::Switches()
{
    static TWriteFaults switches;
    return switches;
}

namespace {

bool RegularFile(int fd)
{
    struct stat st;
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

extern "C" ssize_t write(int fd, const void *data, size_t size)
{
    TWriteFaults &faults = TWriteFaults::Switches();
    if (faults.FailWriteAfter >= 0 && RegularFile(fd)) {
        if (faults.FailWriteAfter == 0) {
            errno = faults.FailWriteErrno;
            return -1;
        }
        --faults.FailWriteAfter;
    }
    return ::syscall(SYS_write, fd, data, size);
}

extern "C" int fsync(int fd)
{
    if (TWriteFaults::Switches().FailSync && RegularFile(fd)) {
        errno = EIO;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

// The results folder flushes its files together with one syncfs at its commit.
extern "C" int syncfs(int fd)
{
    if (TWriteFaults::Switches().FailSync) {
        errno = EIO;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_syncfs, fd));
}

extern "C" int close(int fd)
{
    const bool fail = TWriteFaults::Switches().FailClose && RegularFile(fd);
    const int r = static_cast<int>(::syscall(SYS_close, fd));
    if (fail && r == 0) {
        errno = EIO;
        return -1;
    }
    return r;
}
