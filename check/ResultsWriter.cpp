// SPDX-License-Identifier: MIT
#include "check/ResultsWriter.h"

#include "check/ReportName.h"
#include "core/SafeText.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <map>
#include <mutex>
#include <thread>

namespace {

// qso.tsv, a line per record, in blocks of records: the writing thread makes blocks and writes
// them in order, and the main one, its own files written, makes blocks too (a few ahead of the
// writing at most), so that the file's lines, the run's last half second, take two cores.
class TQsoBlocks
{
public:
    TQsoBlocks(const TReports &reports, std::size_t records)
        : FReports(reports)
        , FRecords(static_cast<std::uint32_t>(records))
        , FBlocks(static_cast<std::uint32_t>((records + BlockRecords - 1) / BlockRecords))
    { }

    // The writing thread's part: every block written in order. A failure of the writing stops
    // the helper and is thrown; a failure of the helper stops the writing.
    void Write(TResultsFolder::TFile &qso)
    {
        try {
            std::string block;
            TReports::QsoHeading(block);
            qso.Write(block);
            std::unique_lock lock(FMutex);
            while (FWritten < FBlocks && !FStop) {
                if (const auto it = FReady.find(FWritten); it != FReady.end()) {
                    block = std::move(it->second);
                    FReady.erase(it);
                    lock.unlock();
                    qso.Write(block);
                    lock.lock();
                    ++FWritten;
                    FChanged.notify_all();
                } else if (FNext < FBlocks && FNext < FWritten + BlocksAhead) {
                    Make(lock, FNext++);
                } else {
                    FChanged.wait(lock); // the helper is making the next block
                }
            }
            if (FStop)
                return; // the helper failed: its failure is the run's
            lock.unlock();
            qso.Close();
        } catch (...) {
            Stop();
            throw;
        }
    }

    // The helper's part: blocks made ahead of the writing until none is left.
    void Help()
    {
        try {
            std::unique_lock lock(FMutex);
            for (;;) {
                FChanged.wait(lock,
                    [&] { return FStop || FNext >= FBlocks || FNext < FWritten + BlocksAhead; });
                if (FStop || FNext >= FBlocks)
                    return;
                Make(lock, FNext++);
            }
        } catch (...) {
            Stop();
            throw;
        }
    }

private:
    static constexpr std::uint32_t BlockRecords = 4096; // some 650 KB of lines
    static constexpr std::uint32_t BlocksAhead = 8;

    void Lines(std::string &out, std::uint32_t b) const
    {
        const std::uint32_t first = b * BlockRecords;
        FReports.QsoLines(out, first, std::min(FRecords, first + BlockRecords));
    }
    // Block b's lines made outside the lock and put with the blocks ready to write.
    void Make(std::unique_lock<std::mutex> &lock, std::uint32_t b)
    {
        lock.unlock();
        std::string block;
        Lines(block, b);
        lock.lock();
        FReady.emplace(b, std::move(block));
        FChanged.notify_all();
    }
    void Stop()
    {
        const std::lock_guard lock(FMutex);
        FStop = true;
        FChanged.notify_all();
    }

    const TReports &FReports;
    const std::uint32_t FRecords, FBlocks;
    std::mutex FMutex;
    std::condition_variable FChanged;
    std::uint32_t FNext = 0; // the next block to make
    std::uint32_t FWritten = 0; // the blocks written
    bool FStop = false; // a failure on either side: no more blocks
    std::map<std::uint32_t, std::string> FReady; // made by the helper, not yet written
};

} // namespace

void WriteResultSet(TResultsFolder &folder, const TContest &contest, const TReports &reports,
    const std::string &results, std::string &messages)
{
    folder.WriteFile("results.tsv", results);
    // qso.tsv, a line per record, is written by a second core while the reports are; its
    // failure is the run's as any other.
    TResultsFolder::TFile qso = folder.Create("qso.tsv");
    TQsoBlocks qsoBlocks(reports, contest.Records.size());
    std::exception_ptr qsoFailed;
    std::thread qsoWriter([&] {
        try {
            qsoBlocks.Write(qso);
        } catch (...) {
            qsoFailed = std::current_exception();
        }
    });
    struct TJoin
    {
        std::thread &Thread;
        ~TJoin()
        {
            if (Thread.joinable())
                Thread.join();
        }
    } join { qsoWriter };
    folder.MakeFolder("ubn");
    for (std::uint32_t l = 0; l < contest.Logs.size(); ++l) {
        const TLog &log = contest.Logs[l];
        if (!contest.Active(log))
            continue;
        bool shortened = false;
        const std::string name = ReportFileName(contest.Pool.Text(log.Call), log.Band, &shortened);
        if (shortened)
            messages += "vestrel-check: " + SafePath(log.Path) + ": PCall of "
                + std::to_string(contest.Pool.Text(log.Call).size()) + " bytes; its report is "
#ifdef _WIN32
                + SafePath("ubn\\" + name)
#else
                + SafePath("ubn/" + name)
#endif
                + "\n";
        TResultsFolder::TFile report = folder.Create("ubn/" + name);
        std::string block;
        reports.Report(l, block, [&] {
            report.Write(block);
            block.clear();
        });
        report.Write(block);
        report.Close();
    }
    folder.WriteFile("missing.tsv", reports.Missing());
    folder.WriteFile("results.html", reports.Html());
    qsoBlocks.Help();
    qsoWriter.join();
    if (qsoFailed)
        std::rethrow_exception(qsoFailed);
    folder.Commit();
}
