// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// n in decimal digits, with "-" in front when negative; no padding, no grouping.
std::string IntToStr(std::int32_t n);
// Appends n as IntToStr writes it, without a string of its own (the scorers' result lines).
void AppendInt(std::string &out, std::int64_t n);

// Reads a whole text as a 32-bit integer: optional leading blanks; then an optional sign
// and decimal digits, or (unsigned) hexadecimal digits after "$", "x", "X", "0x" or "0X";
// nothing may follow. Throws EConvertError("'<text>' is not a valid integer value").
// Text is in Windows-1251 bytes; the message (UTF-8) quotes it.
std::int32_t StrToInt(std::string_view text);
// The message of that error, "'<text>' is not a valid integer value" (UTF-8).
std::string NotAnIntegerText(std::string_view text);
// The same reading without an error: no value for a text that is no integer.
std::optional<std::int32_t> TryStrToInt(std::string_view text);

// The distance text. The double's exact binary value is rounded half up (printf would round
// an exact half to even) to at most seven significant digits and at most three decimals.
// Three decimals are always printed, so from 10000 km on the places past the seventh digit
// print as 0. No thousands separator; decimalSeparator between whole part and decimals.
std::string DistanceText(double km, std::string_view decimalSeparator);
