// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes, as a log file, through vestrel-qrb's own file loop (ScoreEdiFile: the
// line reader and the EDI scorer), and checks that every line written is well-formed: no control
// byte but the TAB separators, and the number of fields of a record line or of a summary line.
// The band figures come, for half the inputs, from the input's last four bytes through the
// program's own conversion and message, as a figure in Vestrel.ini would.

#include "core/SettingsFile.h"
#include "qrb/EdiLog.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>

namespace {

void Check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

void CheckLines(std::string_view text, bool azimuth, bool summaryOnly, bool isErr)
{
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        Check(nl != text.npos); // only whole lines
        const std::string_view line = text.substr(0, nl);
        text.remove_prefix(nl + 1);
        std::size_t tabs = 0;
        for (const char c : line) {
            const auto b = static_cast<unsigned char>(c);
            Check(b >= 0x20 || b == '\t');
            Check(b != 0x7F);
            tabs += b == '\t';
        }
        if (isErr) {
            Check(tabs == 0);
            continue;
        }
        if (!line.empty() && line[0] == '#')
            Check(tabs == 12);
        else
            Check(!summaryOnly && tabs == (azimuth ? 7u : 6u));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the options.
    const std::uint8_t pick = data[0];
    ++data;
    --size;
    TEdiOptions opt;
    opt.Rule = pick & 1 ? TRule::Iaru : TRule::Vestrel;
    opt.Azimuth = pick & 2;
    opt.SummaryOnly = pick & 4;
    if (pick & 8)
        opt.Own = "JO62QM";
    if (pick & 16)
        opt.PointsPerKm = pick & 32 ? 9999 : -999;
    if (pick & 64)
        opt.DecimalSeparator = ",";
    const std::size_t figureSize = std::min<std::size_t>(size, 4);
    const std::string figure(reinterpret_cast<const char *>(data) + size - figureSize, figureSize);
    opt.BandFigure = [pick, &figure](int band, std::string &why) -> std::optional<std::int32_t> {
        if (pick & 128)
            return BandFigureOf(figure, band, SettingsFileName, why);
        return band == 144 ? 1 : band == 432 ? 8 : 20;
    };

    const int fd = ::memfd_create("edi", 0);
    if (fd < 0)
        return 0;
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0) {
            ::close(fd);
            return 0;
        }
        done += static_cast<std::size_t>(n);
    }
    ::lseek(fd, 0, SEEK_SET);

    std::string out;
    TEdiLog log(opt, "fuzz\t\x1b.edi", out);
    ScoreEdiFile(log, fd, {}, [] {});
    ::close(fd);
    CheckLines(out, opt.Azimuth, opt.SummaryOnly, false);
    CheckLines(log.Err(), opt.Azimuth, opt.SummaryOnly, true);
    return 0;
}
