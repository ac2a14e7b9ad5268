// SPDX-License-Identifier: MIT
#include "robot/Escape.h"

#include <cstdint>

namespace {

// The length of the well-formed UTF-8 sequence at s[i] (1 to 4), or 0 when the byte there
// starts none (a stray continuation byte, an overlong form, a surrogate, past U+10FFFF).
std::size_t Utf8Length(std::string_view s, std::size_t i, std::uint32_t &cp)
{
    // The lambda does no bounds check, so b(k) may be called only for k that the length test below
    // has allowed; b(0) relies on the caller passing i < s.size().
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
    const unsigned char c = b(0);
    if (c < 0x80) {
        cp = c;
        return 1;
    }
    std::size_t n = 0;
    // The smallest code point that needs n bytes; a smaller result is an overlong form. C0 80
    // decodes to 0, which is below 0x80, so it is refused.
    std::uint32_t min = 0;
    if ((c & 0xE0) == 0xC0) {
        n = 2;
        cp = c & 0x1F;
        min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3;
        cp = c & 0x0F;
        min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4;
        cp = c & 0x07;
        min = 0x10000;
    } else
        return 0;
    // A sequence cut off by the end of the text must be refused before its continuation bytes are
    // read.
    if (i + n > s.size())
        return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((b(k) & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: for C3 A9, cp starts as 3 and becomes 3 * 64 +
        // 0x29 = 0xE9.
        cp = cp << 6 | (b(k) & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

constexpr std::string_view Replacement = "\xEF\xBF\xBD";

// Calls plain(text) for runs to copy and special(code point) for each code point that the
// caller may write otherwise: ASCII below 0x80 that is not a letter or digit, and the C1
// controls; bytes that are not UTF-8 become U+FFFD through special(0xFFFD).
template <typename Plain, typename Special>
void Walk(std::string_view s, Plain plain, Special special)
{
    // The bytes from run up to i have been accepted but not yet handed to plain, so ordinary text
    // is copied in long pieces.
    std::size_t i = 0, run = 0;
    while (i < s.size()) {
        std::uint32_t cp = 0;
        const std::size_t n = Utf8Length(s, i, cp);
        // The C1 test is needed only for n > 1, since those code points take two bytes in UTF-8. A
        // U+FFFD already in the text is kept as it stands.
        const bool keep = n > 1 ? !(cp >= 0x80 && cp <= 0x9F)
                                : (n == 1 && cp >= 0x20 && cp != 0x7F && cp != '&' && cp != '<'
                                    && cp != '>' && cp != '"' && cp != '\'' && cp != '\\');
        if (keep) {
            i += n;
            continue;
        }
        // The pending run goes out first to keep the output in order; it is empty when two special
        // characters adjoin.
        plain(s.substr(run, i - run));
        special(n == 0 ? 0xFFFD : cp);
        // After an ill-formed byte only that byte is skipped, so a good character behind it
        // survives: E2 82 41 gives two U+FFFD and then "A".
        i += n == 0 ? 1 : n;
        run = i;
    }
    // The rest after the last special character; run may equal s.size(), for which substr gives an
    // empty view.
    plain(s.substr(run));
}

} // namespace

void AppendHtml(std::string &out, std::string_view text)
{
    Walk(
        text, [&](std::string_view t) { out += t; },
        [&](std::uint32_t cp) {
            switch (cp) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            // Walk stops at the backslash for the sake of JSON; HTML needs no escape for it, but
            // without this case it would fall to the default and be replaced.
            case '\\':
                out += '\\';
                break;
            case '\t':
                out += '\t';
                break;
            case '\n':
                out += '\n';
                break;
            // What is left here is control characters, CR among them, and the 0xFFFD that stands
            // for an ill-formed byte.
            default:
                out += Replacement;
                break;
            }
        });
}

std::string HtmlEscape(std::string_view text)
{
    std::string out;
    // A lower guess only: escapes make the result longer, and the string then grows by itself.
    out.reserve(text.size());
    AppendHtml(out, text);
    return out;
}

void AppendJson(std::string &out, std::string_view text)
{
    static constexpr char Hex[] = "0123456789abcdef";
    Walk(
        text, [&](std::string_view t) { out += t; },
        [&](std::uint32_t cp) {
            switch (cp) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\'':
                out += '\'';
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            case 0xFFFD:
                out += "\\ufffd";
                break;
            default:
                out += "\\u00";
                out += Hex[(cp >> 4) & 0xF];
                out += Hex[cp & 0xF];
                break;
            }
        });
}

std::string JsonEscape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    AppendJson(out, text);
    return out;
}

std::string JsonString(std::string_view text)
{
    std::string out = "\"";
    AppendJson(out, text);
    out += '"';
    return out;
}
