// SPDX-License-Identifier: MIT
#pragma once

#include "core/Errors.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// A results folder that cannot be written as asked; what() is the message (UTF-8, not yet
// made safe). Nothing of the folder's earlier contents has changed.
class EResultsError : public EVestrelError
{
public:
    using EVestrelError::EVestrelError;
};

// The results folder (--out DIR) of one run, written whole or not at all. The files go into a
// fresh folder beside DIR, ".DIR.new-XXXXXX", that only this user can enter; each is created
// exclusively (never through a link, never an existing file), written, synced and closed, and
// every step is checked. Commit() then puts the new folder in place of DIR in one rename, so
// that readers see the earlier set or the new one, never a mixture, and nothing of the earlier
// set survives. Runs into folders of one parent take turns on the lock file ".DIR.lock" beside
// DIR. Any failure throws EResultsError and leaves DIR as it was; the destructor removes the
// unfinished folder.
//
// The folder's own file system calls live in ResultsFolderPosix.cpp, and Windows' in
// ResultsFolderWindows.cpp (which says what Windows cannot give: the exchange in one rename
// among others); a file's writing, syncing and closing go through core/File.h
// (ResultsFile.cpp, with what both systems do alike).
// What a run into DIR allows.
struct TResultsFolderOptions
{
    int WaitSeconds = 60; // how long to wait for another run into DIR before giving up
    bool Force = false; // replace a DIR that holds other things than an earlier result set
    std::vector<std::string> Inputs; // the run's logs, files and folders: never inside DIR
    std::string RulesFile; // the run's rules file (may be empty): never inside DIR either
    // Told (a line for standard error) when the run waits for another run's lock.
    std::function<void(const std::string &)> Waiting;
};

class TResultsFolder
{
public:
    // Checks DIR and prepares the new folder: refuses a DIR that is a symbolic link, that is
    // no folder, that belongs to another user than this one or root, that holds an input, or
    // that holds anything but an earlier result set (unless Force), and a parent folder that
    // cannot be written; these refusals leave no lock file. Waits up to WaitSeconds for
    // another run into the same DIR to finish.
    explicit TResultsFolder(const std::string &dir, TResultsFolderOptions options = {});
    ~TResultsFolder();
    TResultsFolder(const TResultsFolder &) = delete;
    TResultsFolder &operator=(const TResultsFolder &) = delete;

    // One file of the new set, created by Create(); written in pieces, then closed.
    class TFile
    {
    public:
        ~TFile();
        TFile(TFile &&other) noexcept;
        TFile(const TFile &) = delete;
        TFile &operator=(const TFile &) = delete;
        TFile &operator=(TFile &&) = delete;
        // Appends text; throws EResultsError.
        void Write(std::string_view text);
        // Syncs the file to the disk and closes it; throws EResultsError.
        void Close();

    private:
        friend class TResultsFolder;
        TFile(int fd, std::string shownName, std::string after);
        [[noreturn]] void Fail(const char *what, int err);
        int FFd;
        std::string FShown; // DIR/name, for messages
        std::string FAfter; // what a failure leaves, appended to its message
    };

    // Makes a subfolder (name relative to DIR, such as "ubn") in the new set.
    void MakeFolder(const std::string &name);
    // Creates a file (name relative to DIR, such as "ubn/OK1AAA_144.txt") in the new set.
    TFile Create(const std::string &name);
    // Creates, writes and closes a file in one step.
    void WriteFile(const std::string &name, std::string_view text);
    // Puts the new set in place of DIR; the earlier set is removed.
    void Commit();

    // DIR as given.
    const std::string &Dir() const { return FDir; }
    // True when path names DIR or something inside it (a log that replacing DIR would remove).
    bool Holds(const std::string &path) const;

private:
    void Open();
    void CheckDir(); // refuses DIR or notes what it is
    void CheckInputs() const; // refuses a DIR that holds an input
    // Refuses an existing DIR that is no earlier result set: one that the lock file beside it
    // names as the set it put in place (whatever was planted in it since), or one whose entries
    // (names) are a set's files.
    void CheckContents(const std::vector<std::string> &names) const;
    // What identifies DIR (now, or the new set once committed) for the lock file to record:
    // device, file number and birth time on POSIX, volume and file index on Windows; empty
    // when it cannot be learnt.
    std::string DirStamp(bool committed) const;
    std::string ReadLockText() const; // the lock file's text, when it is this user's file
    void WriteLockText(const std::string &text); // records it; a failure changes nothing
    // The lock: taken at once, else after telling Waiting, trying until WaitSeconds passed.
    void Lock(const std::string &lockName);
    bool TryLock(); // POSIX flock, Windows LockFileEx, without waiting
    void Release();
    [[noreturn]] void Fail(const std::string &what, int err) const;
    std::string Shown(const std::string &name) const;
    // The file Create() opened as fd, or the reason it could not (errno).
    TFile Created(int fd, const std::string &name) const;

    std::string FDir; // as given, without trailing separators
    std::string FGivenDir; // as given
    TResultsFolderOptions FOptions;
    std::string FParent; // the folder DIR lies in
    std::string FBase; // DIR's own name in FParent
    std::string FNew; // the new folder's name in FParent
    int FParentFd = -1; // POSIX only
    int FLockFd = -1;
    int FNewFd = -1; // POSIX only
    bool FExisted = false; // DIR was there when the run began
    unsigned long long FOldDev = 0, FOldIno = 0; // what DIR was then (volume, file on Windows)
    unsigned FMode = 0755; // the mode DIR gets: the earlier folder's, else 0777 less the umask
    long long FGroup = -1; // the earlier folder's group, kept (POSIX only)
    std::vector<std::string> FFolders; // the subfolders made
    bool FCommitted = false;
};
