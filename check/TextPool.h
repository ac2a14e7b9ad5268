// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

// Interned texts (calls, locators, serials, reports): each distinct text is held once and named
// by a 32-bit id, so a QSO record holds ids instead of strings and two texts compare as ids.
// Id 0 is the empty text.
class TTextPool
{
public:
    TTextPool();
    std::uint32_t Intern(std::string_view text);
    std::string_view Text(std::uint32_t id) const { return FTexts[id]; }
    std::size_t Size() const { return FTexts.size(); }

private:
    struct THash
    {
        using is_transparent = void;
        // FNV-1a: the texts are short (calls, locators, serials), where it is quicker than
        // the library's hash.
        std::size_t operator()(std::string_view s) const
        {
            std::uint64_t h = 1469598103934665603ull;
            for (const char c : s)
                h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
            return static_cast<std::size_t>(h ^ (h >> 32));
        }
    };
    // The texts never move once added (a deque keeps its elements in place), so the map's keys
    // can view them.
    std::deque<std::string> FTexts;
    std::unordered_map<std::string_view, std::uint32_t, THash, std::equal_to<>> FIds;
};
