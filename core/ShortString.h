// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// A text of fixed capacity N (bytes of the Windows-1251 code page): assigning a longer text
// keeps its first N characters.
template <std::size_t N> class ShortString
{
public:
    ShortString() = default;
    ShortString(std::string_view s)
        : FText(s.substr(0, N))
    { }
    ShortString &operator=(std::string_view s)
    {
        FText.assign(s.substr(0, N));
        return *this;
    }
    const std::string &str() const { return FText; }
    operator std::string_view() const { return FText; }
    bool empty() const { return FText.empty(); }
    std::size_t size() const { return FText.size(); }
    bool operator==(const ShortString &) const = default;

private:
    std::string FText;
};
