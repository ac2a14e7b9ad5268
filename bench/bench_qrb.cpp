// SPDX-License-Identifier: MIT
// Throughput of locator decoding + distance in the library, and of the whole vestrel-qrb command
// over one million generated locators (from a file and through a pipe).
//   bench_qrb [COUNT]

#include "bench/RandomLocators.h"
#include "locator/Locator.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}

template <typename F> double Best(int runs, F f)
{
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = Clock::now();
        f();
        const double s = Seconds(t0);
        best = s < best ? s : best;
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    const std::size_t count = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1000000;
    const std::vector<std::string> locs = RandomLocators(count);
    const LocatorPosition own = *DecodeLocator("JO62QM");

    double sink = 0;
    // The library as the window calls it: DecodeLocator, then CalcQRB(MyLon, MyLat, ...).
    const double lib = Best(3, [&] {
        for (const std::string &l : locs) {
            const LocatorPosition p = *DecodeLocator(l);
            sink += static_cast<double>(CalcQRB(own.Lon, own.Lat, p.Lon, p.Lat));
        }
    });
    // The same with the own position's share computed once, as vestrel-qrb does.
    const QRBOrigin origin = MakeQRBOrigin(own.Lon, own.Lat);
    const double libOrigin = Best(3, [&] {
        for (const std::string &l : locs) {
            const LocatorPosition p = *DecodeLocator(l);
            sink += static_cast<double>(CalcQRB(origin, p.Lon, p.Lat));
        }
    });

    char dirTemplate[] = "/tmp/vestrel-bench-XXXXXX";
    if (!::mkdtemp(dirTemplate)) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string dir = dirTemplate;
    const std::string input = dir + "/locators.txt";
    {
        std::ofstream f(input);
        for (const std::string &l : locs)
            f << l << '\n';
    }
    const std::string bin = VESTREL_QRB_BINARY;
    const std::string fromFile = "'" + bin + "' --own JO62QM < '" + input + "' > /dev/null";
    const std::string fromPipe
        = "cat '" + input + "' | '" + bin + "' --own JO62QM | cat > /dev/null";
    int failures = 0;
    const double cmdFile = Best(3, [&] { failures += std::system(fromFile.c_str()) != 0; });
    const double cmdPipe = Best(3, [&] { failures += std::system(fromPipe.c_str()) != 0; });
    std::remove(input.c_str());
    ::rmdir(dir.c_str());
    if (failures) {
        std::fprintf(stderr, "vestrel-qrb failed\n");
        return 1;
    }

    const double n = static_cast<double>(count);
    std::printf("locators: %zu (checksum %.6f)\n", count, sink);
    std::printf("library, decode + CalcQRB(4 angles):      %10.0f /s\n", n / lib);
    std::printf("library, decode + CalcQRB(own computed once): %6.0f /s\n", n / libOrigin);
    std::printf("vestrel-qrb, input from a file:           %10.0f /s  (%.2f of the library loop)\n",
        n / cmdFile, lib / cmdFile);
    std::printf("vestrel-qrb, input through a pipe:        %10.0f /s  (%.2f of the library loop)\n",
        n / cmdPipe, lib / cmdPipe);
    return 0;
}
