// SPDX-License-Identifier: MIT
// The settings file on Windows: LockFileEx for the load's lock, and a save that writes a named
// temporary file in the same folder, commits it to disk and puts it in place of the old file
// with MoveFileEx in one step. File names are UTF-8 (the programs' manifest makes UTF-8 the
// code page of the narrow calls).
#include "core/SettingsStore.h"
#include "core/TempName.h"

#include "core/Errors.h"
#include "core/WriteAll.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <random>
#include <sys/stat.h>
#include <vector>

namespace {

[[noreturn]] void ThrowErrno(int err) { throw EInOutError(EInOutError::CodeFromErrno(err)); }

// A system error as the errno the POSIX build would see, so both builds give the same message.
int ErrnoOf(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
        return EACCES;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return EAGAIN;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_INVALID_NAME:
        return ENOENT;
    case ERROR_TOO_MANY_OPEN_FILES:
        return EMFILE;
    default:
        return EIO;
    }
}

[[noreturn]] void ThrowLastError() { ThrowErrno(ErrnoOf(::GetLastError())); }

// How long a lock held by someone else is waited for before the load or save fails with
// "I/O error 32" rather than hang the window.
constexpr ULONGLONG LockWaitMilliseconds = 5000;

// Takes a lock on the whole file, shared or exclusive, waiting up to five seconds. Where the file
// system has no locks there is nothing to wait for. Returns false when the time ran out.
bool Lock(HANDLE file, bool exclusive)
{
    const ULONGLONG start = ::GetTickCount64();
    const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    for (;;) {
        OVERLAPPED whole {};
        if (::LockFileEx(file, flags, 0, MAXDWORD, MAXDWORD, &whole))
            return true;
        if (::GetLastError() != ERROR_LOCK_VIOLATION)
            return true;
        if (::GetTickCount64() - start >= LockWaitMilliseconds)
            return false;
        ::Sleep(1);
    }
}

void Unlock(HANDLE file)
{
    OVERLAPPED whole {};
    ::UnlockFileEx(file, 0, MAXDWORD, MAXDWORD, &whole);
}

HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

// Where the folder part of a path ends: at its last slash or backslash, or npos.
std::size_t LastSeparator(const std::string &path) { return path.find_last_of("/\\"); }

std::string DirectoryOf(const std::string &path)
{
    const std::size_t sep = LastSeparator(path);
    return sep == std::string::npos ? "." : path.substr(0, sep + 1);
}

std::string BaseOf(const std::string &path)
{
    const std::size_t sep = LastSeparator(path);
    return sep == std::string::npos ? path : path.substr(sep + 1);
}

std::string TempPrefix(const std::string &target)
{
    // Appended piece by piece: GCC 12 warns wrongly (-Wrestrict) about "." + text + ".".
    std::string prefix = ".";
    prefix += BaseOf(target);
    prefix += '.';
    return prefix;
}

std::string RandomSuffix()
{
    std::random_device random;
    std::uniform_int_distribution<std::size_t> pick(0, sizeof TempAlphabet - 2);
    std::string suffix;
    for (std::size_t i = 0; i < TempSuffixLength; ++i)
        suffix += TempAlphabet[pick(random)];
    return suffix;
}

// Removes temporary files of ours that earlier saves left when they died before the rename. One
// that a save in progress still has open cannot be deleted (it is not shared for deletion) and
// stays. Nothing here is an error.
void RemoveLeftovers(const std::string &target)
{
    const std::string dir = DirectoryOf(target), prefix = TempPrefix(target);
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    const HANDLE search = ::FindFirstFileA((dir + prefix + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            && IsTempName(found.cFileName, prefix))
            names.emplace_back(found.cFileName);
    } while (::FindNextFileA(search, &found));
    ::FindClose(search);
    for (const std::string &name : names)
        ::DeleteFileA((dir + name).c_str());
}

// An existing file must be a plain file without the read-only attribute (the counterpart of a
// file that grants nobody write permission) that can be opened for writing. Returns false when
// there is none yet; throws a refusal.
bool CheckExistingTarget(const std::string &target)
{
    const DWORD attributes = ::GetFileAttributesA(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND)
            return false;
        ThrowErrno(ErrnoOf(error));
    }
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_READONLY))
        throw EInOutError(5);
    const HANDLE file = ::CreateFileA(target.c_str(), GENERIC_WRITE,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        ThrowLastError();
    const bool disk = ::GetFileType(file) == FILE_TYPE_DISK;
    ::CloseHandle(file);
    if (!disk)
        throw EInOutError(5);
    return true;
}

// A new temporary file next to the target, open for writing; removed again unless it was put in
// place.
class TempFile
{
public:
    explicit TempFile(const std::string &target)
    {
        const std::string start = DirectoryOf(target) + TempPrefix(target);
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string name = start + RandomSuffix();
            FFd = ::_open(name.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                _S_IREAD | _S_IWRITE);
            if (FFd >= 0) {
                FName = std::move(name);
                return;
            }
            if (errno != EEXIST)
                ThrowErrno(errno);
        }
        ThrowErrno(EEXIST);
    }
    ~TempFile()
    {
        if (FFd >= 0)
            ::_close(FFd);
        if (!FName.empty())
            ::DeleteFileA(FName.c_str());
    }
    TempFile(const TempFile &) = delete;
    TempFile &operator=(const TempFile &) = delete;

    // Writes data, commits it to disk and closes the file; throws on a failure.
    void Write(const std::string &data)
    {
        if (const int err = WriteAll(FFd, data))
            ThrowErrno(err);
        if (::_commit(FFd) != 0)
            ThrowErrno(errno);
        const int fd = FFd;
        FFd = -1;
        if (::_close(fd) != 0)
            ThrowErrno(errno);
    }
    const std::string &Name() const { return FName; }
    // The file was moved into place: there is nothing left to remove.
    void Moved() { FName.clear(); }

private:
    std::string FName;
    int FFd = -1;
};

// Waits until no other process holds a lock on the file (up to five seconds; then EInOutError
// 32), as a load waits for an in-place save elsewhere.
void WaitForLocks(const std::string &target)
{
    const HANDLE file = ::CreateFileA(target.c_str(), GENERIC_READ,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return; // gone meanwhile: the move creates it
    const bool locked = Lock(file, true);
    if (locked)
        Unlock(file);
    ::CloseHandle(file);
    if (!locked)
        throw EInOutError(32);
}

// Puts the temporary file in place of the target in one step, flushed to disk. A load that has
// the old file open for a moment keeps it from being replaced: that is waited for, as for a lock.
void MoveIntoPlace(TempFile &tmp, const std::string &target)
{
    const ULONGLONG start = ::GetTickCount64();
    for (;;) {
        if (::MoveFileExA(tmp.Name().c_str(), target.c_str(),
                MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            tmp.Moved();
            return;
        }
        const DWORD error = ::GetLastError();
        const bool busy = error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED
            || error == ERROR_LOCK_VIOLATION;
        if (!busy || ::GetTickCount64() - start >= LockWaitMilliseconds)
            ThrowErrno(ErrnoOf(error));
        ::Sleep(1);
    }
}

} // namespace

TSettingsReading::TSettingsReading(const std::string &name)
{
    const int fd = ::_open(name.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (fd < 0)
        return;
    struct _stati64 st;
    if (::_fstati64(fd, &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG
        || ::GetFileType(HandleOf(fd)) != FILE_TYPE_DISK) {
        ::_close(fd);
        return;
    }
    // Waits for a save elsewhere that holds the file locked.
    if (!Lock(HandleOf(fd), false)) {
        ::_close(fd);
        throw EInOutError(32);
    }
    FFd = fd;
}

TSettingsReading::~TSettingsReading()
{
    if (FFd >= 0)
        Close();
}

int TSettingsReading::Close()
{
    Unlock(HandleOf(FFd));
    const int fd = FFd;
    FFd = -1;
    return ::_close(fd) == 0 ? 0 : errno;
}

void CheckSettingsWritable(const std::string &name)
{
    if (CheckExistingTarget(name))
        return;
    // A new file must be creatable in its folder: a trial file, removed at once.
    TempFile trial(name);
}

void ReplaceSettings(const std::string &name, const std::string &data)
{
    const bool exists = CheckExistingTarget(name);
    RemoveLeftovers(name);
    TempFile tmp(name);
    tmp.Write(data);
    if (exists)
        WaitForLocks(name);
    MoveIntoPlace(tmp, name);
}
