// SPDX-License-Identifier: MIT
#include "check/Stamp.h"

namespace {

// The whole number the digits of text write (the caller has checked they are digits).
int Digits(std::string_view text)
{
    int v = 0;
    for (const char c : text)
        v = v * 10 + (c - '0');
    return v;
}

} // namespace

bool ValidDate(int year, int month, int day)
{
    static constexpr int Days[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    if (month < 1 || month > 12 || day < 1)
        return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= Days[month - 1] + (month == 2 && leap ? 1 : 0);
}

std::int64_t MinutesOf(int year, int month, int day, int hour, int minute)
{
    // Days from the civil date (proleptic Gregorian calendar).
    const int y = year - (month <= 2 ? 1 : 0);
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const std::int64_t days = std::int64_t(era) * 146097 + doe - 719468;
    return days * 1440 + hour * 60 + minute;
}

std::optional<std::int64_t> ParseStamp(std::string_view text)
{
    if (text.size() != 12 || text.find_first_not_of("0123456789") != text.npos)
        return std::nullopt;
    auto part = [&](std::size_t at, std::size_t n) { return Digits(text.substr(at, n)); };
    const int year = part(0, 4), month = part(4, 2), day = part(6, 2);
    const int hour = part(8, 2), minute = part(10, 2);
    if (!ValidDate(year, month, day) || hour > 23 || minute > 59)
        return std::nullopt;
    return MinutesOf(year, month, day, hour, minute);
}
