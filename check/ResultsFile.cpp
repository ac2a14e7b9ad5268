// SPDX-License-Identifier: MIT
// What the results folder does alike on every system: its opening steps in order, and one file
// of the set being written (through core/File.h). The system calls are in ResultsFolder*.cpp.
#include "check/ResultsFolder.h"

#include "core/Errors.h"
#include "core/File.h"
#include "core/WriteAll.h"

#include <cerrno>
#include <cstring>

TResultsFolder::TResultsFolder(const std::string &dir)
    : FDir(dir)
{
    try {
        Open();
    } catch (...) {
        Release();
        throw;
    }
}

TResultsFolder::TFile::TFile(int fd, std::string shownName)
    : FFd(fd)
    , FShown(std::move(shownName))
{ }

TResultsFolder::TFile::TFile(TFile &&other) noexcept
    : FFd(other.FFd)
    , FShown(std::move(other.FShown))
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
    const std::size_t semi = FShown.find("; ");
    throw EResultsError(std::string(what) + " " + FShown.substr(0, semi) + ": "
        + SystemErrorText(err) + FShown.substr(semi));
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
    if (const int err = SyncAndClose(fd))
        Fail("cannot write", err);
}

TResultsFolder::TFile TResultsFolder::Created(int fd, const std::string &name) const
{
    if (fd < 0)
        Fail("cannot write " + Shown(name), errno);
    return TFile(
        fd, Shown(name) + "; " + FDir + (FExisted ? " is left as it was" : " is not made"));
}

void TResultsFolder::WriteFile(const std::string &name, std::string_view text)
{
    TFile f = Create(name);
    f.Write(text);
    f.Close();
}
