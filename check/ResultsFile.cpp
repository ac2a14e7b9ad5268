// SPDX-License-Identifier: MIT
// What the results folder does alike on every system: its opening and closing steps, its
// messages, and one file of the set being written (through core/File.h). The folder's own
// system calls are in ResultsFolderPosix.cpp and ResultsFolderWindows.cpp.
#include "check/ResultsFolder.h"

#include "core/Errors.h"
#include "core/File.h"
#include "core/WriteAll.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#ifdef __linux__
#include <unistd.h>
#endif
#include <thread>

TResultsFolder::TResultsFolder(const std::string &dir, TResultsFolderOptions options)
    : FDir(dir)
    , FGivenDir(dir)
    , FOptions(std::move(options))
{
    try {
        Open();
    } catch (...) {
        Release();
        throw;
    }
}

TResultsFolder::~TResultsFolder() { Release(); }

std::string TResultsFolder::Shown(const std::string &name) const
{
#ifdef _WIN32
    // The folder as the user gave it, then the name with the system's separator.
    std::string shown = FDir;
    if (shown.empty() || (shown.back() != '\\' && shown.back() != '/'))
        shown += '\\';
    for (const char c : name)
        shown += c == '/' ? '\\' : c;
    return shown;
#else
    return FDir + "/" + name;
#endif
}

void TResultsFolder::Fail(const std::string &what, int err) const
{
    throw EResultsError(what + ": " + SystemErrorText(err) + "; " + FDir
        + (FExisted ? " is left as it was" : " is not made"));
}

TResultsFolder::TFile::TFile(int fd, std::string shownName, std::string after)
    : FFd(fd)
    , FShown(std::move(shownName))
    , FAfter(std::move(after))
{ }

TResultsFolder::TFile::TFile(TFile &&other) noexcept
    : FFd(other.FFd)
    , FShown(std::move(other.FShown))
    , FAfter(std::move(other.FAfter))
{
    other.FFd = -1;
}

TResultsFolder::TFile::~TFile()
{
    if (FFd >= 0)
        CloseQuietly(FFd);
}

void TResultsFolder::TFile::Fail(const char *what, int err)
{
    throw EResultsError(std::string(what) + " " + FShown + ": " + SystemErrorText(err) + FAfter);
}

void TResultsFolder::TFile::Write(std::string_view text)
{
    if (const int err = WriteAll(FFd, text))
        Fail("cannot write", err);
}

void TResultsFolder::TFile::Close()
{
    const int fd = FFd;
    FFd = -1;
#ifdef __linux__
    // The files are flushed together when the set is committed (one syncfs for the whole
    // folder, checked): a sync per file took most of the run for 100,000 reports.
    if (::close(fd) != 0)
        Fail("cannot write", errno);
#else
    if (const int err = SyncAndClose(fd))
        Fail("cannot write", err);
#endif
}

TResultsFolder::TFile TResultsFolder::Created(int fd, const std::string &name) const
{
    if (fd < 0)
        Fail("cannot write " + Shown(name), errno);
    return TFile(fd, Shown(name), "; " + FDir + (FExisted ? " is left as it was" : " is not made"));
}

void TResultsFolder::CheckInputs() const
{
    for (const std::string &path : FOptions.Inputs)
        if (Holds(path))
            throw EResultsError("--out " + FGivenDir + " holds the logs given (" + path
                + "); give a folder of its own");
    if (!FOptions.RulesFile.empty() && Holds(FOptions.RulesFile))
        throw EResultsError("--out " + FGivenDir + " holds the rules file given ("
            + FOptions.RulesFile + "); give a folder of its own");
}

void TResultsFolder::CheckContents(const std::vector<std::string> &names) const
{
    if (names.empty() || FOptions.Force)
        return;
    const std::string stamp = DirStamp(false);
    if (!stamp.empty() && ReadLockText() == "set " + stamp + "\n")
        return;
    // An earlier set holds the set's own files and nothing else, results.tsv and qso.tsv at
    // least (a set is put in place whole, never in part).
    static const char *const SetNames[]
        = { "results.tsv", "qso.tsv", "missing.tsv", "results.html", "ubn" };
    std::vector<std::string> others;
    for (const std::string &n : names)
        if (std::find(std::begin(SetNames), std::end(SetNames), n) == std::end(SetNames))
            others.push_back(n);
    for (const char *needed : { "qso.tsv", "results.tsv" })
        if (others.empty() && std::find(names.begin(), names.end(), needed) == names.end())
            throw EResultsError("--out " + FDir + " holds no " + needed
                + ", no earlier result set, and would be replaced whole; give an empty or new "
                + "folder, or --force");
    if (others.empty())
        return;
    std::sort(others.begin(), others.end());
    throw EResultsError("--out " + FDir + " holds " + others.front()
        + (others.size() > 1 ? " and " + std::to_string(others.size() - 1) + " more" : "")
        + ", no earlier result set, and would be replaced whole; give an empty or new folder, "
        + "or --force");
}

void TResultsFolder::Lock(const std::string &lockName)
{
    if (TryLock())
        return;
    const int wait = std::max(FOptions.WaitSeconds, 0);
    if (FOptions.Waiting)
        FOptions.Waiting("waiting for another run into " + FDir + " (the lock " + lockName + " in "
            + FParent + "), at most " + std::to_string(wait) + " s");
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(wait);
    while (std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (TryLock())
            return;
    }
    throw EResultsError("another run into " + FDir + " still holds the lock " + lockName + " in "
        + FParent + " after " + std::to_string(wait) + " s; try again later, or give --wait");
}

void TResultsFolder::WriteFile(const std::string &name, std::string_view text)
{
    TFile f = Create(name);
    f.Write(text);
    f.Close();
}
