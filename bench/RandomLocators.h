// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// count Maidenhead locators (AA00AA..RR99XX) from a fixed pseudo-random sequence, the same on
// every run and machine, so benchmark figures compare like with like.
inline std::vector<std::string> RandomLocators(std::size_t count)
{
    std::uint64_t state = 0x9E3779B97F4A7C15ULL;
    auto next = [&](unsigned n) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<char>((state >> 33) % n);
    };
    std::vector<std::string> out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        std::string s(6, ' ');
        s[0] = static_cast<char>('A' + next(18));
        s[1] = static_cast<char>('A' + next(18));
        s[2] = static_cast<char>('0' + next(10));
        s[3] = static_cast<char>('0' + next(10));
        s[4] = static_cast<char>('A' + next(24));
        s[5] = static_cast<char>('A' + next(24));
        out.push_back(std::move(s));
    }
    return out;
}
