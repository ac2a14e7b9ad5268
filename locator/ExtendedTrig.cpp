// SPDX-License-Identifier: MIT
#include "locator/ExtendedTrig.h"

#include <cmath>

namespace {

// pi/2 in three parts: the first two of 32 significant bits each, so that k times them is exact
// for the small k used here, the third rounded to 64 bits; together some 128 bits of pi/2.
constexpr long double PiHalf1 = 0xc90fdaa200000000p-63L;
constexpr long double PiHalf2 = 0x85a308d300000000p-97L;
constexpr long double PiHalf3 = 0x98cc51701b839a25p-132L;
constexpr long double TwoOverPi = 0xa2f9836e4e44152ap-64L;
constexpr long double PiQuarter = 0xc90fdaa22168c235p-64L;

// The Taylor coefficient of x^n in sin (odd n) or cos (even n): +-1/n!, rounded once (n! up to
// 25! has at most 64 significant bits, so it is exact).
constexpr long double Coefficient(int n)
{
    long double f = 1.0L;
    for (int i = 2; i <= n; ++i)
        f *= i;
    return (n / 2) % 2 == 0 ? 1.0L / f : -1.0L / f;
}

// An argument reduced to [-pi/4, pi/4] as Hi + Lo (Lo well below Hi's last bit), with the
// quadrant: x = Hi + Lo + Quadrant * pi/2 (mod 2 pi).
struct Reduced
{
    long double Hi, Lo;
    int Quadrant;
};

Reduced Reduce(long double x)
{
    if (std::fabs(x) <= PiQuarter)
        return { x, 0.0L, 0 };
    const long double k = std::nearbyint(x * TwoOverPi);
    // x - k * PiHalf1 is exact (the two are within a factor of two of each other, and k *
    // PiHalf1 is exact); the second part's subtraction keeps its rounding error (two-sum), the
    // third part is small enough to go into the low word directly.
    const long double t1 = x - k * PiHalf1;
    const long double t2 = k * PiHalf2;
    const long double r1 = t1 - t2;
    const long double back = r1 + t2;
    const long double e1 = (t1 - back) + (-t2 - (r1 - back));
    const long double lo = e1 - k * PiHalf3;
    const long double hi = r1 + lo;
    return { hi, (r1 - hi) + lo, static_cast<int>(static_cast<long long>(k) & 3) };
}

// The square of r exactly, as z + zLo (Veltkamp's split of the 64-bit significand into halves).
void ExactSquare(long double r, long double &z, long double &zLo)
{
    constexpr long double Split = 4294967297.0L; // 2^32 + 1
    const long double c = Split * r;
    const long double rHi = c - (c - r);
    const long double rLo = r - rHi;
    z = r * r;
    zLo = ((rHi * rHi - z) + 2.0L * rHi * rLo) + rLo * rLo;
}

// sin(hi + lo) for |hi| <= pi/4: the Taylor series to the 23rd power, whose next term is below
// 2^-90 of the result; the small terms are added to hi last.
long double SinKernel(long double hi, long double lo)
{
    const long double z = hi * hi;
    // p = (sin(hi) - hi) / hi^3 = -1/3! + z/5! - z^2/7! + ... (Horner's scheme)
    long double p = Coefficient(23);
    for (int n = 21; n >= 3; n -= 2)
        p = Coefficient(n) + z * p;
    return hi + (hi * z * p + lo * (1.0L - 0.5L * z));
}

// cos(hi + lo) for |hi| <= pi/4: 1 - hi^2/2 with the square exact and the rounding of the
// difference kept, then the series from the fourth power on (to the 24th).
long double CosKernel(long double hi, long double lo)
{
    long double z, zLo;
    ExactSquare(hi, z, zLo);
    // q = (cos(hi) - 1 + hi^2/2) / hi^4 = 1/4! - z/6! + z^2/8! - ...
    long double q = Coefficient(24);
    for (int n = 22; n >= 4; n -= 2)
        q = Coefficient(n) + z * q;
    const long double half = 0.5L * z;
    const long double w = 1.0L - half;
    const long double tail = ((1.0L - w) - half) - 0.5L * zLo;
    return w + (tail + (z * z * q - hi * lo));
}

} // namespace

long double SinL(long double x)
{
    const Reduced r = Reduce(x);
    switch (r.Quadrant) {
    case 0:
        return SinKernel(r.Hi, r.Lo);
    case 1:
        return CosKernel(r.Hi, r.Lo);
    case 2:
        return -SinKernel(r.Hi, r.Lo);
    default:
        return -CosKernel(r.Hi, r.Lo);
    }
}

long double CosL(long double x)
{
    const Reduced r = Reduce(x);
    switch (r.Quadrant) {
    case 0:
        return CosKernel(r.Hi, r.Lo);
    case 1:
        return -SinKernel(r.Hi, r.Lo);
    case 2:
        return -CosKernel(r.Hi, r.Lo);
    default:
        return SinKernel(r.Hi, r.Lo);
    }
}
