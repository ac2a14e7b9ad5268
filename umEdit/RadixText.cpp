// SPDX-License-Identifier: MIT
#include "umEdit/RadixText.h"

namespace {
// Drops leading zeros but keeps a lone "0".
std::string StripLeadingZeros(const std::string &text)
{
    const std::size_t first = text.find_first_not_of('0');
    if (first == std::string::npos)
        return "0";
    return text.substr(first);
}

// A word as the texts of its high and low bytes, and a 32-bit pattern as the texts of its high
// and low words without leading zeros: the same for both radixes.
std::string WordText(std::uint16_t w, std::string (*byteText)(std::uint8_t))
{
    return byteText(static_cast<std::uint8_t>(w >> 8))
        + byteText(static_cast<std::uint8_t>(w & 0xFF));
}

std::string IntText(std::int32_t n, std::string (*wordText)(std::uint16_t))
{
    const auto bits = static_cast<std::uint32_t>(n);
    return StripLeadingZeros(wordText(static_cast<std::uint16_t>(bits >> 16))
        + wordText(static_cast<std::uint16_t>(bits & 0xFFFF)));
}
} // namespace

std::string ByteToHexText(std::uint8_t b)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    return { digits[b >> 4], digits[b & 0x0F] };
}

std::string WordToHexText(std::uint16_t w) { return WordText(w, ByteToHexText); }

std::string IntToHexText(std::int32_t n) { return IntText(n, WordToHexText); }

std::int32_t HexTextToInt(std::string_view t)
{
    // Unsigned arithmetic gives the 32-bit wrap-around; a digit below '0' counts negative,
    // which the wrap-around carries as well.
    std::uint32_t result = 0;
    std::uint32_t weight = 1;
    for (auto it = t.rbegin(); it != t.rend() && weight != 0; ++it) {
        const auto code = static_cast<unsigned char>(*it);
        std::uint32_t digit;
        if (code <= '9')
            digit = static_cast<std::uint32_t>(code) - 48u;
        else if (code >= 'a' && code <= 'f')
            digit = static_cast<std::uint32_t>(code - 'a' + 10);
        else
            digit = static_cast<std::uint32_t>(code) - 55u;
        result += digit * weight;
        weight <<= 4; // becomes 0 after eight digits: earlier characters add nothing
    }
    return static_cast<std::int32_t>(result);
}

std::string ByteToBinText(std::uint8_t b)
{
    std::string text(8, '0');
    for (int bit = 0; bit < 8; ++bit)
        if (b & (1u << bit))
            text[static_cast<std::size_t>(7 - bit)] = '1';
    return text;
}

std::string WordToBinText(std::uint16_t w) { return WordText(w, ByteToBinText); }

std::string IntToBinText(std::int32_t n) { return IntText(n, WordToBinText); }

std::int32_t BinTextToInt(std::string_view t)
{
    std::uint32_t result = 0;
    std::size_t k = 0;
    for (auto it = t.rbegin(); it != t.rend() && k < 32; ++it, ++k)
        if (*it == '1')
            result |= std::uint32_t { 1 } << k;
    return static_cast<std::int32_t>(result);
}
