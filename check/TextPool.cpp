// SPDX-License-Identifier: MIT
#include "check/TextPool.h"

TTextPool::TTextPool() { Intern({}); }

std::uint32_t TTextPool::Intern(std::string_view text)
{
    if (const auto it = FIds.find(text); it != FIds.end())
        return it->second;
    const auto id = static_cast<std::uint32_t>(FTexts.size());
    FTexts.emplace_back(text);
    FIds.emplace(FTexts.back(), id);
    return id;
}
