// SPDX-License-Identifier: MIT
// Files and standard streams on Windows. The C runtime's descriptors are opened in binary mode
// (text mode would turn CR LF into LF, end a file at Ctrl-Z and write LF as CR LF). File names
// are UTF-8: the programs' manifest makes UTF-8 the process's code page (windows/utf8.manifest).
#include "core/File.h"
#include "core/WriteAll.h"

#include <windows.h>

#include <cerrno>
#include <cstdlib>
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
