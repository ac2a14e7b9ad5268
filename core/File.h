// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

// Files, folders and the standard streams as the Qt-free programs use them, alike on POSIX and
// on Windows: every file and stream is read and written byte for byte (no CR LF or Ctrl-Z
// translation), and file names are UTF-8. One implementation per system, chosen when the
// program is built: FilePosix.cpp, FileWindows.cpp.

// Prepares standard input, output and error of a command-line program; call it first in main().
// On Windows they become binary, and a console shows the UTF-8 output (its code page is put
// back when the program ends). Nothing to do on POSIX.
void PrepareStandardStreams();

// Whether standard output is open at all (a program may be started with it closed).
bool StandardOutputOpen();

// Lets a write past a file-size limit fail with EFBIG and a write into a closed pipe with EPIPE,
// instead of ending the program with a signal (SIGXFSZ, SIGPIPE). Windows has neither signal:
// there such writes fail already (a closed pipe with EINVAL, reported as EPIPE by WriteAll).
void IgnoreWriteSignals();

// Opens a file for reading. Returns the descriptor, or -1 with errno set.
int OpenForReading(const std::string &path);

// An input a user names (a log, a rules file) or one found in a folder of inputs, opened so that
// nothing planted among the inputs can steer or stop the program: the name's last part is never
// followed when it is a symbolic link, except a link named by the user itself that belongs to
// this user or to root (the kernel's rule for links in sticky folders, applied everywhere); the
// open never waits (a FIFO, a device), and what was opened is looked at on the descriptor itself,
// so that nothing can be swapped in between. Everything but a regular file (and a folder, where
// asked for) is refused at once with the reason.
struct TInput
{
    enum class TKind { Refused, File, Folder };
    TKind Kind = TKind::Refused;
    int Fd = -1; // File: open for reading (blocking again); Folder: the folder (POSIX only)
    std::string Path; // as named (a folder's files are named through it)
    std::string Why; // Refused: the reason, such as "a FIFO, not a regular file"
    int Error = 0; // Refused because it could not be opened: the errno; 0 for another reason
};

// Opens an input the user named. A folder is opened as one when folders are allowed, else
// refused. Close it with CloseInput().
TInput OpenInput(const std::string &path, bool folderAllowed);
// The names in a folder OpenInput() opened ("." and ".." left out), or the errno in err.
std::vector<std::string> InputFolderNames(const TInput &folder, int &err);
// Opens an entry of such a folder: a regular file, a folder (not opened: Fd is -1), or refused;
// a symbolic link there is never followed, whoever owns it.
TInput OpenInputIn(const TInput &folder, const std::string &name);
void CloseInput(TInput &input);
// Reads the rest of a file into text, at most limit bytes: 0, the errno of a failed read, or
// EFBIG when the file holds more.
int ReadAll(int fd, std::string &text, std::size_t limit);
// The folder's path joined with a name of it, as shown.
std::string InputPathIn(const TInput &folder, const std::string &name);

// Opens a file for writing, made when missing (permissions 0666 less the umask) and emptied
// when present. Returns the descriptor, or -1 with errno set.
int CreateForWriting(const std::string &path);

// Puts a written file's data on the disk (fsync; _commit, Windows' FlushFileBuffers) and closes
// it. Returns 0 or the errno of the first step that failed; the descriptor is closed either way.
// A failing close is reported too: a network file system reports a lost write there.
int SyncAndClose(int fd);

// Closes a descriptor whose errors no longer matter (a file being given up).
void CloseQuietly(int fd);

// Makes a folder (permissions mode less the umask; Windows has none). Returns 0 or the errno
// (EEXIST when the name is taken).
int MakeFolder(const std::string &path, unsigned mode);

// Whether something has the name (a dangling symbolic link too).
bool Exists(const std::string &path);

// Whether the path names a folder.
bool IsFolder(const std::string &path);

// Whether files can be made in the folder: 0 or the errno that says why not.
int FolderWritable(const std::string &path);

// Which file an open descriptor or a path names: two names of one file (a link, "a" and
// "./a") give the same identity (device and file number on POSIX, volume serial and file index
// on Windows). Returns false when it cannot be learnt.
struct TFileIdentity
{
    unsigned long long Volume = 0;
    unsigned long long Index = 0;
    // clang-tidy 14 takes the 0 that a defaulted <=> compares with for a null pointer constant.
    // NOLINTNEXTLINE(modernize-use-nullptr)
    auto operator<=>(const TFileIdentity &) const = default;
};
bool IdentityOf(int fd, TFileIdentity &identity);
bool IdentityOfPath(const std::string &path, TFileIdentity &identity);
