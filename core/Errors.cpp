// SPDX-License-Identifier: MIT
#include "core/Errors.h"

#include <cerrno>

EInOutError::EInOutError(int code)
    : EVestrelError(MessageFor(code))
    , FCode(code)
{ }

std::string EInOutError::MessageFor(int code)
{
    switch (code) {
    case 2:
        return "File not found";
    case 3:
        return "Invalid filename";
    case 4:
        return "Too many open files";
    case 5:
        return "File access denied";
    case 100:
        return "Read beyond end of file";
    case 101:
        return "Disk full";
    case 106:
        return "Invalid numeric input";
    default:
        return "I/O error " + std::to_string(code);
    }
}

// Windows system error codes, so the messages read as users of the program know them: a full
// disk is "I/O error 112", a sharing conflict "I/O error 32".
int EInOutError::CodeFromErrno(int err)
{
    switch (err) {
    case ENOENT:
        return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
        return 3;
    case EMFILE:
    case ENFILE:
        return 4;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return 5;
    case EBUSY:
    case ETXTBSY:
    case EAGAIN:
        return 32;
    case ENOSPC:
#ifdef EDQUOT // Windows has no disk quotas in errno
    case EDQUOT:
#endif
    case EFBIG:
        return 112;
    case EIO:
        return 31;
    }
    switch (err) {
    // These numbers are codes with messages or meanings of their own ("Too many open files" for
    // EINTR, "Disk full" for ENETUNREACH, ...). An errno that happens to equal one becomes
    // 31, a general failure, rather than tell the user something false.
    case 2:
    case 3:
    case 4:
    case 5:
    case 31:
    case 32:
    case 100:
    case 101:
    case 106:
    case 112:
        return 31;
    default:
        return err;
    }
}
