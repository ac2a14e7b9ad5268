// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Hexadecimal and binary texts of 32-bit integers, as the number edit shows and reads them.
// Texts are 8-bit characters (Windows-1251 bytes); no routine here can fail.

// Two upper-case hex digits of b, high four bits first ("0F").
std::string ByteToHexText(std::uint8_t b);
// Four upper-case hex digits of w, high byte first.
std::string WordToHexText(std::uint16_t w);
// Upper-case hex digits of the 32-bit pattern of n without leading zeros, at least one digit:
// 0 -> "0", 255 -> "FF", -1 -> "FFFFFFFF".
std::string IntToHexText(std::int32_t n);
// Reads t right to left, the digit k places from the end weighing 16^k, summed modulo 2^32 (so
// only the rightmost eight digits matter). Digit: code - 48 up to '9', 'a'..'f' 10..15,
// anything else code - 55. "" -> 0.
std::int32_t HexTextToInt(std::string_view t);

// b as eight '0'/'1' characters, most significant bit first.
std::string ByteToBinText(std::uint8_t b);
// Sixteen bit characters of w, high byte first.
std::string WordToBinText(std::uint16_t w);
// Bit characters of the 32-bit pattern of n without leading zeros, at least one: 5 -> "101".
std::string IntToBinText(std::int32_t n);
// Reads t right to left: a '1' at distance k from the end turns bit k on, anything else leaves
// it off; only the rightmost 32 characters matter. "" -> 0.
std::int32_t BinTextToInt(std::string_view t);
