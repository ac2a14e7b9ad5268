// SPDX-License-Identifier: MIT
// How fast a settings file with a huge first line and no line end loads; skipping the unused
// rest of that line should cost no more than reading the bytes: TSettingsFile::Load and
// `vestrel-qrb --band` on such a file, against `wc -c` reading the same bytes through a pipe (`cat
// FILE | wc -c`; `wc -c FILE` alone only asks the file system for the size). Figures are medians of
// five runs with the file in the page cache; the ratios are what to compare across machines (a few
// times at most).
//
//   bench_settings [MIB]   the size of the file in MiB (default 1024)

#include "core/SettingsFile.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

double Seconds(const std::chrono::steady_clock::time_point &start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

template <class Run> double Median(Run run)
{
    std::vector<double> times;
    for (int i = 0; i < 5; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        times.push_back(Seconds(start));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void Shell(const std::string &command)
{
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "bench_settings: failed: %s\n", command.c_str());
        std::exit(1);
    }
}

} // namespace

int main(int argc, char **argv)
{
    const long mib = argc > 1 ? std::atol(argv[1]) : 1024;
    char dir[] = "/tmp/bench_settings.XXXXXX";
    if (!::mkdtemp(dir))
        return 1;
    const std::string path = std::string(dir) + "/" + SettingsFileName;
    {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::string block(1 << 20, 'x');
        block.replace(0, 6, "KO85UR");
        for (long i = 0; i < mib; ++i) {
            if (::write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size()))
                return 1;
            block.assign(1 << 20, 'x');
        }
        ::close(fd);
    }
    const std::string quoted = "'" + path + "'";
    Shell("cat " + quoted + " > /dev/null"); // into the page cache

    const double wc = Median([&] { Shell("cat " + quoted + " | wc -c > /dev/null"); });
    const double load = Median([&] {
        TSettingsFile file;
        file.Assign(path);
        ShortString<6> locator;
        ShortString<4> p144, p432, p1296;
        if (!file.Load(locator, p144, p432, p1296) || locator.str() != "KO85UR")
            std::exit(1);
    });
    const double qrb = Median([&] {
        Shell(std::string("cd '") + dir
            + "' && " VESTREL_QRB_BINARY " --band 144 KO85UR > /dev/null 2>&1; true");
    });
    std::printf("file: %ld MiB, first line without a line end\n", mib);
    std::printf("cat | wc -c            %8.3f s\n", wc);
    std::printf("TSettingsFile::Load    %8.3f s  (%.2f x wc -c)\n", load, load / wc);
    std::printf("vestrel-qrb --band 144 %8.3f s  (%.2f x wc -c)\n", qrb, qrb / wc);
    ::unlink(path.c_str());
    ::rmdir(dir);
    return 0;
}
