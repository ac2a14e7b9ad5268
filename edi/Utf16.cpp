// SPDX-License-Identifier: MIT
#include "edi/Utf16.h"

namespace {

void AppendUtf8(unsigned cp, std::string &out)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | cp >> 6);
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | cp >> 12);
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | cp >> 18);
        out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

constexpr unsigned Replacement = 0xFFFD;

} // namespace

bool TUtf16Decoder::HasMark(std::string_view start, TOrder &order)
{
    if (start.size() < 2)
        return false;
    const auto b0 = static_cast<unsigned char>(start[0]), b1 = static_cast<unsigned char>(start[1]);
    if (b0 == 0xFF && b1 == 0xFE)
        order = TOrder::Little;
    else if (b0 == 0xFE && b1 == 0xFF)
        order = TOrder::Big;
    else
        return false;
    return true;
}

void TUtf16Decoder::Unit(unsigned unit, std::string &out)
{
    if (FHigh) {
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
            AppendUtf8(0x10000 + ((FHigh - 0xD800) << 10) + (unit - 0xDC00), out);
            FHigh = 0;
            return;
        }
        AppendUtf8(Replacement, out);
        FHigh = 0;
    }
    if (unit >= 0xD800 && unit <= 0xDBFF)
        FHigh = unit;
    else if (unit >= 0xDC00 && unit <= 0xDFFF)
        AppendUtf8(Replacement, out);
    else
        AppendUtf8(unit, out);
}

void TUtf16Decoder::Decode(std::string_view bytes, std::string &out)
{
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (FOdd < 0) {
            FOdd = b;
            continue;
        }
        const auto first = static_cast<unsigned>(FOdd);
        FOdd = -1;
        Unit(FOrder == TOrder::Little ? first | unsigned(b) << 8 : first << 8 | b, out);
    }
}

void TUtf16Decoder::Finish(std::string &out)
{
    if (FHigh || FOdd >= 0)
        AppendUtf8(Replacement, out);
    FHigh = 0;
    FOdd = -1;
}
