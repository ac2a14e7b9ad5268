// SPDX-License-Identifier: MIT
#include "tests/check/WriteFaults.h"

#include <cerrno>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

// Kept free of Qt headers, so these definitions carry exactly the C library's names.

namespace WriteFaults {

int FailWriteAfter = -1;
int FailWriteErrno = ENOSPC;
bool FailSync = false;
bool FailClose = false;

void Reset()
{
    FailWriteAfter = -1;
    FailWriteErrno = ENOSPC;
    FailSync = FailClose = false;
}

} // namespace WriteFaults

namespace {

bool RegularFile(int fd)
{
    struct stat st;
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

extern "C" ssize_t write(int fd, const void *data, size_t size)
{
    if (WriteFaults::FailWriteAfter >= 0 && RegularFile(fd)) {
        if (WriteFaults::FailWriteAfter == 0) {
            errno = WriteFaults::FailWriteErrno;
            return -1;
        }
        --WriteFaults::FailWriteAfter;
    }
    return ::syscall(SYS_write, fd, data, size);
}

extern "C" int fsync(int fd)
{
    if (WriteFaults::FailSync && RegularFile(fd)) {
        errno = EIO;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

extern "C" int close(int fd)
{
    const bool fail = WriteFaults::FailClose && RegularFile(fd);
    const int r = static_cast<int>(::syscall(SYS_close, fd));
    if (fail && r == 0) {
        errno = EIO;
        return -1;
    }
    return r;
}
