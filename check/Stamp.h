// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// A time written YYYYMMDDhhmm (UTC) as minutes since 1970-01-01 00:00; none when it is not one.
std::optional<std::int64_t> ParseStamp(std::string_view text);
// Minutes since 1970-01-01 00:00 UTC of a civil date and time (no range checks).
std::int64_t MinutesOf(int year, int month, int day, int hour, int minute);
// True when day is a day of that month.
bool ValidDate(int year, int month, int day);
