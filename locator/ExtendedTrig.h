// SPDX-License-Identifier: MIT
#pragma once

// Sine and cosine in 80-bit extended precision, computed by the program itself so that the
// Linux and the Windows builds get the same bits: the C libraries' sinl and cosl differ in the
// last bits (glibc computes them in software, MinGW with the x87 instructions), and a distance
// or a point total at an exact boundary could then round differently. Only plain long double
// arithmetic is used, which both builds do on the x87 with a 64-bit significand.
//
// Arguments in radians, accurate to well under one unit in the last place for |x| up to a few
// turns (the program's angles lie within +-2 pi); beyond 1e9 radians the result is meaningless.

long double SinL(long double x);
long double CosL(long double x);
