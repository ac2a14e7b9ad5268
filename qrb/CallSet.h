// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

// A set of calls (byte strings), exact and compact: the texts lie one after another in one
// buffer, and an open-addressing table holds each one's hash and place. A lookup costs about one
// cache miss, which matters for logs of a million distinct calls. Memory grows with the calls.
class TCallSet
{
public:
    bool Contains(std::string_view call) const;
    // Adds call; false, changing nothing, when it was already there.
    bool Insert(std::string_view call);
    std::size_t Size() const { return FCount; }

private:
    struct Slot
    {
        std::uint64_t Hash = 0;
        // Where the text starts in FTexts: as wide as the buffer's size, so no amount of call
        // text (a log may hold more than 4 GiB of it) wraps around and aliases another call.
        std::string::size_type Offset = 0;
        std::uint32_t LengthPlus1 = 0; // 0 for an empty slot; a call is at most one line long
        bool Used() const { return LengthPlus1 != 0; }
    };

public:
    // How many bytes of call text the set can hold: all a string can.
    static constexpr std::uint64_t MaxTextBytes
        = std::numeric_limits<decltype(Slot::Offset)>::max();

private:
    std::size_t Find(std::string_view call, std::uint64_t hash) const; // slot index
    void Grow();

    std::vector<Slot> FSlots;
    std::string FTexts;
    std::size_t FCount = 0;
};
