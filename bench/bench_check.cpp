// SPDX-License-Identifier: MIT
// vestrel-check on a generated contest: LOGS logs of RECORDS QSO records each (1,000 x 1,000
// by default: a million records), every QSO in both logs with a few errors sown in (wrong
// locators, busted calls, missing records, clocks off), checked with all reports written.
// Reports the time and the peak memory of the run, and its time against vestrel-qrb --edi
// reading and scoring the same files. Then two logs of 8,000 records of each other only (mutual
// dupes: every record of one may pair with every record of the other), and 100,000 one-QSO logs
// (BENCH_CHECK_ONE=N for another number) with busted calls among them, for the busted-call
// search. The targets are at most 10 s, 100 MB and twice vestrel-qrb's time for the contest,
// 5 s and 100 MB for the mutual dupes, 10 s and 300 MB for the one-QSO logs; the exit status
// is 2 when a run misses one.
//   bench_check [LOGS [RECORDS]]
// With BENCH_CHECK_KEEP set in the environment it only writes the logs and keeps them, to run
// the programs on by hand.

#include "bench/RandomLocators.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct TRun
{
    double Wall = 0, Cpu = 0, PeakMb = 0;
    int Status = -1;
};

// Runs a program with its output to /dev/null; its own time and peak memory.
TRun Run(const std::vector<std::string> &args)
{
    std::vector<char *> argv;
    argv.reserve(args.size() + 1);
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    std::fflush(stdout); // else the child's copy of what is buffered is written again
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (!std::freopen("/dev/null", "w", stdout) || !std::freopen("/dev/null", "w", stderr))
            ::_exit(127);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    TRun r;
    int status = 0;
    rusage u {};
    ::wait4(pid, &status, 0, &u);
    r.Wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    r.Cpu = static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec)
        + static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    r.PeakMb = static_cast<double>(u.ru_maxrss) / 1024.0;
    r.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::string Call(std::size_t i)
{
    static const char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string c = "OK" + std::to_string(i % 10);
    c += Letters[i / 10 % 26];
    c += Letters[i / 260 % 26];
    c += Letters[i / 6760 % 26];
    return c;
}

// Two logs of records QSO records each, all of them with the other station, at random minutes
// of one day; checked with all reports written.
TRun MutualDupes(const std::string &dir, std::size_t records)
{
    const std::string logDir = dir + "/mutual", outDir = dir + "/mutual-out";
    ::mkdir(logDir.c_str(), 0777);
    std::mt19937 random(8000);
    const char *const calls[] = { "OK1AAA", "OK1BBB" }, *const wwls[] = { "JO70AA", "JO60AA" };
    for (int l = 0; l < 2; ++l) {
        std::ofstream f(logDir + "/" + calls[l] + ".edi");
        f << "[REG1TEST;1]\r\nTName=Benchmark\r\nPCall=" << calls[l] << "\r\nPWWLo=" << wwls[l]
          << "\r\nPSect=Single\r\nPBand=144 MHz\r\n[QSORecords;" << records << "]\r\n";
        for (std::size_t n = 1; n <= records; ++n) {
            const unsigned minute = static_cast<unsigned>(random() % 1440);
            char rec[160];
            std::snprintf(rec, sizeof rec, "260704;%02u%02u;%s;1;59;%03zu;59;%03zu;;%s;1;;;;\r\n",
                minute / 60, minute % 60, calls[1 - l], n, n, wwls[1 - l]);
            f << rec;
        }
    }
    return Run({ VESTREL_CHECK_BINARY, "--out", outDir, logDir });
}

// logs one-QSO logs: station 2i and 2i+1 work each other, one in fifty with a busted call
// (one character changed) that the near-call search must resolve; checked with all reports.
TRun OneQsoLogs(const std::string &dir, std::size_t logs)
{
    const std::string logDir = dir + "/one", outDir = dir + "/one-out";
    ::mkdir(logDir.c_str(), 0777);
    std::mt19937 random(100000);
    const std::vector<std::string> locators = RandomLocators(logs);
    for (std::size_t l = 0; l < logs; ++l) {
        const std::size_t other = l ^ 1;
        if (other >= logs)
            continue;
        std::string call = Call(other);
        if (random() % 50 == 0)
            call[3] = call[3] == 'Z' ? 'Y' : 'Z';
        const unsigned minute = static_cast<unsigned>((other / 2) % 1440);
        std::ofstream f(logDir + "/" + Call(l) + ".edi");
        char rec[160];
        std::snprintf(rec, sizeof rec, "260704;%02u%02u;%s;1;59;001;59;001;;%s;1;;;;\r\n",
            minute / 60, minute % 60, call.c_str(), locators[other].c_str());
        f << "[REG1TEST;1]\r\nTName=Benchmark\r\nPCall=" << Call(l) << "\r\nPWWLo=" << locators[l]
          << "\r\nPSect=Single\r\nPBand=144 MHz\r\n[QSORecords;1]\r\n"
          << rec;
    }
    return Run({ VESTREL_CHECK_BINARY, "--out", outDir, logDir });
}

} // namespace

int main(int argc, char **argv)
{
    const std::size_t logs = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1000;
    const std::size_t records = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 1000;
    if (logs < 3 || records < 2 || records / 2 >= logs) {
        std::fprintf(stderr, "bench_check: give LOGS >= 3 and 2 <= RECORDS < 2 x LOGS\n");
        return 2;
    }
    char dirTemplate[] = "/tmp/vestrel-bench-check-XXXXXX";
    if (!::mkdtemp(dirTemplate)) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string dir = dirTemplate;
    const std::string logDir = dir + "/logs", outDir = dir + "/out";
    ::mkdir(logDir.c_str(), 0777);

    // Every station works the next RECORDS / 2 stations round the circle: RECORDS QSOs a log.
    std::mt19937 random(20261216);
    const std::vector<std::string> locators = RandomLocators(logs);
    struct TQso
    {
        std::uint32_t A, B;
        int Minute;
    };
    std::vector<TQso> qsos;
    qsos.reserve(logs * records / 2);
    for (std::uint32_t a = 0; a < logs; ++a)
        for (std::size_t k = 1; k <= records / 2; ++k)
            qsos.push_back({ a, static_cast<std::uint32_t>((a + k) % logs),
                static_cast<int>(random() % 1440) });
    // Each log's serials follow its time order.
    std::vector<std::vector<std::uint32_t>> byLog(logs);
    for (std::uint32_t q = 0; q < qsos.size(); ++q) {
        byLog[qsos[q].A].push_back(q);
        byLog[qsos[q].B].push_back(q);
    }
    std::vector<std::uint32_t> serialA(qsos.size()), serialB(qsos.size());
    for (std::uint32_t l = 0; l < logs; ++l) {
        std::sort(byLog[l].begin(), byLog[l].end(), [&](std::uint32_t x, std::uint32_t y) {
            return qsos[x].Minute != qsos[y].Minute ? qsos[x].Minute < qsos[y].Minute : x < y;
        });
        for (std::uint32_t n = 0; n < byLog[l].size(); ++n)
            (qsos[byLog[l][n]].A == l ? serialA : serialB)[byLog[l][n]] = n + 1;
    }
    std::size_t written = 0;
    for (std::uint32_t l = 0; l < logs; ++l) {
        std::ofstream f(logDir + "/" + Call(l) + ".edi");
        f << "[REG1TEST;1]\r\nTName=Benchmark\r\nPCall=" << Call(l) << "\r\nPWWLo=" << locators[l]
          << "\r\nPSect=Single\r\nPBand=144 MHz\r\n[QSORecords;" << byLog[l].size() << "]\r\n";
        for (const std::uint32_t q : byLog[l]) {
            const bool isA = qsos[q].A == l;
            const std::uint32_t other = isA ? qsos[q].B : qsos[q].A;
            const std::uint32_t sent = isA ? serialA[q] : serialB[q];
            const std::uint32_t got = isA ? serialB[q] : serialA[q];
            std::string call = Call(other), loc = locators[other];
            int minute = qsos[q].Minute;
            const unsigned dice = random() % 1000;
            if (dice < 20)
                loc[5] = loc[5] == 'A' ? 'B' : 'A'; // a wrong locator
            else if (dice < 30)
                call.back() = call.back() == 'Z' ? 'Y' : 'Z'; // a busted call
            else if (dice < 40)
                continue; // not in this log
            else if (dice < 45)
                minute = (minute + 10) % 1440; // a clock off
            char rec[160];
            std::snprintf(rec, sizeof rec, "260704;%02d%02d;%s;1;59;%03u;59;%03u;;%s;1;;;;\r\n",
                minute / 60, minute % 60, call.c_str(), sent, got, loc.c_str());
            f << rec;
            ++written;
        }
    }

    if (std::getenv("BENCH_CHECK_KEEP")) {
        std::printf("logs kept in %s\n", logDir.c_str());
        return 0;
    }
    const std::string check = VESTREL_CHECK_BINARY, qrb = VESTREL_QRB_BINARY;
    const TRun c = Run({ check, "--out", outDir, logDir });
    std::vector<std::string> qrbArgs { qrb, "--edi", "--rule", "iaru", "--summary" };
    for (std::uint32_t l = 0; l < logs; ++l)
        qrbArgs.push_back(logDir + "/" + Call(l) + ".edi");
    const TRun q = Run(qrbArgs);

    std::printf("contest: %zu logs, %zu QSO records\n", logs, written);
    std::printf("vestrel-check --out:     %.2f s wall, %.2f s CPU, %.1f MB peak, %.0f records/s"
                " (status %d)\n",
        c.Wall, c.Cpu, c.PeakMb, static_cast<double>(written) / c.Cpu, c.Status);
    std::printf("vestrel-qrb --edi:       %.2f s wall, %.2f s CPU, %.1f MB peak, %.0f records/s"
                " (status %d)\n",
        q.Wall, q.Cpu, q.PeakMb, static_cast<double>(written) / q.Cpu, q.Status);
    std::printf("vestrel-check takes %.2f times the time of vestrel-qrb --edi reading the same "
                "files (%.2f times its CPU time, on two cores)\n",
        c.Wall / q.Wall, c.Cpu / q.Cpu);
    const TRun m = MutualDupes(dir, 8000);
    std::printf("mutual dupes, 2 x 8000:  %.2f s wall, %.2f s CPU, %.1f MB peak (status %d)\n",
        m.Wall, m.Cpu, m.PeakMb, m.Status);
    const std::size_t oneLogs = std::getenv("BENCH_CHECK_ONE")
        ? std::strtoul(std::getenv("BENCH_CHECK_ONE"), nullptr, 10)
        : 100000;
    const TRun o = OneQsoLogs(dir, oneLogs);
    std::printf("one-QSO logs, %zu:  %.2f s wall, %.2f s CPU, %.1f MB peak (status %d)\n", oneLogs,
        o.Wall, o.Cpu, o.PeakMb, o.Status);
    std::string rm = "rm -rf '" + dir + "'";
    if (std::system(rm.c_str()) != 0)
        std::fprintf(stderr, "bench_check: could not remove %s\n", dir.c_str());
    const bool met = c.Status == 0 && c.Cpu <= 10.0 && c.PeakMb <= 100.0 && m.Status == 0
        && m.Cpu <= 5.0 && m.PeakMb <= 100.0 && o.Status == 0 && o.Cpu <= 10.0 && o.PeakMb <= 300.0
        && c.Wall <= 2 * q.Wall;
    std::printf(
        "targets (contest at most 10 s, 100 MB and twice vestrel-qrb's time, mutual dupes 5 s "
        "and 100 MB, one-QSO logs 10 s and 300 MB): %s\n",
        met ? "met" : "MISSED");
    return met ? 0 : 2;
}
