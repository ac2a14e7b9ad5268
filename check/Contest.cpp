// SPDX-License-Identifier: MIT
#include "check/Contest.h"

#include "edi/EdiReader.h"

#include <algorithm>

std::string_view ClassName(TQsoClass c)
{
    static constexpr std::string_view Names[]
        = { "malformed", "outside", "self", "badloc", "filtered", "dupe", "ok", "busted-loc",
              "busted-exch", "time", "busted-call", "band", "nil", "nolog", "unique", "-" };
    return Names[static_cast<std::size_t>(c)];
}

std::uint32_t TContest::LogOf(std::uint32_t callKey, int band) const
{
    const auto it = LogIndex.find(std::uint64_t(callKey) << 32 | std::uint32_t(band));
    return it == LogIndex.end() ? NoRecord : it->second;
}

void TContest::Rekey(std::uint32_t log, std::uint32_t oldKey, int oldBand)
{
    const auto it = LogIndex.find(std::uint64_t(oldKey) << 32 | std::uint32_t(oldBand));
    if (it != LogIndex.end() && it->second == log)
        LogIndex.erase(it);
    LogIndex[std::uint64_t(Logs[log].CallKey) << 32 | std::uint32_t(Logs[log].Band)] = log;
}

std::string UpperTrim(std::string_view text)
{
    std::string out(EdiTrim(text));
    for (char &c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    return out;
}

std::string CallKeyText(std::string_view call, bool ignoreSuffix)
{
    std::string key = UpperTrim(call);
    if (ignoreSuffix) {
        for (const std::string_view suffix : { "/P", "/M", "/MM", "/A", "/QRP" }) {
            if (key.size() > suffix.size()
                && std::string_view(key).substr(key.size() - suffix.size()) == suffix) {
                key.resize(key.size() - suffix.size());
                break;
            }
        }
    }
    return key;
}

std::vector<int> TContest::ActiveBands() const
{
    std::vector<int> bands;
    for (const TLog &log : Logs)
        if (Active(log))
            bands.push_back(log.Band);
    std::sort(bands.begin(), bands.end());
    bands.erase(std::unique(bands.begin(), bands.end()), bands.end());
    return bands;
}
