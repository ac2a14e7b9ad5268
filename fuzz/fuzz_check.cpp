// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes, as the logs of a contest, through vestrel-check's reader, matcher and
// reports, and writes the result set as --out does, into a folder in memory (/dev/shm): the
// input is cut into up to four files at each "\n====\n", and the first byte picks the options.
// Checks that every record of an active log gets a class, that a partner is mutual, that every
// line of the results and of qso.tsv keeps its fields (no control byte but the TAB separators,
// and the number of fields), and that the result set is written whole with one report per
// active log.

#include "check/CheckOptions.h"
#include "check/Contest.h"
#include "check/ContestReader.h"
#include "check/Matcher.h"
#include "check/Reports.h"
#include "check/ResultsWriter.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void Check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

void CheckLines(std::string_view text, std::size_t tabs)
{
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        Check(nl != text.npos);
        const std::string_view line = text.substr(0, nl);
        text.remove_prefix(nl + 1);
        std::size_t n = 0;
        for (const char c : line) {
            const auto b = static_cast<unsigned char>(c);
            Check((b >= 0x20 && b != 0x7F) || b == '\t');
            n += b == '\t';
        }
        Check(n == tabs);
    }
}

// One folder for the whole run, in memory where there is a memory file system: the logs in
// Path/logs, emptied for each input, the results in Path/out.
struct TFolder
{
    std::string Path;
    TFolder()
    {
        char shm[] = "/dev/shm/fuzz-check-XXXXXX", tmp[] = "/tmp/fuzz-check-XXXXXX";
        const char *made = ::mkdtemp(shm);
        if (!made)
            made = ::mkdtemp(tmp);
        Check(made != nullptr);
        Path = made;
        Check(::mkdir((Path + "/logs").c_str(), 0700) == 0);
    }
    // Memory is not given back by itself: the folder goes when the fuzzer ends.
    ~TFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(Path, ignored);
    }
    TFolder(const TFolder &) = delete;
    TFolder &operator=(const TFolder &) = delete;
};

std::size_t FilesIn(const std::string &path)
{
    std::size_t n = 0;
    if (DIR *d = ::opendir(path.c_str())) {
        while (const dirent *e = ::readdir(d))
            n += e->d_name[0] != '.';
        ::closedir(d);
    }
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    static const TFolder folder;
    const std::uint8_t pick = data[0];
    std::string_view input(reinterpret_cast<const char *>(data + 1), size - 1);

    TCheckOptions opt;
    opt.Paths = { folder.Path + "/logs" };
    opt.Rule = pick & 1 ? TPointsRule::Vestrel : TPointsRule::Iaru;
    opt.IgnoreSuffix = pick & 2;
    opt.CheckRst = pick & 4;
    opt.CheckMode = pick & 8;
    opt.UniqueDrop = pick & 16;
    opt.ToleranceMinutes = pick & 32 ? 0 : 5;
    opt.WindowMinutes = pick & 64 ? 5 : 180;
    if (pick & 128) {
        opt.Start = ParseStamp("202607041400");
        opt.End = ParseStamp("202607051400");
    }
    opt.Multiplier[432] = 2;
    opt.Ppk[144] = 2;

    for (int i = 0; i < 4; ++i) {
        const std::string name = folder.Path + "/logs/" + std::to_string(i) + ".edi";
        std::remove(name.c_str());
        if (input.empty() && i > 0)
            continue;
        const std::size_t cut = input.find("\n====\n");
        const std::string_view part = input.substr(0, cut);
        input = cut == input.npos ? std::string_view() : input.substr(cut + 6);
        if (FILE *f = std::fopen(name.c_str(), "wb")) {
            Check(std::fwrite(part.data(), 1, part.size(), f) == part.size());
            std::fclose(f);
        }
    }

    TContest contest;
    TContestReader reader(opt, contest);
    reader.Read();
    TMatcher matcher(opt, contest);
    matcher.Run();
    for (std::uint32_t i = 0; i < contest.Records.size(); ++i) {
        const TRecord &r = contest.Records[i];
        if (contest.Active(contest.Logs[r.Log]))
            Check(r.Class != TQsoClass::Unset);
        if (r.Partner != NoRecord)
            Check(contest.Records[r.Partner].Partner == i);
    }
    const TReports reports(opt, contest, matcher);
    CheckLines(reports.Results(), 14 + ClassCount); // 13 columns, one per class, WARNINGS, FILE
    std::string qso;
    reports.Qsos(qso, [&] {
        CheckLines(qso, 11);
        qso.clear();
    });
    CheckLines(qso.substr(qso.find('\n') + 1), 11);
    CheckLines(reports.Missing(), 3);
    for (std::uint32_t l = 0; l < contest.Logs.size(); ++l)
        if (contest.Active(contest.Logs[l]))
            Check(!reports.Report(l).empty());
    Check(!reports.Html().empty());

    std::string messages;
    {
        TResultsFolder out(folder.Path + "/out");
        WriteResultSet(out, contest, reports, reports.Results(), messages);
    }
    std::size_t active = 0;
    for (const TLog &log : contest.Logs)
        active += contest.Active(log);
    Check(FilesIn(folder.Path + "/out") == 5);
    Check(FilesIn(folder.Path + "/out/ubn") == active);
    Check(FilesIn(folder.Path) == 2); // logs, out: the new folder is gone, the lock is hidden
    return 0;
}
