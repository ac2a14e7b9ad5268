// SPDX-License-Identifier: MIT
// Files and standard streams on Windows. The C runtime's descriptors are opened in binary mode
// (text mode would turn CR LF into LF, end a file at Ctrl-Z and write LF as CR LF). File names
// are UTF-8: the programs' manifest makes UTF-8 the process's code page (windows/utf8.manifest).
#include "core/Errors.h"
#include "core/File.h"
#include "core/WriteAll.h"

#include <windows.h>

#include <aclapi.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

namespace {

// The console's output code page as it was before the program, put back at its end (the
// console outlives the program).
UINT PreviousConsoleCodePage = 0;

void RestoreConsoleCodePage()
{
    if (PreviousConsoleCodePage != 0)
        ::SetConsoleOutputCP(PreviousConsoleCodePage);
}

} // namespace

void PrepareStandardStreams()
{
    for (const int fd : { 0, 1, 2 })
        ::_setmode(fd, _O_BINARY);
    // A console shows the UTF-8 output as text only in code page 65001.
    const UINT previous = ::GetConsoleOutputCP();
    if (previous != 0 && previous != CP_UTF8 && ::SetConsoleOutputCP(CP_UTF8)) {
        PreviousConsoleCodePage = previous;
        std::atexit(RestoreConsoleCodePage);
    }
}

bool StandardOutputOpen()
{
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(1));
    return handle != INVALID_HANDLE_VALUE && handle != nullptr;
}

void IgnoreWriteSignals() { }

int OpenForReading(const std::string &path)
{
    return ::_open(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

// Inputs on Windows. A symbolic link or junction is a reparse point: the file is opened with
// FILE_FLAG_OPEN_REPARSE_POINT, which opens the link itself, and what was opened is looked at on
// the handle (its attributes and GetFileType), so nothing can be swapped in between. A link
// named by the user is followed when its owner is this user, an administrator or the system
// (Windows' counterpart of "this user or root"); it is then opened anew through the link, a
// second step that a link changed in between could steer (making links needs a privilege
// there). A device or a pipe ("CON", "\\.\pipe\...") is refused by its type; opening one
// does not wait.
namespace {

// A folder's file named as the user named the folder, joined with the system's separator.
std::string Joined(const std::string &folder, const std::string &name)
{
    return !folder.empty() && (folder.back() == '/' || folder.back() == '\\')
        ? folder + name
        : folder + '\\' + name;
}

// Whether the handle's owner is this process's user, the administrators or the system.
bool OwnedByUserOrAdministrators(HANDLE handle)
{
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetSecurityInfo(handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr,
            nullptr, nullptr, &descriptor)
        != ERROR_SUCCESS)
        return false;
    bool trusted = false;
    HANDLE token = nullptr;
    if (::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) {
        alignas(TOKEN_USER) unsigned char buffer[256] = {};
        DWORD size = 0;
        if (::GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size))
            trusted = ::EqualSid(owner, reinterpret_cast<TOKEN_USER *>(buffer)->User.Sid);
        ::CloseHandle(token);
    }
    trusted = trusted || ::IsWellKnownSid(owner, WinBuiltinAdministratorsSid)
        || ::IsWellKnownSid(owner, WinLocalSystemSid);
    ::LocalFree(descriptor);
    return trusted;
}

HANDLE OpenHandle(const std::string &path, bool reparsePoint)
{
    return ::CreateFileA(path.c_str(), GENERIC_READ,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS | (reparsePoint ? FILE_FLAG_OPEN_REPARSE_POINT : 0), nullptr);
}

// Whether the opened file is a link: a reparse point of a symbolic link, a junction or a WSL
// link. Other reparse points (a file that a cloud service keeps, a deduplicated one) are the
// files themselves and are read as such.
bool IsLink(HANDLE handle, const BY_HANDLE_FILE_INFORMATION &info)
{
    if (!(info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return false;
    FILE_ATTRIBUTE_TAG_INFO tag {};
    if (!::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag))
        return true; // unknown: taken for a link, never followed unchecked
    constexpr DWORD WslLink = 0xA000001D; // IO_REPARSE_TAG_LX_SYMLINK
    return tag.ReparseTag == IO_REPARSE_TAG_SYMLINK || tag.ReparseTag == IO_REPARSE_TAG_MOUNT_POINT
        || tag.ReparseTag == WslLink;
}

// Why a file could not be opened, as the errno the POSIX build would see.
int OpenFailure()
{
    switch (::GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
        return EACCES;
    default:
        return EIO;
    }
}

enum class TLinks { Refuse, FollowTrusted };

TInput OpenWindowsInput(const std::string &path, bool folderAllowed, TLinks links)
{
    TInput in;
    in.Path = path;
    HANDLE handle = OpenHandle(path, true);
    if (handle == INVALID_HANDLE_VALUE) {
        in.Error = OpenFailure();
        in.Why = SystemErrorText(in.Error);
        return in;
    }
    BY_HANDLE_FILE_INFORMATION info {};
    if (!::GetFileInformationByHandle(handle, &info)) {
        // A device or a pipe has no file information.
        in.Why = ::GetFileType(handle) == FILE_TYPE_PIPE ? "a pipe, not a regular file"
                                                         : "a device, not a regular file";
        ::CloseHandle(handle);
        return in;
    }
    // The file the path stands for, opened anew through the link or reparse point.
    auto reopen = [&] {
        ::CloseHandle(handle);
        handle = OpenHandle(path, false);
        if (handle != INVALID_HANDLE_VALUE && ::GetFileInformationByHandle(handle, &info))
            return true;
        in.Error = OpenFailure();
        in.Why = SystemErrorText(in.Error);
        if (handle != INVALID_HANDLE_VALUE)
            ::CloseHandle(handle);
        return false;
    };
    if (IsLink(handle, info)) {
        if (links == TLinks::Refuse || !OwnedByUserOrAdministrators(handle)) {
            in.Why = links == TLinks::Refuse ? "a symbolic link in a folder, never followed"
                                             : "a symbolic link of another user, not followed";
            ::CloseHandle(handle);
            return in;
        }
        if (!reopen())
            return in;
    } else if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        // A file of a cloud service and the like: read as the file it stands for.
        if (!reopen())
            return in;
    }
    const bool folder = info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
    if (folder || ::GetFileType(handle) != FILE_TYPE_DISK) {
        ::CloseHandle(handle);
        if (folder && folderAllowed)
            in.Kind = TInput::TKind::Folder;
        else
            in.Why = folder ? "a folder, not a file" : "a device, not a regular file";
        return in;
    }
    in.Fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (in.Fd < 0) {
        ::CloseHandle(handle);
        in.Error = EMFILE;
        in.Why = SystemErrorText(EMFILE);
        return in;
    }
    in.Kind = TInput::TKind::File;
    return in;
}

} // namespace

TInput OpenInput(const std::string &path, bool folderAllowed)
{
    return OpenWindowsInput(path, folderAllowed, TLinks::FollowTrusted);
}

std::vector<std::string> InputFolderNames(const TInput &folder, int &err)
{
    std::vector<std::string> names;
    err = 0;
    WIN32_FIND_DATAA found {};
    const HANDLE find = ::FindFirstFileA(Joined(folder.Path, "*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) {
        err = ::GetLastError() == ERROR_FILE_NOT_FOUND ? 0 : EACCES;
        return names;
    }
    do {
        const std::string n = found.cFileName;
        if (n != "." && n != "..")
            names.push_back(n);
    } while (::FindNextFileA(find, &found));
    ::FindClose(find);
    return names;
}

TInput OpenInputIn(const TInput &folder, const std::string &name)
{
    return OpenWindowsInput(InputPathIn(folder, name), true, TLinks::Refuse);
}

void CloseInput(TInput &input)
{
    if (input.Fd >= 0)
        ::_close(input.Fd);
    input.Fd = -1;
}

std::string InputPathIn(const TInput &folder, const std::string &name)
{
    return Joined(folder.Path, name);
}

int ReadAll(int fd, std::string &text, std::size_t limit)
{
    char buffer[65536];
    for (;;) {
        const auto n = ::_read(fd, buffer, sizeof buffer);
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
    return ::_open(path.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT,
        _S_IREAD | _S_IWRITE);
}

int SyncAndClose(int fd)
{
    const int synced = ::_commit(fd) == 0 ? 0 : errno;
    const int closed = ::_close(fd) == 0 ? 0 : errno;
    return synced ? synced : closed;
}

void CloseQuietly(int fd) { ::_close(fd); }

int MakeFolder(const std::string &path, unsigned)
{
    return ::_mkdir(path.c_str()) == 0 ? 0 : errno;
}

bool Exists(const std::string &path)
{
    return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool IsFolder(const std::string &path)
{
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A folder's read-only attribute does not keep files out of it (Explorer uses it for other
// purposes), so only its existence and kind are checked; a refusal shows when a file is made.
int FolderWritable(const std::string &path)
{
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return ENOENT;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? 0 : ENOTDIR;
}

int WriteAll(int fd, std::string_view data, std::optional<std::int64_t> offset)
{
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    std::size_t done = 0;
    while (done < data.size()) {
        const char *from = data.data() + done;
        // One call takes at most 1 GiB: the counts are 32 bits wide.
        const auto left
            = static_cast<unsigned>(std::min<std::size_t>(data.size() - done, 1u << 30));
        long n;
        if (offset) {
            // At the offset given, leaving the file position alone, as pwrite() does.
            OVERLAPPED at {};
            const auto position = static_cast<std::uint64_t>(*offset) + done;
            at.Offset = static_cast<DWORD>(position);
            at.OffsetHigh = static_cast<DWORD>(position >> 32);
            DWORD written = 0;
            if (!::WriteFile(handle, from, left, &written, &at))
                return ::GetLastError() == ERROR_DISK_FULL
                        || ::GetLastError() == ERROR_HANDLE_DISK_FULL
                    ? ENOSPC
                    : EIO;
            n = static_cast<long>(written);
        } else {
            n = ::_write(fd, from, left);
        }
        if (n < 0) {
            // A pipe whose reader has gone says EINVAL here; it is the broken pipe of POSIX.
            if (errno == EINVAL && ::GetFileType(handle) == FILE_TYPE_PIPE)
                return EPIPE;
            return errno;
        }
        if (n == 0)
            return EIO;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

namespace {

bool IdentityOfHandle(HANDLE handle, TFileIdentity &identity)
{
    BY_HANDLE_FILE_INFORMATION info {};
    if (handle == INVALID_HANDLE_VALUE || !::GetFileInformationByHandle(handle, &info))
        return false;
    identity = { info.dwVolumeSerialNumber,
        (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow };
    return true;
}

} // namespace

bool IdentityOf(int fd, TFileIdentity &identity)
{
    return IdentityOfHandle(reinterpret_cast<HANDLE>(::_get_osfhandle(fd)), identity);
}

bool IdentityOfPath(const std::string &path, TFileIdentity &identity)
{
    // No access asked for: only the file's information is read; a folder needs the flag.
    const HANDLE handle
        = ::CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    const bool known = IdentityOfHandle(handle, identity);
    if (handle != INVALID_HANDLE_VALUE)
        ::CloseHandle(handle);
    return known;
}
