// SPDX-License-Identifier: MIT
#include "tests/core/FaultInjection.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

// Kept free of Qt headers, so these definitions carry exactly the C library's names.

namespace Faults {

bool FailDirectorySync = false;
bool FailFileSync = false;
bool FailRename = false;
bool NoUnnamedFiles = false;
int UmaskCalls = 0;

void Reset()
{
    FailDirectorySync = FailFileSync = FailRename = NoUnnamedFiles = false;
    UmaskCalls = 0;
}

} // namespace Faults

extern "C" int fsync(int fd)
{
    struct stat st;
    if ((Faults::FailDirectorySync || Faults::FailFileSync) && ::fstat(fd, &st) == 0
        && (S_ISDIR(st.st_mode) ? Faults::FailDirectorySync : Faults::FailFileSync)) {
        errno = EIO;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

extern "C" int renameat(int oldDir, const char *oldPath, int newDir, const char *newPath) noexcept
{
    if (Faults::FailRename) {
        errno = EIO;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_renameat2, oldDir, oldPath, newDir, newPath, 0));
}

extern "C" int openat(int dir, const char *path, int flags, ...)
{
    const bool unnamed = (flags & O_TMPFILE) == O_TMPFILE;
    mode_t mode = 0;
    if ((flags & O_CREAT) || unnamed) {
        va_list args;
        va_start(args, flags);
        mode = va_arg(args, mode_t);
        va_end(args);
    }
    if (unnamed && Faults::NoUnnamedFiles) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_openat, dir, path, flags, mode));
}

extern "C" mode_t umask(mode_t mask) noexcept
{
    ++Faults::UmaskCalls;
    return static_cast<mode_t>(::syscall(SYS_umask, mask));
}
