// SPDX-License-Identifier: MIT
#include "robot/CrossCheck.h"

#include "check/CheckOptions.h"
#include "check/CheckRun.h"
#include "check/Contest.h"
#include "check/ReportName.h"
#include "check/ResultsFolder.h"
#include "core/File.h"
#include "core/SafeText.h"
#include "core/WriteAll.h"
#include "robot/Security.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Empties a folder of the work folder of its regular files, or makes it.
void EmptyFolder(const std::string &dir)
{
    if (MakeFolder(dir, 0700) == 0)
        return;
    DIR *d = ::opendir(dir.c_str());
    if (!d)
        throw EVestrelError(dir + ": " + std::strerror(errno));
    std::vector<std::string> names;
    while (const dirent *e = ::readdir(d))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            names.emplace_back(e->d_name);
    ::closedir(d);
    for (const std::string &name : names)
        if (::unlink((dir + "/" + name).c_str()) != 0)
            throw EVestrelError(dir + "/" + name + ": " + std::strerror(errno));
}

void WritePlain(const std::string &path, const std::string &content)
{
    const int fd = CreateForWriting(path);
    if (fd < 0)
        throw EVestrelError(path + ": " + std::strerror(errno));
    if (const int err = WriteAll(fd, content)) {
        CloseQuietly(fd);
        throw EVestrelError(path + ": " + std::strerror(err));
    }
    if (const int err = SyncAndClose(fd))
        throw EVestrelError(path + ": " + std::strerror(err));
}

std::string Tsv(std::string_view text) { return SafeField(text); }

} // namespace

std::string ExportLogName(const std::string &call, int band)
{
    std::string name = ReportFileName(call, band);
    name.replace(name.size() - 4, 4, ".edi");
    return name;
}

std::string WithPSect(const std::string &log, const std::string &value)
{
    std::size_t at = 0;
    while (at < log.size()) {
        std::size_t end = log.find_first_of("\r\n", at);
        if (end == std::string::npos)
            end = log.size();
        const std::string_view line(log.data() + at, end - at);
        std::string head = UpperTrim(line.substr(0, 12));
        if (head.rfind("[QSORECORDS", 0) == 0) {
            // A line of its own, ended as the log's first line is.
            const std::size_t first = log.find_first_of("\r\n");
            const std::string lineEnd = first == std::string::npos ? "\r\n"
                : log.compare(first, 2, "\r\n") == 0               ? "\r\n"
                                                                   : log.substr(first, 1);
            return log.substr(0, at) + "PSect=" + value + lineEnd + log.substr(at);
        }
        if (head.rfind("PSECT=", 0) == 0)
            return log.substr(0, at) + "PSect=" + value + log.substr(end);
        at = end;
        if (at < log.size() && log[at] == '\r')
            ++at;
        if (at < log.size() && log[at] == '\n')
            ++at;
    }
    return log;
}

void TCrossCheck::CheckFiles(const TFileSink &sink)
{
    sink("rules.ini", FRules);
    for (const TUpload &u : FStore.CountingUploads()) {
        const TOverride o = FStore.Override(u.CallKey, u.Band);
        std::string content = FStore.Original(u.Id);
        if (!o.Category.empty())
            content = WithPSect(content, o.Category);
        sink(std::string(o.Checklog ? "checklogs/" : "logs/") + ExportLogName(u.Call, u.Band),
            content);
    }
}

void TCrossCheck::ExportFiles(const TFileSink &sink)
{
    CheckFiles(sink);
    std::string uploads = "#ID\tRECEIVED\tSHA256\tBYTES\tADDRESS\tCALL\tBAND\tCATEGORY\tSTATUS\n";
    for (const TUpload &u : FStore.Uploads()) {
        uploads += std::to_string(u.Id) + "\t" + IsoTime(u.Received) + "\t" + u.Sha256 + "\t"
            + std::to_string(u.Size) + "\t" + Tsv(u.Address) + "\t" + Tsv(u.Call) + "\t"
            + std::to_string(u.Band) + "\t" + Tsv(u.Category) + "\t"
            + (!u.Accepted     ? "refused"
                    : u.Counts ? "counts"
                               : "replaced")
            + "\n";
        sink("originals/" + std::to_string(u.Id) + ".edi", FStore.Original(u.Id));
    }
    sink("uploads.tsv", uploads);
    std::string history = "#TIME\tMEMBER\tCALL\tBAND\tUPLOAD\tCHANGE\tVALUE\tREASON\n";
    for (const THistoryEntry &h : FStore.History())
        history += IsoTime(h.At) + "\t" + Tsv(h.Member) + "\t" + Tsv(h.CallKey) + "\t"
            + std::to_string(h.Band) + "\t" + std::to_string(h.Upload) + "\t" + Tsv(h.Change) + "\t"
            + Tsv(h.Value) + "\t" + Tsv(h.Reason) + "\n";
    sink("history.tsv", history);
    std::string readme = "The logs of the contest as vestrel-robot took them.\n\n"
                         "In this folder,\n\n    vestrel-check";
    for (const char *a : CrossCheckArgs)
        readme += std::string(" ") + a;
    readme += "\n\ngives the robot's cross-check, byte for byte.\n\n"
              "rules.ini     the contest's rules\n"
              "logs/         the logs that count (a category the committee set is written in "
              "PSect)\n"
              "checklogs/    the logs the committee marked checklog\n"
              "originals/    every upload as received, by its id\n"
              "uploads.tsv   each upload: id, time, SHA-256, size, address, call, band, status\n"
              "history.tsv   the committee's changes\n";
    sink("README", readme);
}

void TCrossCheck::WriteExport(const std::string &dir)
{
    TResultsFolder folder(dir);
    std::set<std::string> made { "logs", "checklogs", "originals" };
    for (const std::string &sub : made)
        folder.MakeFolder(sub);
    ExportFiles([&](const std::string &name, const std::string &content) {
        for (std::size_t slash = name.find('/'); slash != std::string::npos;
             slash = name.find('/', slash + 1)) {
            const std::string sub = name.substr(0, slash);
            if (made.insert(sub).second)
                folder.MakeFolder(sub);
        }
        folder.WriteFile(name, content);
    });
    folder.Commit();
}

std::int64_t TCrossCheck::Run(const std::string &member, std::int64_t now, bool &busy)
{
    std::unique_lock running(FRunning, std::try_to_lock);
    busy = !running.owns_lock();
    if (busy)
        return 0;
    // The work folder is the current folder; its logs are written anew for each run.
    EmptyFolder("logs");
    EmptyFolder("checklogs");
    CheckFiles(WritePlain);

    // vestrel-check's own run.
    const TCheckOptions opt = ParseCheckOptions(
        std::vector<std::string>(std::begin(CrossCheckArgs), std::end(CrossCheckArgs)));
    TCheckRunOutput out;
    {
        TResultsFolder folder(*opt.OutDir);
        RunCheck(opt, &folder, out);
    }
    const std::string messages = out.Messages + out.Warnings;
    // The result set is kept under a name of its own first, and the run stored after: a run
    // the table holds has its files (a robot killed between the two leaves a folder no run
    // names, and nothing else).
    const std::string folder = std::to_string(now) + "-" + RandomToken().substr(0, 16);
    const std::string dir = FRunsDir + "/" + folder;
    if (::rename(opt.OutDir->c_str(), dir.c_str()) != 0)
        throw EVestrelError("cannot keep the result set as " + dir + ": " + std::strerror(errno));
    return FStore.AddRun(now, member, messages, folder);
}

std::string TCrossCheck::RunDir(std::int64_t run) const
{
    const std::optional<TStore::TRun> r = FStore.Run(run);
    return FRunsDir + "/" + (r && !r->Folder.empty() ? r->Folder : std::to_string(run));
}
