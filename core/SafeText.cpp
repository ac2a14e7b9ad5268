// SPDX-License-Identifier: MIT
#include "core/SafeText.h"

#include <cstddef>

namespace {

void AppendHex(std::string &out, unsigned char b)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    out += "\\x";
    out += Digits[b >> 4];
    out += Digits[b & 0x0F];
}

// Length of the well-formed UTF-8 sequence at the start of s (2 to 4 bytes, no overlong form,
// no surrogate, at most U+10FFFF), or 0 when there is none.
std::size_t Utf8SequenceLength(std::string_view s)
{
    const auto b0 = static_cast<unsigned char>(s[0]);
    std::size_t len;
    unsigned char lo = 0x80, hi = 0xBF; // the allowed range of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        if (b0 == 0xE0)
            lo = 0xA0;
        else if (b0 == 0xED)
            hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        if (b0 == 0xF0)
            lo = 0x90;
        else if (b0 == 0xF4)
            hi = 0x8F;
    } else {
        return 0;
    }
    if (s.size() < len)
        return 0;
    const auto b1 = static_cast<unsigned char>(s[1]);
    if (b1 < lo || b1 > hi)
        return 0;
    for (std::size_t i = 2; i < len; ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80 || b > 0xBF)
            return 0;
    }
    return len;
}

void AppendSafe(std::string &out, std::string_view text, bool keepBackslash)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            if (b == '\\')
                out += keepBackslash ? "\\" : "\\\\";
            else if (b < 0x20 || b == 0x7F)
                AppendHex(out, b);
            else
                out += static_cast<char>(b);
            ++i;
            continue;
        }
        const std::size_t len = Utf8SequenceLength(text.substr(i));
        if (len == 0) {
            AppendHex(out, b);
            ++i;
        } else if (len == 2 && b == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
            // U+0080..U+009F: C1 controls, which some terminals obey like ESC sequences.
            AppendHex(out, b);
            AppendHex(out, static_cast<unsigned char>(text[i + 1]));
            i += 2;
        } else {
            out.append(text.substr(i, len));
            i += len;
        }
    }
}

} // namespace

void AppendSafeField(std::string &out, std::string_view text) { AppendSafe(out, text, false); }

void AppendSafePath(std::string &out, std::string_view path)
{
#ifdef _WIN32
    AppendSafe(out, path, true);
#else
    AppendSafe(out, path, false);
#endif
}

std::string SafePath(std::string_view path)
{
    std::string out;
    out.reserve(path.size());
    AppendSafePath(out, path);
    return out;
}

std::string SafeField(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    AppendSafeField(out, text);
    return out;
}
