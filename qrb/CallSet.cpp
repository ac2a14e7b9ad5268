// SPDX-License-Identifier: MIT
#include "qrb/CallSet.h"

#include <functional>

namespace {

std::uint64_t HashOf(std::string_view s) { return std::hash<std::string_view> {}(s); }

} // namespace

// The slot holding call, or the empty slot where it belongs. The table is never full.
std::size_t TCallSet::Find(std::string_view call, std::uint64_t hash) const
{
    const std::size_t mask = FSlots.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot &s = FSlots[i];
        if (!s.Used())
            return i;
        if (s.Hash == hash && s.LengthPlus1 - 1 == call.size()
            && std::string_view(FTexts).substr(s.Offset, s.LengthPlus1 - 1) == call)
            return i;
    }
}

bool TCallSet::Contains(std::string_view call) const
{
    return !FSlots.empty() && FSlots[Find(call, HashOf(call))].Used();
}

bool TCallSet::Insert(std::string_view call)
{
    // Kept at most half full, so probe runs stay short.
    if ((FCount + 1) * 2 > FSlots.size())
        Grow();
    const std::uint64_t hash = HashOf(call);
    Slot &s = FSlots[Find(call, hash)];
    if (s.Used())
        return false;
    s.Hash = hash;
    s.Offset = FTexts.size();
    s.LengthPlus1 = static_cast<std::uint32_t>(call.size() + 1);
    FTexts.append(call);
    ++FCount;
    return true;
}

void TCallSet::Grow()
{
    std::vector<Slot> old = std::move(FSlots);
    FSlots.assign(old.empty() ? 1024 : old.size() * 2, Slot {});
    const std::size_t mask = FSlots.size() - 1;
    for (const Slot &s : old) {
        if (!s.Used())
            continue;
        std::size_t i = s.Hash & mask;
        while (FSlots[i].Used())
            i = (i + 1) & mask;
        FSlots[i] = s;
    }
}
