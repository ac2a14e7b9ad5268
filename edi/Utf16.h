// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Text saved as UTF-16 with a byte-order mark (what Windows editors save as "Unicode", little or
// big endian) turned into UTF-8 block by block, however the reads split its code units and
// surrogate pairs. A lone surrogate becomes U+FFFD.
class TUtf16Decoder
{
public:
    enum class TOrder { Little, Big };
    explicit TUtf16Decoder(TOrder order)
        : FOrder(order)
    { }
    // Appends the UTF-8 of the next bytes to out.
    void Decode(std::string_view bytes, std::string &out);
    // Appends what is left at the end (a lone surrogate, an odd byte) to out.
    void Finish(std::string &out);

    // The byte order a text's first bytes name with a UTF-16 byte-order mark (FF FE, FE FF);
    // false when they name none.
    static bool HasMark(std::string_view start, TOrder &order);

private:
    void Unit(unsigned unit, std::string &out);
    TOrder FOrder;
    int FOdd = -1; // the first byte of a unit split by a read; -1: none
    unsigned FHigh = 0; // a high surrogate waiting for its low one; 0: none
};
