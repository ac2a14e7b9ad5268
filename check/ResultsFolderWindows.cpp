// SPDX-License-Identifier: MIT
// The results folder on Windows: every file system call of TResultsFolder, with the same
// guarantees as on POSIX as far as Windows gives them.
//
// What Windows cannot give, and what stands in its place:
// - No atomic exchange of two folders (renameat2's RENAME_EXCHANGE): an existing DIR is renamed
//   aside first (".DIR.old-XXXXXX") and the new folder renamed to DIR next, both with
//   MoveFileEx(MOVEFILE_WRITE_THROUGH). Between the two renames DIR is missing for a moment,
//   but it never holds a mixture; when the second rename fails the earlier folder is renamed
//   back. A folder that a program holds open (Explorer showing it, a shell standing in it)
//   cannot be renamed at all: the run then fails and leaves DIR as it was.
// - No folder descriptors (openat and the like): every call names a path, so a DIR swapped by
//   someone else between the checks and the renames is noticed only by its identity (volume
//   and file index) looked at again just before them.
// - No O_NOFOLLOW: a DIR, a lock file or a left-behind folder that is a reparse point (a
//   symbolic link or a junction) is refused or left alone, and the files are created with
//   CREATE_NEW (_O_EXCL), which never opens an existing name, a link neither.
// - No owner check against a user id and no mode: a new folder is private to this user (a
//   protected access list: the owner and the system only) while it is written; before it is
//   put in place it takes again the access list it inherits from the folder it lies in, as a
//   folder made there does. An earlier DIR's own access entries are not carried over.
// - No fsync of a folder: the files are flushed with _commit, and the renames are written
//   through; the folder entries themselves reach the disk when Windows writes them.
// - The lock is LockFileEx on ".DIR.lock", held while the run writes and released when the
//   program ends, also when it is killed.
#include "check/ResultsFolder.h"

#include "core/Errors.h"
#include "core/File.h"

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <cerrno>
#include <cstring>
#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <random>
#include <sys/stat.h>
#include <vector>

namespace {

std::string Errno(int err) { return SystemErrorText(err); }

// A system error as the errno the POSIX build would see, so both builds say the same.
int ErrnoOf(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_SHARING_VIOLATION:
        return EACCES;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
        return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_DIR_NOT_EMPTY:
        return ENOTEMPTY;
    default:
        return EIO;
    }
}

int LastErrno() { return ErrnoOf(::GetLastError()); }

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// A name for a new entry beside DIR: ".DIR" + tag + six random letters and digits.
std::string RandomName(const std::string &base, const char *tag)
{
    static constexpr char Alphabet[]
        = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    std::string name = "." + base + tag;
    for (int i = 0; i < 6; ++i)
        name += Alphabet[random() % (sizeof Alphabet - 1)];
    return name;
}

// Removes path and, for a folder, everything in it, never following a reparse point (a link
// or junction is removed itself, not what it names); what cannot be removed stays.
void RemoveTree(const std::string &path, int depth = 0)
{
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return;
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        ::DeleteFileA(path.c_str());
        return;
    }
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT) && depth < 32) {
        WIN32_FIND_DATAA found {};
        const HANDLE find = ::FindFirstFileA((path + "\\*").c_str(), &found);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                const std::string n = found.cFileName;
                if (n != "." && n != "..")
                    RemoveTree(path + "\\" + n, depth + 1);
            } while (::FindNextFileA(find, &found));
            ::FindClose(find);
        }
    }
    ::RemoveDirectoryA(path.c_str());
}

// DIR without trailing separators, split into the folder it lies in and its own name; a drive
// ("C:") or a root stays the parent as written.
void SplitDir(const std::string &dir, std::string &parent, std::string &base)
{
    std::string d = dir;
    while (d.size() > 1 && IsSeparator(d.back()) && !(d.size() == 3 && d[1] == ':'))
        d.pop_back();
    std::size_t slash = d.find_last_of("/\\");
    if (slash == std::string::npos && d.size() >= 2 && d[1] == ':')
        slash = 1; // "C:name": in the drive's current folder
    if (slash == std::string::npos) {
        parent = ".";
        base = d;
    } else if (slash == 1 && d[1] == ':') {
        parent = d.substr(0, 2) + (d.size() > 2 && IsSeparator(d[2]) ? "\\" : "");
        base = d.substr(IsSeparator(d[2]) ? 3 : 2);
    } else {
        parent = slash == 0 ? d.substr(0, 1) : d.substr(0, slash);
        if (parent.size() == 2 && parent[1] == ':')
            parent += '\\';
        base = d.substr(slash + 1);
    }
}

std::string Join(const std::string &parent, const std::string &name)
{
    return IsSeparator(parent.back()) ? parent + name : parent + "\\" + name;
}

// The full path, with backslashes and folded to lower case (Windows' names ignore the case of
// ASCII letters), for comparisons.
std::string FullPath(const std::string &path)
{
    const DWORD size = ::GetFullPathNameA(path.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return {};
    std::string full(size, '\0');
    const DWORD used = ::GetFullPathNameA(path.c_str(), size, full.data(), nullptr);
    if (used == 0 || used >= size)
        return {};
    full.resize(used);
    for (char &c : full) {
        if (c == '/')
            c = '\\';
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    while (full.size() > 3 && full.back() == '\\')
        full.pop_back();
    return full;
}

// Makes a folder that only this user (and the system) can enter. 0 or the errno.
int MakePrivateFolder(const std::string &path)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // Protected (no inherited entries), full access to the owner and to the system.
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorA(
            "D:P(A;OICI;FA;;;OW)(A;OICI;FA;;;SY)", SDDL_REVISION_1, &descriptor, nullptr))
        return LastErrno();
    SECURITY_ATTRIBUTES security { sizeof security, descriptor, FALSE };
    const BOOL made = ::CreateDirectoryA(path.c_str(), &security);
    const int err = made ? 0 : LastErrno();
    ::LocalFree(descriptor);
    return err;
}

// Gives the folder the access list it inherits from its parent, as a folder made there has,
// and its files the same. 0 or the errno.
int InheritAccess(const std::string &path)
{
    ACL empty {};
    if (!::InitializeAcl(&empty, sizeof empty, ACL_REVISION))
        return LastErrno();
    const DWORD result = ::SetNamedSecurityInfoA(const_cast<char *>(path.c_str()), SE_FILE_OBJECT,
        DACL_SECURITY_INFORMATION | UNPROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr, &empty,
        nullptr);
    return result == ERROR_SUCCESS ? 0 : ErrnoOf(result);
}

} // namespace

void TResultsFolder::Open()
{
    while (FDir.size() > 1 && IsSeparator(FDir.back()) && !(FDir.size() == 3 && FDir[1] == ':'))
        FDir.pop_back();
    SplitDir(FDir, FParent, FBase);
    if (FBase.empty() || FBase == "." || FBase == ".." || IsSeparator(FBase[0]))
        throw EResultsError(
            "--out " + FDir + ": give a folder of its own, such as results (it is replaced whole)");

    if (!IsFolder(FParent))
        throw EResultsError("cannot open the folder " + FParent + ": " + Errno(ENOENT));

    CheckInputs();
    CheckDir();
    // The lock file; a link in its place is refused, never followed.
    const std::string lockName = "." + FBase + ".lock";
    const std::string lockPath = Join(FParent, lockName);
    if (const DWORD a = ::GetFileAttributesA(lockPath.c_str());
        a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT))
        throw EResultsError(
            "the lock file " + lockName + " in " + FParent + " is a symbolic link; remove it");
    FLockFd = ::_open(
        lockPath.c_str(), _O_RDWR | _O_CREAT | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
    if (FLockFd < 0)
        throw EResultsError(
            "cannot make the lock file " + lockName + " in " + FParent + ": " + Errno(errno));
    if (const DWORD a = ::GetFileAttributesA(lockPath.c_str()); a == INVALID_FILE_ATTRIBUTES
        || (a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
        throw EResultsError("the lock file " + lockName + " in " + FParent
            + " is not a regular file of this user; remove it");
    // Waits for another run; the lock goes with the handle (also when the program is killed).
    Lock(lockName);

    // Under the lock, a new or old folder of an earlier run is one that run left behind.
    for (const char *tag : { ".new-", ".old-" }) {
        const std::string prefix = "." + FBase + tag;
        WIN32_FIND_DATAA found {};
        const HANDLE find = ::FindFirstFileA(Join(FParent, prefix + "*").c_str(), &found);
        if (find == INVALID_HANDLE_VALUE)
            continue;
        std::vector<std::string> stale;
        do {
            const std::string n = found.cFileName;
            if (n.size() == prefix.size() + 6 && n.compare(0, prefix.size(), prefix) == 0
                && (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                && !(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
                stale.push_back(n);
        } while (::FindNextFileA(find, &found));
        ::FindClose(find);
        for (const std::string &n : stale)
            RemoveTree(Join(FParent, n));
    }

    // Looked at again under the lock: the earlier look only spares a refused DIR a lock file.
    CheckDir();
    for (int attempt = 0;; ++attempt) {
        // FNew names only a folder this run made: the destructor removes it.
        std::string name = RandomName(FBase, ".new-");
        const int err = MakePrivateFolder(Join(FParent, name));
        if (err == 0) {
            FNew = std::move(name);
            break;
        }
        if (err != EEXIST || attempt == 100)
            throw EResultsError("cannot make a folder in " + FParent + ": " + Errno(err));
    }
}

void TResultsFolder::CheckDir()
{
    FExisted = false;
    const std::string path = Join(FParent, FBase);
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
            throw EResultsError(FDir + " is a symbolic link; give the folder itself");
        if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
            throw EResultsError(FDir + " is not a folder");
        TFileIdentity id;
        if (!IdentityOfPath(path, id))
            throw EResultsError("cannot look at " + FDir + ": " + Errno(LastErrno()));
        FExisted = true;
        FOldDev = id.Volume;
        FOldIno = id.Index;
        // Listed as a folder of inputs is (a folder that cannot be listed counts as empty).
        TInput folder;
        folder.Kind = TInput::TKind::Folder;
        folder.Path = path;
        int listError = 0;
        CheckContents(InputFolderNames(folder, listError));
    } else if (const DWORD error = ::GetLastError();
               error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
        throw EResultsError("cannot look at " + FDir + ": " + Errno(ErrnoOf(error)));
    }
}

void TResultsFolder::Release()
{
    // Not committed: the unfinished set goes. Committed: the name holds the earlier set.
    if (!FNew.empty())
        RemoveTree(Join(FParent, FNew));
    FNew.clear();
    if (FLockFd >= 0)
        ::_close(FLockFd); // releases the lock
    FLockFd = -1;
}

bool TResultsFolder::Holds(const std::string &path) const
{
    const std::string d = FullPath(FDir), q = FullPath(path);
    if (d.empty() || q.empty())
        return false;
    return q == d
        || (q.size() > d.size() && q.compare(0, d.size(), d) == 0
            && (d.back() == '\\' || q[d.size()] == '\\'));
}

void TResultsFolder::MakeFolder(const std::string &name)
{
    if (::_mkdir(Join(Join(FParent, FNew), name).c_str()) != 0)
        Fail("cannot make " + Shown(name), errno);
    FFolders.push_back(name);
}

TResultsFolder::TFile TResultsFolder::Create(const std::string &name)
{
    // _O_EXCL (CREATE_NEW): a new file, never an existing one nor one a link names.
    const int fd = ::_open(Join(Join(FParent, FNew), name).c_str(),
        _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
    return Created(fd, name);
}

std::string TResultsFolder::DirStamp(bool) const
{
    // The set, once committed, is DIR; NTFS's file index carries a sequence number, so a
    // folder made later under the same name has another one.
    TFileIdentity id;
    if (!IdentityOfPath(Join(FParent, FBase), id))
        return {};
    return std::to_string(id.Volume) + " " + std::to_string(id.Index);
}

std::string TResultsFolder::ReadLockText() const
{
    const std::string lockPath = Join(FParent, "." + FBase + ".lock");
    const DWORD a = ::GetFileAttributesA(lockPath.c_str());
    if (a == INVALID_FILE_ATTRIBUTES
        || (a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
        return {};
    TInput in = OpenInput(lockPath, false);
    std::string text;
    if (in.Kind == TInput::TKind::File)
        ReadAll(in.Fd, text, 256);
    CloseInput(in);
    return text;
}

void TResultsFolder::WriteLockText(const std::string &text)
{
    if (FLockFd >= 0 && ::_chsize(FLockFd, 0) == 0 && ::_lseek(FLockFd, 0, SEEK_SET) == 0)
        (void)!::_write(FLockFd, text.data(), static_cast<unsigned>(text.size()));
}

bool TResultsFolder::TryLock()
{
    // One byte far past the text the file records (Windows' locks keep other handles from
    // reading what they cover).
    OVERLAPPED whole {};
    whole.OffsetHigh = 1;
    if (::LockFileEx(reinterpret_cast<HANDLE>(::_get_osfhandle(FLockFd)),
            LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &whole))
        return true;
    if (::GetLastError() == ERROR_LOCK_VIOLATION || ::GetLastError() == ERROR_IO_PENDING)
        return false;
    throw EResultsError(
        "cannot lock ." + FBase + ".lock in " + FParent + ": " + Errno(LastErrno()));
}

void TResultsFolder::Commit()
{
    const std::string dirPath = Join(FParent, FBase);
    const std::string newPath = Join(FParent, FNew);
    if (const int err = InheritAccess(newPath))
        Fail("cannot write " + FDir, err);

    // DIR must still be what was checked at the start.
    const DWORD attributes = ::GetFileAttributesA(dirPath.c_str());
    const bool there = attributes != INVALID_FILE_ATTRIBUTES;
    TFileIdentity id;
    if (there != FExisted
        || (there
            && ((attributes & FILE_ATTRIBUTE_REPARSE_POINT)
                || !(attributes & FILE_ATTRIBUTE_DIRECTORY) || !IdentityOfPath(dirPath, id)
                || id.Volume != FOldDev || id.Index != FOldIno)))
        throw EResultsError(FDir + " was changed by someone else while the results were written; "
            + "nothing is replaced");

    constexpr DWORD Through = MOVEFILE_WRITE_THROUGH;
    if (FExisted) {
        // No exchange of two folders on Windows: the earlier folder moves aside first, so DIR
        // is missing for a moment, but never mixed.
        const std::string old = RandomName(FBase, ".old-");
        const std::string oldPath = Join(FParent, old);
        if (!::MoveFileExA(dirPath.c_str(), oldPath.c_str(), Through))
            Fail("cannot put the results in place of " + FDir, LastErrno());
        if (!::MoveFileExA(newPath.c_str(), dirPath.c_str(), Through)) {
            const int err = LastErrno();
            ::MoveFileExA(oldPath.c_str(), dirPath.c_str(), Through);
            Fail("cannot put the results in place of " + FDir, err);
        }
        FNew = old;
    } else {
        // Without MOVEFILE_REPLACE_EXISTING: a DIR made meanwhile is never replaced.
        if (!::MoveFileExA(newPath.c_str(), dirPath.c_str(), Through))
            Fail("cannot put the results in place of " + FDir, LastErrno());
        FNew.clear();
    }
    FCommitted = true;
    // The lock file names the set now in place, so that the next run knows it for one.
    WriteLockText("set " + DirStamp(true) + "\n");
    // FNew now names the earlier set, which the destructor removes.
}
