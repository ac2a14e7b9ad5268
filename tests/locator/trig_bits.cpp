// SPDX-License-Identifier: MIT
// Prints, bit for bit, the sine and cosine and the distances and bearings of a fixed set of
// arguments and locator pairs, so that the Linux and the Windows builds can be compared byte for
// byte (tests/windows/wine_compare.py): the arithmetic is meant to give the same bits on both.
// Qt-free; one line per value, the 80-bit values as their sign, exponent and significand.

#include "core/File.h"
#include "locator/ExtendedTrig.h"
#include "locator/Locator.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

void Print(const char *what, long double v)
{
    unsigned char bytes[sizeof(long double)] = {};
    std::memcpy(bytes, &v, 10); // the x87 format's ten bytes; the rest is padding
    std::uint64_t significand = 0;
    for (int i = 7; i >= 0; --i)
        significand = significand << 8 | bytes[i];
    const unsigned exponent = static_cast<unsigned>(bytes[9] << 8 | bytes[8]);
    std::printf("%s %04x %016" PRIx64 "\n", what, exponent, significand);
}

} // namespace

int main()
{
    PrepareStandardStreams(); // no CR LF from Windows' text mode
    // Arguments over -2 pi..2 pi with all 64 bits of the significand in use.
    std::uint64_t state = 25;
    for (int i = 0; i < 20000; ++i) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        const long double x = (static_cast<long double>(state >> 1) / 0x1p63L - 0.5L) * 12.6L;
        Print("sin", SinL(x));
        Print("cos", CosL(x));
    }
    // Every tenth subsquare of a band of fields against a few own positions.
    const char *owns[] = { "JO62QM", "KN12KR", "AA00AA", "RR99XX", "IO91WM" };
    for (const char *own : owns) {
        const LocatorPosition a = *DecodeLocator(own);
        const QRBOrigin origin = MakeQRBOrigin(a.Lon, a.Lat);
        for (char f1 = 'A'; f1 <= 'R'; f1 += 3)
            for (char f2 = 'A'; f2 <= 'R'; ++f2)
                for (char d = '0'; d <= '9'; d += 3)
                    for (char s = 'A'; s <= 'X'; s += 5) {
                        const std::string loc { f1, f2, d, static_cast<char>('9' - (d - '0')), s,
                            static_cast<char>('X' - (s - 'A')) };
                        const LocatorPosition b = *DecodeLocator(loc);
                        Print("qrb", CalcQRB(origin, b.Lon, b.Lat));
                        Print("iaru", CalcIaruQRB(origin, b.Lon, b.Lat));
                        const auto bearing = CalcBearing(origin, b.Lon, b.Lat);
                        Print("bearing", bearing ? *bearing : -1.0L);
                    }
    }
    return 0;
}
