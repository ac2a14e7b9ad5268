// SPDX-License-Identifier: MIT
#include "core/TextConv.h"

#include "core/Cp1251.h"

#include "core/Errors.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

std::string IntToStr(std::int32_t n)
{
    std::string text;
    AppendInt(text, n);
    return text;
}

void AppendInt(std::string &out, std::int64_t n)
{
    char buf[24];
    out.append(buf, std::to_chars(buf, buf + sizeof buf, n).ptr);
}

namespace {

[[noreturn]] void NotAnInteger(std::string_view text)
{
    throw EConvertError(NotAnIntegerText(text));
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::optional<std::int32_t> TryStrToInt(std::string_view text)
{
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && text[i] == ' ')
        ++i;
    if (i == n)
        return std::nullopt;

    // Hexadecimal, never signed: "$", "x", "X", "0x" or "0X", then at least one digit. Leading
    // zeros are free; at most eight significant digits, read as the 32-bit pattern ($FFFFFFFF
    // is -1).
    std::size_t hexStart = n + 1;
    if (text[i] == '$' || text[i] == 'x' || text[i] == 'X')
        hexStart = i + 1;
    else if (text[i] == '0' && i + 1 < n && (text[i + 1] == 'x' || text[i + 1] == 'X'))
        hexStart = i + 2;
    if (hexStart <= n) {
        if (hexStart == n)
            return std::nullopt;
        std::uint32_t value = 0;
        int significant = 0;
        for (std::size_t k = hexStart; k < n; ++k) {
            const int d = HexDigit(text[k]);
            if (d < 0)
                return std::nullopt;
            if (significant > 0 || d != 0)
                ++significant;
            if (significant > 8)
                return std::nullopt;
            value = (value << 4) | static_cast<std::uint32_t>(d);
        }
        return static_cast<std::int32_t>(value);
    }

    bool negative = false;
    if (text[i] == '+' || text[i] == '-') {
        negative = text[i] == '-';
        ++i;
    }
    if (i == n)
        return std::nullopt;
    // Accumulate the magnitude in 64 bits; 2147483648 is allowed only with the minus sign.
    const std::uint64_t limit = negative ? 2147483648ULL : 2147483647ULL;
    std::uint64_t magnitude = 0;
    for (; i < n; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return std::nullopt;
        magnitude = magnitude * 10 + static_cast<std::uint64_t>(c - '0');
        if (magnitude > limit)
            return std::nullopt;
    }
    return negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude))
                    : static_cast<std::int32_t>(magnitude);
}

std::string NotAnIntegerText(std::string_view text)
{
    // Messages are UTF-8 for the error box; the text itself is Windows-1251.
    return "'" + Cp1251ToUtf8(text) + "' is not a valid integer value";
}

std::int32_t StrToInt(std::string_view text)
{
    const std::optional<std::int32_t> value = TryStrToInt(text);
    if (!value)
        NotAnInteger(text);
    return *value;
}

namespace {

// Number of thousandths of |km| after the rounding of the distance text, or -1 when the fast
// path does not apply. The double is m * 2^e exactly, so km * 1000 is the fraction
// (m * 1000) / 2^-e, and the rounding below works on that exact value.
std::int64_t RoundedThousandths(double km)
{
    if (!(km < 1e15))
        return -1;
    int exp2 = 0;
    const double mant = std::frexp(km, &exp2); // km = mant * 2^exp2, 0.5 <= mant < 1
    if (mant == 0)
        return 0;
    // m is the 53-bit integer significand: km = m * 2^(exp2 - 53).
    const auto m = static_cast<std::uint64_t>(std::ldexp(mant, 53));
    const int shift = 53 - exp2; // km = m / 2^shift; shift > 0 here because km < 2^50
    if (shift >= 120)
        return 0; // km * 1000 < 2^63 / 2^119: far below half a thousandth
    using u128 = unsigned __int128;
    const u128 scaled = static_cast<u128>(m) * 1000; // km * 1000 = scaled / 2^shift, < 2^63
    // drop: the thousandths places past the seventh significant digit, one for each digit of
    // the whole kilometres beyond the fourth; 10^drop thousandths make one kept unit.
    const std::uint64_t whole = static_cast<std::uint64_t>(static_cast<u128>(m) >> shift);
    int drop = 0;
    for (std::uint64_t w = whole; w >= 10000; w /= 10)
        ++drop;
    u128 unit = 1;
    for (int k = 0; k < drop; ++k)
        unit *= 10;
    const u128 denominator = unit << shift; // < 2^(120 + 40): fits as shift is small here
    const u128 q = scaled / denominator;
    const u128 r = scaled % denominator;
    const u128 rounded = (2 * r >= denominator) ? q + 1 : q; // halves up
    return static_cast<std::int64_t>(rounded * unit);
}

// The same rounding from the exact decimal expansion (glibc prints doubles exactly), for
// 10^15 km and more, where seven significant digits all lie in the whole part.
std::string SlowDistanceDigits(double km)
{
    std::vector<char> buf(1400);
    std::snprintf(buf.data(), buf.size(), "%.1100f", km);
    const std::string s(buf.data());
    // Up to the decimal point, which printf writes in the locale's form.
    const std::string whole = s.substr(0, s.find_first_not_of("0123456789"));
    std::string head = whole.substr(0, 7);
    if (whole[7] >= '5') { // halves up: the exact digits after it only add to the half
        std::size_t k = head.size();
        while (k > 0 && head[k - 1] == '9')
            head[--k] = '0';
        if (k == 0)
            head.insert(head.begin(), '1');
        else
            ++head[k - 1];
    }
    head.append(whole.size() - 7 + 3, '0');
    return head; // thousandths, as decimal digits
}

} // namespace

std::string DistanceText(double km, std::string_view decimalSeparator)
{
    if (std::isnan(km))
        return "NAN";
    if (std::isinf(km))
        return km < 0 ? "-INF" : "INF";
    const bool negative = std::signbit(km);
    const double magnitude = std::fabs(km);
    std::string digits; // the rounded value in thousandths
    const std::int64_t t = RoundedThousandths(magnitude);
    if (t >= 0) {
        char buf[24];
        digits.assign(buf, std::to_chars(buf, buf + sizeof buf, t).ptr);
    } else {
        digits = SlowDistanceDigits(magnitude);
    }
    if (digits.size() < 4)
        digits.insert(0, 4 - digits.size(), '0');
    std::string out;
    // A value that rounds to zero shows no sign.
    if (negative && digits.find_first_not_of('0') != std::string::npos)
        out += '-';
    out.append(digits, 0, digits.size() - 3);
    out += decimalSeparator;
    out.append(digits, digits.size() - 3, 3);
    return out;
}
