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

// U+061C, U+200E, U+200F, U+202A..U+202E, U+2066..U+2069 in UTF-8.
bool IsDirectionControl(std::string_view c)
{
    if (c.size() == 2)
        return c == "\xD8\x9C";
    if (c.size() != 3 || static_cast<unsigned char>(c[0]) != 0xE2)
        return false;
    const auto b1 = static_cast<unsigned char>(c[1]), b2 = static_cast<unsigned char>(c[2]);
    return (b1 == 0x80 && (b2 == 0x8E || b2 == 0x8F || (b2 >= 0xAA && b2 <= 0xAE)))
        || (b1 == 0x81 && b2 >= 0xA6 && b2 <= 0xA9);
}

// A number as a spreadsheet reads it: a sign or none, digits, a decimal part or none.
bool IsNumber(std::string_view s)
{
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    const std::size_t digits = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9')
        ++i;
    if (i == digits)
        return false;
    if (i < s.size() && (s[i] == '.' || s[i] == ',')) {
        const std::size_t decimals = ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i;
        if (i == decimals)
            return false;
    }
    return i == s.size();
}

} // namespace

namespace {

// A spreadsheet would read the text as a formula.
bool LooksLikeFormula(std::string_view text)
{
    return !text.empty() && std::string_view("=+-@\t\r").find(text[0]) != std::string_view::npos
        && !IsNumber(text);
}

} // namespace

void AppendSafeCell(std::string &out, std::string_view text)
{
    if (LooksLikeFormula(text))
        out += '\'';
    AppendSafeField(out, text);
}

void AppendSafePathCell(std::string &out, std::string_view path)
{
    if (LooksLikeFormula(path))
        out += '\'';
    AppendSafePath(out, path);
}

std::string SafeCell(std::string_view text)
{
    std::string out;
    AppendSafeCell(out, text);
    return out;
}

bool IsUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t len = Utf8SequenceLength(text.substr(i));
        if (len == 0)
            return false;
        i += len;
    }
    return true;
}

namespace {

void AppendSafe(std::string &out, std::string_view text, bool keepBackslash)
{
    std::size_t i = 0;
    while (i < text.size()) {
        // A run of printable ASCII other than the backslash is kept as it is, in one append
        // (a file name or a call is nothing else, and qso.tsv names a million of them).
        std::size_t plain = i;
        while (plain < text.size()) {
            const auto c = static_cast<unsigned char>(text[plain]);
            if (c < 0x20 || c >= 0x7F || c == '\\')
                break;
            ++plain;
        }
        if (plain > i) {
            out.append(text.data() + i, plain - i);
            i = plain;
            continue;
        }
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
        } else if ((len == 2 && b == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0)
            || IsDirectionControl(text.substr(i, len))) {
            // U+0080..U+009F: C1 controls, which some terminals obey like ESC sequences; and
            // the controls of writing direction.
            for (std::size_t k = 0; k < len; ++k)
                AppendHex(out, static_cast<unsigned char>(text[i + k]));
            i += len;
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

std::string SafePathCell(std::string_view path)
{
    std::string out;
    AppendSafePathCell(out, path);
    return out;
}

std::string SafeField(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    AppendSafeField(out, text);
    return out;
}
