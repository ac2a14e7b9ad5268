// SPDX-License-Identifier: MIT
#include "core/TempName.h"

#include <algorithm>
#include <cstring>

bool IsTempName(const std::string &name, const std::string &prefix)
{
    if (name.size() != prefix.size() + TempSuffixLength
        || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
        [](char c) { return c != 0 && std::strchr(TempAlphabet, c) != nullptr; });
}
