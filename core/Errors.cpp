// SPDX-License-Identifier: MIT
#include "core/Errors.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#endif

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

#ifdef _WIN32
namespace {

// The Windows error whose message says what the errno value says; 0 for none.
DWORD SystemCodeFromErrno(int err)
{
    switch (err) {
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
        return ERROR_ACCESS_DENIED;
    case EEXIST:
        return ERROR_FILE_EXISTS;
    case ENOSPC:
    case EFBIG:
        return ERROR_DISK_FULL;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case EBADF:
        return ERROR_INVALID_HANDLE;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    case EPIPE:
        return ERROR_BROKEN_PIPE;
    case EBUSY:
        return ERROR_BUSY;
    case ENOTEMPTY:
        return ERROR_DIR_NOT_EMPTY;
    case EROFS:
        return ERROR_WRITE_PROTECT;
    case EXDEV:
        return ERROR_NOT_SAME_DEVICE;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    case EIO:
        return ERROR_IO_DEVICE;
    }
    return 0;
}

// The system's message for code in the user's language, as UTF-8 without its line end and
// final period; empty when there is none.
std::string SystemMessage(DWORD code)
{
    wchar_t *text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
        reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    std::string out;
    if (length > 0 && text) {
        const int size = ::WideCharToMultiByte(
            CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
        out.resize(static_cast<std::size_t>(size > 0 ? size : 0));
        if (size > 0)
            ::WideCharToMultiByte(
                CP_UTF8, 0, text, static_cast<int>(length), out.data(), size, nullptr, nullptr);
    }
    if (text)
        ::LocalFree(text);
    while (!out.empty()
        && (out.back() == '\r' || out.back() == '\n' || out.back() == ' ' || out.back() == '.'))
        out.pop_back();
    return out;
}

} // namespace
#endif

std::string SystemErrorText(int err)
{
#ifdef _WIN32
    if (PRIMARYLANGID(::GetUserDefaultUILanguage()) != LANG_ENGLISH)
        if (const DWORD code = SystemCodeFromErrno(err))
            if (std::string text = SystemMessage(code); !text.empty())
                return text;
#endif
    return std::strerror(err);
}
