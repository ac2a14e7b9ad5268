// SPDX-License-Identifier: MIT
#include "check/ReportName.h"

#include <cstdint>

namespace {

constexpr std::size_t MaxCallPart = 48, KeptWhenShortened = 32;
constexpr char Hex[] = "0123456789ABCDEF";

// FNV-1a, 64 bits: the same call gives the same name on every machine and in every run.
std::uint64_t Hash(std::string_view text)
{
    std::uint64_t h = 14695981039346656037ULL;
    for (const char c : text) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ULL;
    }
    return h;
}

} // namespace

std::string ReportFileName(std::string_view call, int band, bool *shortened)
{
    // Every byte gives a piece of its own that no other byte's piece begins like, so the name
    // can be read back into the call: no two calls share one.
    std::string name;
    std::size_t cut = 0; // where the name is cut when shortened: between two pieces
    for (const char c : call) {
        if (name.size() <= KeptWhenShortened)
            cut = name.size();
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9')) {
            name += c;
        } else if (b == '/') {
            name += '-';
        } else {
            name += '_';
            name += Hex[b >> 4];
            name += Hex[b & 15];
        }
    }
    const bool tooLong = name.size() > MaxCallPart;
    if (tooLong) {
        // '~' appears in no name of the first kind.
        name.resize(cut);
        name += '~';
        const std::uint64_t h = Hash(call);
        for (int shift = 60; shift >= 0; shift -= 4)
            name += Hex[(h >> shift) & 15];
    }
    if (shortened)
        *shortened = tooLong;
    return name + '_' + std::to_string(band) + ".txt";
}
