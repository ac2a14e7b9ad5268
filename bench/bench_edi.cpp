// SPDX-License-Identifier: MIT
// Throughput of vestrel-qrb scoring an EDI log, against its plain locator mode in the same run:
// one generated log of COUNT QSO records (every call distinct, the worst case for the memory of
// calls already scored) and the same locators as a plain list. The log should go at least half
// as fast as the list; the exit status is 2 when it does not.
//   bench_edi [COUNT]

#include "bench/RandomLocators.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// CPU time (user + system) of the finished child processes so far, in seconds.
double ChildrenCpu()
{
    rusage u {};
    ::getrusage(RUSAGE_CHILDREN, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec)
        + static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct Timing
{
    double Wall = 1e30, Cpu = 1e30;
};

// The best of several runs, by wall-clock time and by the CPU time of the command: on a machine
// shared with other work, the CPU time is the steadier measure.
template <typename F> Timing Best(int runs, F f)
{
    Timing best;
    for (int i = 0; i < runs; ++i) {
        const double cpu0 = ChildrenCpu();
        const auto t0 = Clock::now();
        f();
        const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
        const double cpu = ChildrenCpu() - cpu0;
        best.Wall = wall < best.Wall ? wall : best.Wall;
        best.Cpu = cpu < best.Cpu ? cpu : best.Cpu;
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    const std::size_t count = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1000000;

    char dirTemplate[] = "/tmp/vestrel-bench-XXXXXX";
    if (!::mkdtemp(dirTemplate)) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string dir = dirTemplate;
    const std::string plain = dir + "/locators.txt", edi = dir + "/log.edi";
    {
        std::ofstream p(plain), e(edi);
        e << "[REG1TEST;1]\r\nTName=Benchmark\r\nPCall=OK1TST\r\nPWWLo=JO62QM\r\n"
             "PBand=144 MHz\r\n[Remarks]\r\n[QSORecords;"
          << count << "]\r\n";
        const std::vector<std::string> locators = RandomLocators(count);
        for (std::size_t i = 0; i < count; ++i) {
            const std::string &loc = locators[i];
            p << loc << '\n';
            char rec[128];
            std::snprintf(rec, sizeof rec,
                "240504;%02zu%02zu;DL%zuABC;1;59;%03zu;59;%03zu;;%s;%zu;;N;N;\r\n", i / 60 % 24,
                i % 60, i, i % 1000, i % 997, loc.c_str(), i % 20000);
            e << rec;
        }
    }
    const std::string bin = VESTREL_QRB_BINARY;
    const std::string plainCmd = "'" + bin + "' --own JO62QM --ppk 2 < '" + plain + "' > /dev/null";
    const std::string ediCmd = "'" + bin + "' --edi --ppk 2 '" + edi + "' > /dev/null";
    int failures = 0;
    auto run = [&](const std::string &cmd, bool claimsDiffer) {
        const int rc = std::system(cmd.c_str());
        const int status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
        failures += status != (claimsDiffer ? 4 : 0);
    };
    const Timing tPlain = Best(3, [&] { run(plainCmd, false); });
    const Timing tEdi = Best(3, [&] { run(ediCmd, true); });
    std::remove(plain.c_str());
    std::remove(edi.c_str());
    ::rmdir(dir.c_str());
    if (failures) {
        std::fprintf(stderr, "vestrel-qrb failed\n");
        return 1;
    }

    const double n = static_cast<double>(count);
    const double ratio = tPlain.Cpu / tEdi.Cpu;
    std::printf(
        "records: %zu (best of 3 runs; rates by CPU time, wall-clock in brackets)\n", count);
    std::printf("vestrel-qrb, plain locators:     %10.0f /s  (%10.0f /s)\n", n / tPlain.Cpu,
        n / tPlain.Wall);
    std::printf(
        "vestrel-qrb --edi, QSO records:  %10.0f /s  (%10.0f /s)\n", n / tEdi.Cpu, n / tEdi.Wall);
    std::printf("EDI rate / plain rate: %.2f (target >= 0.50; wall-clock %.2f)\n", ratio,
        tPlain.Wall / tEdi.Wall);
    return ratio >= 0.5 ? 0 : 2;
}
