// SPDX-License-Identifier: MIT
#include "check/Matcher.h"

#include "core/SafeText.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <thread>

namespace {

std::uint64_t Key(std::uint32_t call, int band)
{
    return std::uint64_t(call) << 32 | std::uint32_t(band);
}

// True when a and b differ by one character changed, added or removed.
bool OneEdit(std::string_view a, std::string_view b)
{
    if (a == b)
        return false;
    if (a.size() > b.size())
        std::swap(a, b);
    if (b.size() - a.size() > 1)
        return false;
    std::size_t i = 0;
    while (i < a.size() && a[i] == b[i])
        ++i;
    if (a.size() == b.size())
        return a.substr(i + 1) == b.substr(i + 1);
    return a.substr(i) == b.substr(i + 1);
}

// The call without a short "/" suffix (/P, /M, /QRP, /1): the station's call as others may
// log it with or without one.
std::string_view SuffixBase(std::string_view call)
{
    const std::size_t slash = call.rfind('/');
    if (slash == call.npos || slash == 0 || call.size() - slash - 1 > 3)
        return call;
    return call.substr(0, slash);
}

std::string_view WithoutSuffix(std::string_view call)
{
    const std::size_t slash = call.rfind('/');
    return slash == call.npos || slash == 0 ? call : call.substr(0, slash);
}

// Z's call could be what was meant by the logged one: one edit away, or equal once a "/"
// suffix is removed.
bool NearCall(std::string_view logged, std::string_view z)
{
    return OneEdit(logged, z) || (logged != z && WithoutSuffix(logged) == WithoutSuffix(z));
}

} // namespace

TMatcher::TMatcher(const TCheckOptions &options, TContest &contest)
    : FOpt(options)
    , FC(contest)
{ }

void TMatcher::Run()
{
    AdoptLoggedSuffixes();
    BuildIndex();
    MoveMisbandedLogs();
    IndexBands();
    // The distances depend on nothing the pairing changes (the logs' own locators and the
    // locators as logged): a second core works them out meanwhile.
    FKm.assign(FC.Records.size(), -1);
    FBasePoints.assign(FC.Records.size(), 0);
    FNextScored = 0;
    std::thread scorer([this] { ScoreAll(); });
    struct TJoin
    {
        std::thread &Thread;
        ~TJoin()
        {
            if (Thread.joinable())
                Thread.join();
        }
    } join { scorer };
    PairLogs();
    PairBustedCalls();
    if (ShiftClocks()) {
        // Paired again with the times as read.
        for (TRecord &r : FC.Records) {
            r.Partner = NoRecord;
            r.Facts &= static_cast<std::uint8_t>(~RecordFact::BustedCall);
        }
        BuildIndex();
        PairLogs();
        PairBustedCalls();
    }
    PairAcrossBands();
    FindSerialSlips();
    SwapSerialColumns();
    NoteEmptySentSerials();
    NoteMergedExchanges();
    CountWorked();
    Classify();
    ScoreAll(); // what is left of them, taken in turns with the second core
    scorer.join();
    Total();
}

// A header that names the station without the suffix it used on air (YO5OJC where partners
// logged YO5OJC/P), or with one it did not use, would cost every partner the QSO: when most of
// the records that name the station use one other form, the log counts under that form.
void TMatcher::AdoptLoggedSuffixes()
{
    // The forms are counted over all bands: a station signs one call on every band, and a
    // partner who worked it on two bands has seen the same call twice.
    std::unordered_map<std::uint32_t, std::uint32_t> logged; // worked key -> records
    std::unordered_map<std::string_view, std::vector<std::uint32_t>> forms; // base -> keys
    for (const TLog &log : FC.Logs) {
        if (!FC.Active(log))
            continue;
        for (std::uint32_t i = log.First; i < log.First + log.Count; ++i) {
            const TRecord &r = FC.Records[i];
            if (!(r.Facts & RecordFact::Timed))
                continue;
            if (logged[r.WorkedKey]++ == 0)
                forms[SuffixBase(FC.Pool.Text(r.WorkedKey))].push_back(r.WorkedKey);
        }
    }
    for (std::uint32_t x = 0; x < FC.Logs.size(); ++x) {
        TLog &lx = FC.Logs[x];
        if (!FC.Active(lx))
            continue;
        const auto count = [&](std::uint32_t key) {
            const auto it = logged.find(key);
            return it == logged.end() ? 0u : it->second;
        };
        const auto it = forms.find(SuffixBase(FC.Pool.Text(lx.CallKey)));
        if (it == forms.end())
            continue;
        std::uint32_t best = lx.CallKey, total = count(lx.CallKey);
        for (const std::uint32_t key : it->second) {
            if (key == lx.CallKey)
                continue;
            total += count(key);
            if (count(key) > count(best)
                || (count(key) == count(best) && best != lx.CallKey
                    && FC.Pool.Text(key) < FC.Pool.Text(best)))
                best = key;
        }
        if (best == lx.CallKey || count(best) < 2 || count(best) * 2 <= total
            || FC.LogOf(best, lx.Band) != NoRecord)
            continue;
        lx.Warnings.push_back("most partners logged it as " + std::string(FC.Pool.Text(best)) + " ("
            + std::to_string(count(best)) + " of " + std::to_string(total)
            + " QSO records), PCall is " + std::string(FC.Pool.Text(lx.Call)) + ": counted as "
            + std::string(FC.Pool.Text(best)));
        const std::uint32_t old = lx.CallKey;
        lx.CallKey = best;
        lx.SuffixAdopted = true;
        FC.Rekey(x, old, lx.Band);
    }
}

void TMatcher::BuildIndex()
{
    FSorted.clear();
    FSortedKey.clear();
    // The rules' call filter scores only the QSOs with calls it matches (the calls as logged);
    // each distinct call is matched once.
    const bool filter = FOpt.Rules && FOpt.Rules->CallPattern && !FOpt.CallFilterRanksOnly;
    std::unordered_map<std::uint32_t, bool> matched;
    FBegin.assign(FC.Logs.size() + 1, 0);
    for (std::uint32_t l = 0; l < FC.Logs.size(); ++l) {
        const TLog &log = FC.Logs[l];
        FBegin[l] = FSorted.size();
        if (!FC.Active(log))
            continue;
        for (std::uint32_t i = log.First; i < log.First + log.Count; ++i) {
            TRecord &r = FC.Records[i];
            if (r.WorkedKey == log.CallKey && r.Worked != 0)
                r.Facts |= RecordFact::Self;
            if (filter && r.Worked != 0) {
                const auto [it, added] = matched.try_emplace(r.Worked, false);
                if (added)
                    it->second = FOpt.Rules->Ranked(FC.Pool.Text(r.Worked));
                if (!it->second)
                    r.Facts |= RecordFact::Filtered;
            }
            const std::string_view loc = FC.Pool.Text(r.Locator);
            if (loc.size() != 6 || !IsMaidenheadLocator(loc))
                r.Facts |= RecordFact::BadLoc;
            // Every record with a call and a time is paired, whatever else is wrong with it:
            // the partner's copy may be right.
            if ((r.Facts & RecordFact::Timed) && !(r.Facts & RecordFact::Self))
                FSorted.push_back(i);
        }
        std::sort(FSorted.begin() + static_cast<std::ptrdiff_t>(FBegin[l]), FSorted.end(),
            [&](std::uint32_t a, std::uint32_t b) {
                const TRecord &x = FC.Records[a], &y = FC.Records[b];
                if (x.WorkedKey != y.WorkedKey)
                    return x.WorkedKey < y.WorkedKey;
                if (x.Minute != y.Minute)
                    return x.Minute < y.Minute;
                return x.Line < y.Line;
            });
    }
    FBegin[FC.Logs.size()] = FSorted.size();
    FSortedKey.reserve(FSorted.size());
    for (const std::uint32_t i : FSorted)
        FSortedKey.push_back(FC.Records[i].WorkedKey);
}

void TMatcher::IndexBands()
{
    FRules.resize(FC.Logs.size());
    for (std::uint32_t l = 0; l < FC.Logs.size(); ++l) {
        const TLog &log = FC.Logs[l];
        if (log.Status != TLogStatus::Rejected) // the own locator was checked
            FRules[l].emplace(log.Own,
                FOpt.Rule == TPointsRule::Iaru ? TRule::Iaru : TRule::Vestrel,
                FOpt.BandFigure(log.Band));
        if (FC.Active(log))
            FBandLogs[log.Band].push_back(l);
    }
    for (const auto &[band, logs] : FBandLogs)
        FBands.push_back(band);
    std::sort(FBands.begin(), FBands.end());
}

// A log whose PBand names the wrong band would cost every partner the QSO (band, or nil): when
// most of its records have a partner's record on one other band, and the station sent no log
// for that band, it counts there.
void TMatcher::MoveMisbandedLogs()
{
    const std::vector<int> bands = FC.ActiveBands();
    if (bands.size() < 2)
        return;
    struct TMove
    {
        std::uint32_t Log;
        int Band;
        std::uint32_t Pairing, Records;
    };
    // The band most of x's records pair on, when it is another than its own, with at least two
    // records, and the station has no log there.
    std::map<int, std::uint32_t> on;
    auto better = [&](std::uint32_t x, TMove &move) {
        const TLog &lx = FC.Logs[x];
        on.clear();
        for (std::size_t k = FBegin[x]; k < FBegin[x + 1]; ++k) {
            const TRecord &r = FC.Records[FSorted[k]];
            for (const int band : bands) {
                const std::uint32_t y = FC.LogOf(r.WorkedKey, band);
                if (y == NoRecord)
                    continue;
                std::size_t b, e;
                Group(y, lx.CallKey, b, e);
                for (std::size_t j = b; j < e; ++j)
                    if (std::abs(FC.Records[FSorted[j]].Minute - r.Minute)
                        <= FOpt.ToleranceMinutes) {
                        ++on[band];
                        break;
                    }
            }
        }
        move = { x, lx.Band, on[lx.Band], static_cast<std::uint32_t>(FBegin[x + 1] - FBegin[x]) };
        for (const auto &[band, n] : on)
            if (n > move.Pairing) {
                move.Band = band;
                move.Pairing = n;
            }
        return move.Band != lx.Band && move.Pairing >= 2 && move.Pairing * 2 > move.Records
            && FC.LogOf(lx.CallKey, move.Band) == NoRecord;
    };
    std::vector<TMove> moves;
    for (std::uint32_t x = 0; x < FC.Logs.size(); ++x) {
        TMove m {};
        if (FC.Active(FC.Logs[x]) && better(x, m))
            moves.push_back(m);
    }
    // The clearest first: once a log moves, the records of its partners that paired with it
    // across the bands pair on their own band, and those partners stay.
    std::sort(moves.begin(), moves.end(), [](const TMove &p, const TMove &q) {
        return p.Pairing != q.Pairing ? p.Pairing > q.Pairing : p.Log < q.Log;
    });
    for (const TMove &candidate : moves) {
        TMove m {};
        if (!better(candidate.Log, m))
            continue;
        TLog &lx = FC.Logs[m.Log];
        lx.Warnings.push_back(std::to_string(m.Pairing) + " of its " + std::to_string(m.Records)
            + " QSO records pair with " + std::to_string(m.Band) + " MHz logs, PBand is '"
            + lx.PBand + "': counted on " + std::to_string(m.Band) + " MHz");
        const int old = lx.Band;
        lx.MovedFrom = old;
        lx.Band = m.Band;
        FC.Rekey(m.Log, lx.CallKey, old);
    }
}

template <typename Visit> void TMatcher::ForEachRecord(Visit visit)
{
    for (std::uint32_t x = 0; x < FC.Logs.size(); ++x) {
        const TLog &lx = FC.Logs[x];
        if (!FC.Active(lx))
            continue;
        for (std::uint32_t i = lx.First; i < lx.First + lx.Count; ++i)
            visit(x, i, FC.Records[i]);
    }
}

void TMatcher::Group(
    std::uint32_t log, std::uint32_t callKey, std::size_t &first, std::size_t &last) const
{
    const auto b = FSortedKey.begin() + static_cast<std::ptrdiff_t>(FBegin[log]);
    const auto e = FSortedKey.begin() + static_cast<std::ptrdiff_t>(FBegin[log + 1]);
    const auto [lo, hi] = std::equal_range(b, e, callKey);
    first = static_cast<std::size_t>(lo - FSortedKey.begin());
    last = static_cast<std::size_t>(hi - FSortedKey.begin());
}

void TMatcher::PairLogs()
{
    for (std::uint32_t x = 0; x < FC.Logs.size(); ++x) {
        const TLog &lx = FC.Logs[x];
        if (!FC.Active(lx))
            continue;
        for (std::size_t k = FBegin[x]; k < FBegin[x + 1];) {
            const std::size_t end = RunEnd(x, k);
            const std::uint32_t y = FC.LogOf(FSortedKey[k], lx.Band);
            if (y != NoRecord && y > x) { // each pair of logs once
                std::size_t yb, ye;
                Group(y, lx.CallKey, yb, ye);
                if (std::uint64_t(end - k) * (ye - yb) <= SmallGroup)
                    PairByCandidates(k, end, yb, ye);
                else
                    PairByLayers(k, end, yb, ye);
            }
            k = end;
        }
    }
}

void TMatcher::PairByCandidates(std::size_t ab, std::size_t ae, std::size_t bb, std::size_t be)
{
    FPairs.clear();
    for (std::size_t i = ab; i < ae; ++i)
        for (std::size_t j = bb; j < be; ++j) {
            const TRecord &a = FC.Records[FSorted[i]], &b = FC.Records[FSorted[j]];
            const std::int32_t dt = std::abs(a.Minute - b.Minute);
            if (dt <= FOpt.WindowMinutes)
                FPairs.push_back({ dt, a.Line, b.Line, FSorted[i], FSorted[j] });
        }
    // The smallest time difference first; ties go to the lower line numbers.
    std::sort(FPairs.begin(), FPairs.end(), [](const TCandidate &p, const TCandidate &q) {
        if (p.Dt != q.Dt)
            return p.Dt < q.Dt;
        if (p.LineA != q.LineA)
            return p.LineA < q.LineA;
        return p.LineB < q.LineB;
    });
    for (const TCandidate &c : FPairs) {
        TRecord &a = FC.Records[c.A], &b = FC.Records[c.B];
        if (a.Partner == NoRecord && b.Partner == NoRecord) {
            a.Partner = c.B;
            b.Partner = c.A;
        }
    }
}

// The same pairing as PairByCandidates without listing every pair of records, whose number
// grows with the square of the records (two logs of thousands of QSOs with each other): time
// difference by time difference, each record of A in line order takes the record of B at
// exactly that difference with the lowest line. B's records of one minute are taken in line
// order, so each minute keeps only the first it has left.
void TMatcher::PairByLayers(std::size_t ab, std::size_t ae, std::size_t bb, std::size_t be)
{
    std::vector<std::int32_t> minutes; // B's minutes, ascending
    std::vector<std::size_t> head, stop; // per minute: its next unpaired entry, its end
    for (std::size_t j = bb; j < be;) {
        const std::int32_t m = FC.Records[FSorted[j]].Minute;
        std::size_t e = j;
        while (e < be && FC.Records[FSorted[e]].Minute == m)
            ++e;
        minutes.push_back(m);
        head.push_back(j);
        stop.push_back(e);
        j = e;
    }
    std::vector<std::size_t> open(ae - ab);
    for (std::size_t i = 0; i < open.size(); ++i)
        open[i] = ab + i;
    std::sort(open.begin(), open.end(), [&](std::size_t p, std::size_t q) {
        return FC.Records[FSorted[p]].Line < FC.Records[FSorted[q]].Line;
    });
    std::size_t unpairedB = be - bb;
    for (std::int32_t d = 0; d <= FOpt.WindowMinutes && !open.empty() && unpairedB > 0; ++d) {
        std::size_t kept = 0;
        for (const std::size_t i : open) {
            TRecord &a = FC.Records[FSorted[i]];
            std::size_t best = 0, bestMinute = minutes.size();
            for (const std::int32_t m : { a.Minute - d, a.Minute + d }) {
                const auto it = std::lower_bound(minutes.begin(), minutes.end(), m);
                if (it == minutes.end() || *it != m)
                    continue;
                const auto n = static_cast<std::size_t>(it - minutes.begin());
                if (head[n] < stop[n]
                    && (bestMinute == minutes.size()
                        || FC.Records[FSorted[head[n]]].Line < FC.Records[FSorted[best]].Line)) {
                    best = head[n];
                    bestMinute = n;
                }
                if (d == 0)
                    break;
            }
            if (bestMinute == minutes.size()) {
                open[kept++] = i;
                continue;
            }
            a.Partner = FSorted[best];
            FC.Records[FSorted[best]].Partner = FSorted[i];
            ++head[bestMinute];
            --unpairedB;
        }
        open.resize(kept);
    }
}

namespace {

// A text's place in the near-call index: its hash, with the band and what kind of key it is
// (the call itself, the call with one character removed, the call without its "/" suffix).
std::uint64_t NearKey(std::string_view text, int band, char kind)
{
    std::uint64_t h = 1469598103934665603ull ^ static_cast<std::uint64_t>(kind);
    for (const char c : text)
        h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    h = (h ^ static_cast<std::uint32_t>(band)) * 1099511628211ull;
    return h ^ (h >> 29);
}

// Calls visit(key) for every key a call is filed under: two calls one edit apart share a key
// (a character changed: the call without it; one added: the shorter call itself and the
// longer without it), and so do two calls that differ only by a "/" suffix.
template <typename Visit> void NearKeys(std::string_view call, int band, Visit visit)
{
    visit(NearKey(call, band, 'c'));
    std::string scratch;
    for (std::size_t i = 0; i < call.size(); ++i) {
        scratch.assign(call.substr(0, i));
        scratch.append(call.substr(i + 1));
        visit(NearKey(scratch, band, 'c'));
    }
    visit(NearKey(WithoutSuffix(call), band, 's'));
}

} // namespace

// The logs of each band filed under their calls' near keys, sorted: a busted call finds the
// stations it could have meant by a few look-ups instead of a scan of every log of its band.
void TMatcher::IndexNearCalls()
{
    FNear.clear();
    for (std::uint32_t z = 0; z < FC.Logs.size(); ++z) {
        const TLog &log = FC.Logs[z];
        if (!FC.Active(log))
            continue;
        NearKeys(FC.Pool.Text(log.CallKey), log.Band, [&](std::uint64_t key) {
            FNear.push_back({ key, z });
        });
    }
    std::sort(FNear.begin(), FNear.end(), [](const TNear &a, const TNear &b) {
        return a.Key != b.Key ? a.Key < b.Key : a.Log < b.Log;
    });
}

void TMatcher::BustedCandidates(std::uint32_t workedKey, int band, std::vector<std::uint32_t> &out)
{
    out.clear();
    const std::string_view logged = FC.Pool.Text(workedKey);
    NearKeys(logged, band, [&](std::uint64_t key) {
        auto it = std::lower_bound(FNear.begin(), FNear.end(), key,
            [](const TNear &n, std::uint64_t k) { return n.Key < k; });
        for (; it != FNear.end() && it->Key == key; ++it)
            if (FC.Logs[it->Log].Band == band
                && NearCall(logged, FC.Pool.Text(FC.Logs[it->Log].CallKey)))
                out.push_back(it->Log);
    });
    // In log order, each once: the same candidates, in the same order, as a scan of the band.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

void TMatcher::PairBustedCalls()
{
    // A busted call is another log's call: a contest of one log has none to find (a single
    // log's report would otherwise look up each of its unpaired records for nothing).
    if (FC.Logs.size() < 2)
        return;
    IndexNearCalls();
    std::vector<std::uint32_t> candidates;
    ForEachRecord([&](std::uint32_t x, std::uint32_t i, TRecord &r) {
        if (r.Partner != NoRecord || !(r.Facts & RecordFact::Timed) || (r.Facts & RecordFact::Self))
            return;
        const TLog &lx = FC.Logs[x];
        std::uint32_t best = NoRecord;
        std::int32_t bestDt = 0;
        BustedCandidates(r.WorkedKey, lx.Band, candidates);
        for (const std::uint32_t z : candidates) {
            if (z == x)
                continue;
            std::size_t b, e;
            Group(z, lx.CallKey, b, e);
            for (std::size_t k = b; k < e; ++k) {
                const TRecord &q = FC.Records[FSorted[k]];
                const std::int32_t dt = std::abs(q.Minute - r.Minute);
                if (q.Partner != NoRecord || dt > FOpt.ToleranceMinutes)
                    continue;
                if (best == NoRecord || dt < bestDt) {
                    best = FSorted[k];
                    bestDt = dt;
                }
            }
        }
        if (best != NoRecord) {
            r.Partner = best;
            r.Facts |= RecordFact::BustedCall;
            FC.Records[best].Partner = i;
        }
    });
}

// A file that holds another band's QSOs (the 432 MHz ones in the 144 MHz log) would cost every
// partner on that band the QSO (band): where a log's unpaired records pair with records of a
// band the station sent no log for, they are read as that band's QSOs, a single one too (the
// partner copied it right; it is the station that filed it in the wrong log). They count for
// the partners, and are the log's own loss (band), never dupes of its own QSOs.
void TMatcher::PairAcrossBands()
{
    if (FBands.size() < 2)
        return;
    struct TFound
    {
        std::uint32_t Own, Theirs;
        int Band;
    };
    std::vector<TFound> found;
    for (std::uint32_t x = 0; x < FC.Logs.size(); ++x) {
        TLog &lx = FC.Logs[x];
        if (!FC.Active(lx))
            continue;
        found.clear();
        for (std::size_t k = FBegin[x]; k < FBegin[x + 1]; ++k) {
            const std::uint32_t i = FSorted[k];
            const TRecord &r = FC.Records[i];
            if (r.Partner != NoRecord)
                continue;
            for (const int band : FBands) {
                if (band == lx.Band || FC.LogOf(lx.CallKey, band) != NoRecord)
                    continue;
                const std::uint32_t y = FC.LogOf(r.WorkedKey, band);
                if (y == NoRecord)
                    continue;
                std::size_t b, e;
                Group(y, lx.CallKey, b, e);
                std::uint32_t best = NoRecord;
                std::int32_t bestDt = 0;
                for (std::size_t j = b; j < e; ++j) {
                    const TRecord &q = FC.Records[FSorted[j]];
                    const std::int32_t dt = std::abs(q.Minute - r.Minute);
                    if (q.Partner == NoRecord && dt <= FOpt.ToleranceMinutes
                        && (best == NoRecord || dt < bestDt)) {
                        best = FSorted[j];
                        bestDt = dt;
                    }
                }
                if (best != NoRecord) {
                    found.push_back({ i, best, band });
                    break;
                }
            }
        }
        std::map<int, std::vector<std::uint32_t>> lines; // band -> the lines read so
        for (const TFound &f : found) {
            TRecord &r = FC.Records[f.Own], &q = FC.Records[f.Theirs];
            if (r.Partner != NoRecord || q.Partner != NoRecord)
                continue;
            r.Partner = f.Theirs;
            q.Partner = f.Own;
            FCrossBand.push_back(f.Own);
            lines[f.Band].push_back(r.Line);
        }
        for (auto &[band, at] : lines) {
            std::sort(at.begin(), at.end());
            std::string list;
            for (std::size_t n = 0; n < at.size() && n < 5; ++n)
                list += (n ? ", " : "") + std::to_string(at[n]);
            if (at.size() > 5)
                list += " ...";
            const std::string mhz = std::to_string(band) + " MHz";
            lx.Warnings.push_back(at.size() > 1
                    ? std::to_string(at.size()) + " of its QSO records pair with " + mhz
                        + " logs, where it sent no log (lines " + list + "): read as " + mhz
                        + " QSOs, which count for its partners and not in this "
                        + std::to_string(lx.Band) + " MHz log"
                    : "1 of its QSO records pairs with a " + mhz
                        + " log, where it sent no log (line " + list + "): read as a " + mhz
                        + " QSO, which counts for its partner and not in this "
                        + std::to_string(lx.Band) + " MHz log");
        }
    }
    std::sort(FCrossBand.begin(), FCrossBand.end());
}

bool TMatcher::CrossBand(std::uint32_t record) const
{
    return !FCrossBand.empty() && std::binary_search(FCrossBand.begin(), FCrossBand.end(), record);
}

namespace {

// A serial as a number, when it is digits; -1 otherwise.
std::int64_t SerialValue(std::string_view text)
{
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != text.npos)
        return -1;
    std::int64_t v = 0;
    for (const char c : text)
        v = v * 10 + (c - '0');
    return v;
}

std::string HoursText(int hours)
{
    const int h = hours < 0 ? -hours : hours;
    return std::to_string(h) + (h == 1 ? " hour" : " hours");
}

} // namespace

// A log kept in UTC+3 whose clock is also a few minutes fast is more than the window off its
// partners: the offset search reads such records too, each paired here with the unpaired record
// nearest a whole number of hours off (within the tolerance), and unpaired once it has read them.
void TMatcher::PairHoursApart()
{
    FHoursApart.clear();
    const std::int32_t window = FOpt.WindowMinutes, tol = FOpt.ToleranceMinutes;
    for (std::uint32_t x = 0; x < FC.Logs.size(); ++x) {
        const TLog &lx = FC.Logs[x];
        if (!FC.Active(lx))
            continue;
        for (std::size_t k = FBegin[x]; k < FBegin[x + 1]; ++k) {
            const std::uint32_t i = FSorted[k];
            TRecord &r = FC.Records[i];
            if (r.Partner != NoRecord)
                continue;
            const std::uint32_t y = FC.LogOf(FSortedKey[k], lx.Band);
            if (y == NoRecord || y == x)
                continue;
            std::size_t b, e;
            Group(y, lx.CallKey, b, e);
            std::uint32_t best = NoRecord;
            std::int32_t bestOff = 0;
            // Offsets whose records lie within the window were paired by PairLogs already.
            for (std::int32_t h = window / 60; h >= 1 && h * 60 + tol > window; --h)
                for (const std::int32_t target : { r.Minute - h * 60, r.Minute + h * 60 }) {
                    auto j = std::lower_bound(FSorted.begin() + static_cast<std::ptrdiff_t>(b),
                        FSorted.begin() + static_cast<std::ptrdiff_t>(e), target - tol,
                        [&](std::uint32_t q, std::int32_t m) { return FC.Records[q].Minute < m; });
                    for (; j != FSorted.begin() + static_cast<std::ptrdiff_t>(e)
                         && FC.Records[*j].Minute <= target + tol;
                         ++j) {
                        const TRecord &q = FC.Records[*j];
                        const std::int32_t off = std::abs(q.Minute - target);
                        if (q.Partner != NoRecord || std::abs(q.Minute - r.Minute) <= window)
                            continue;
                        if (best == NoRecord || off < bestOff
                            || (off == bestOff && q.Line < FC.Records[best].Line)) {
                            best = *j;
                            bestOff = off;
                        }
                    }
                }
            if (best != NoRecord) {
                r.Partner = best;
                FC.Records[best].Partner = i;
                FHoursApart.push_back(i);
                FHoursApart.push_back(best);
            }
        }
    }
}

// A log kept in local time, or whose clock was changed during the contest, would cost every
// partner the QSO (time): a stretch of its paired records in line order whose time differences
// from their partners' agree on one whole number of hours (within the tolerance; records off
// by other amounts may lie between, none that agree with their partners) is read shifted,
// when most of the stretch agrees and the agreeing QSOs are with two stations or more.
bool TMatcher::ShiftClocks()
{
    PairHoursApart();
    constexpr int Other = 1001;
    struct TPaired
    {
        std::uint32_t Record;
        int Hours; // the whole-hour offset, 0 when within the tolerance, Other when neither
    };
    // A stretch found: the records [First, Last] of a log, and its agreeing records
    // Agreeing[From, To).
    struct TStretch
    {
        std::uint32_t Log, First, Last;
        int Hours;
        std::uint32_t Agree, Span, Stations;
        std::size_t From, To;
    };
    std::vector<TStretch> found;
    std::vector<std::uint32_t> agreeing;
    std::vector<TPaired> paired;
    std::vector<std::uint32_t> partners;
    // Every stretch is found from the times as logged, whatever the logs' order.
    for (std::uint32_t x = 0; x < FC.Logs.size(); ++x) {
        const TLog &lx = FC.Logs[x];
        if (!FC.Active(lx))
            continue;
        paired.clear();
        for (std::uint32_t i = lx.First; i < lx.First + lx.Count; ++i) {
            const TRecord &r = FC.Records[i];
            if (r.Partner == NoRecord)
                continue;
            const std::int32_t dt = r.Minute - FC.Records[r.Partner].Minute;
            const int h = (dt >= 0 ? dt + 30 : dt - 30) / 60;
            paired.push_back({ i,
                std::abs(dt) <= FOpt.ToleranceMinutes                          ? 0
                    : h != 0 && std::abs(dt - h * 60) <= FOpt.ToleranceMinutes ? h
                                                                               : Other });
        }
        for (std::size_t k = 0; k < paired.size();) {
            if (paired[k].Hours == 0 || paired[k].Hours == Other) {
                ++k;
                continue;
            }
            // The stretch: from k while no record agrees with its partner or names another
            // offset.
            const int hours = paired[k].Hours;
            std::size_t e = k, lastAgree = k;
            const std::size_t from = agreeing.size();
            partners.clear();
            for (; e < paired.size() && (paired[e].Hours == hours || paired[e].Hours == Other); ++e)
                if (paired[e].Hours == hours) {
                    agreeing.push_back(paired[e].Record);
                    lastAgree = e;
                    partners.push_back(FC.Records[FC.Records[paired[e].Record].Partner].Log);
                }
            e = lastAgree + 1;
            std::sort(partners.begin(), partners.end());
            const auto stations = static_cast<std::uint32_t>(
                std::unique(partners.begin(), partners.end()) - partners.begin());
            const auto span = static_cast<std::uint32_t>(e - k);
            const auto agree = static_cast<std::uint32_t>(agreeing.size() - from);
            if (agree >= 2 && stations >= 2 && agree * 2 > span) {
                // Unpaired records before the first pair or after the last go with it.
                const std::uint32_t first = k == 0 ? lx.First : paired[k].Record;
                const std::uint32_t last
                    = e == paired.size() ? lx.First + lx.Count - 1 : paired[e - 1].Record;
                found.push_back(
                    { x, first, last, hours, agree, span, stations, from, agreeing.size() });
            } else {
                agreeing.resize(from);
            }
            k = e;
        }
    }
    // A station that worked two such logs in a row has a stretch of its own, which their
    // clocks explain: the clearest stretches are read first, and one whose offset a shifted
    // partner explains is not read.
    std::sort(found.begin(), found.end(), [](const TStretch &p, const TStretch &q) {
        if (p.Agree != q.Agree)
            return p.Agree > q.Agree;
        if (p.Stations != q.Stations)
            return p.Stations > q.Stations;
        return p.First < q.First;
    });
    std::vector<bool> shifted(found.empty() ? 0 : FC.Records.size());
    std::vector<TStretch> read;
    for (const TStretch &st : found) {
        if (std::any_of(agreeing.begin() + static_cast<std::ptrdiff_t>(st.From),
                agreeing.begin() + static_cast<std::ptrdiff_t>(st.To),
                [&](std::uint32_t i) { return shifted[FC.Records[i].Partner]; }))
            continue;
        for (std::uint32_t i = st.First; i <= st.Last; ++i)
            shifted[i] = true;
        read.push_back(st);
    }
    std::sort(read.begin(), read.end(),
        [](const TStretch &p, const TStretch &q) { return p.First < q.First; });
    for (const TStretch &st : read) {
        TLog &lx = FC.Logs[st.Log];
        const int hours = st.Hours;
        FShifts.push_back({ st.First, st.Last, hours });
        const TRecord &f = FC.Records[st.First], &l = FC.Records[st.Last];
        const bool whole = st.First == lx.First && st.Last == lx.First + lx.Count - 1;
        lx.Warnings.push_back("its clock is " + HoursText(hours)
            + (hours > 0 ? " ahead of" : " behind") + " its partners'"
            + (whole
                    ? " in the whole log"
                    : " from line " + std::to_string(f.Line) + " to line " + std::to_string(l.Line))
            + " (" + std::to_string(st.Agree) + " of " + std::to_string(st.Span)
            + " paired QSOs, with " + std::to_string(st.Stations)
            + " stations): its times there read " + HoursText(hours)
            + (hours > 0 ? " earlier" : " later"));
        for (std::uint32_t i = st.First; i <= st.Last; ++i) {
            TRecord &r = FC.Records[i];
            if (!(r.Facts & RecordFact::Timed))
                continue;
            r.Minute -= hours * 60;
            r.Period = static_cast<std::uint8_t>(FOpt.PeriodOf(r.Minute, lx.Band));
            if (r.Period == 0)
                r.Facts |= RecordFact::Outside;
            else
                r.Facts &= static_cast<std::uint8_t>(~RecordFact::Outside);
        }
    }
    for (const std::uint32_t i : FHoursApart)
        FC.Records[i].Partner = NoRecord;
    FHoursApart.clear();
    return !FShifts.empty();
}

int TMatcher::ShiftOf(std::uint32_t record) const
{
    if (FShifts.empty())
        return 0;
    const auto it = std::upper_bound(FShifts.begin(), FShifts.end(), record,
        [](std::uint32_t r, const TShift &s) { return r < s.First; });
    if (it == FShifts.begin())
        return 0;
    const TShift &s = *(it - 1);
    return record <= s.Last ? s.Hours : 0;
}

// A record whose time is off its partner's while its own log's serials put it elsewhere (serial
// 12 logged at 15:00 between serials 11 at 14:02 and 13 at 14:07, the partner at 14:04) is a
// slip of that log's: the partner keeps the QSO.
void TMatcher::FindSerialSlips()
{
    std::vector<std::pair<std::int64_t, std::uint32_t>> bySerial; // serial, record
    auto convicted = [&](std::uint32_t i, std::int32_t other) {
        // i's neighbours in its log's serial order, both within the tolerance of the partner's
        // time and not of its own.
        const TRecord &r = FC.Records[i];
        const std::int64_t v = SerialValue(FC.Pool.Text(r.SentNumber));
        if (v < 0)
            return false;
        const auto at = std::lower_bound(bySerial.begin(), bySerial.end(), std::make_pair(v, i));
        if (at == bySerial.end() || at->second != i || at == bySerial.begin()
            || at + 1 == bySerial.end())
            return false;
        const std::int32_t before = FC.Records[(at - 1)->second].Minute;
        const std::int32_t after = FC.Records[(at + 1)->second].Minute;
        const std::int32_t tol = FOpt.ToleranceMinutes;
        return before <= after && other >= before - tol && other <= after + tol
            && (r.Minute < before - tol || r.Minute > after + tol);
    };
    std::vector<std::uint32_t> suspects;
    for (std::uint32_t x = 0; x < FC.Logs.size(); ++x) {
        const TLog &lx = FC.Logs[x];
        if (!FC.Active(lx))
            continue;
        suspects.clear();
        for (std::uint32_t i = lx.First; i < lx.First + lx.Count; ++i) {
            const TRecord &r = FC.Records[i];
            if (r.Partner != NoRecord
                && std::abs(r.Minute - FC.Records[r.Partner].Minute) > FOpt.ToleranceMinutes)
                suspects.push_back(i);
        }
        if (suspects.empty())
            continue;
        bySerial.clear();
        for (std::uint32_t i = lx.First; i < lx.First + lx.Count; ++i) {
            const TRecord &r = FC.Records[i];
            const std::int64_t v = SerialValue(FC.Pool.Text(r.SentNumber));
            if (v >= 0 && (r.Facts & RecordFact::Timed))
                bySerial.emplace_back(v, i);
        }
        std::sort(bySerial.begin(), bySerial.end());
        for (const std::uint32_t i : suspects)
            if (convicted(i, FC.Records[FC.Records[i].Partner].Minute))
                FSlips.push_back(i);
    }
    std::sort(FSlips.begin(), FSlips.end());
    for (const std::uint32_t i : FSlips)
        FC.Records[i].Facts |= RecordFact::Slip;
    // Each log's slips that are its alone (a partner's log that shows the same is no help).
    for (std::size_t k = 0; k < FSlips.size();) {
        const std::uint32_t x = FC.Records[FSlips[k]].Log;
        std::string lines;
        std::uint32_t slips = 0;
        for (; k < FSlips.size() && FC.Records[FSlips[k]].Log == x; ++k) {
            if (Slip(FC.Records[FSlips[k]].Partner))
                continue;
            if (++slips <= 5)
                lines += (slips > 1 ? ", " : "") + std::to_string(FC.Records[FSlips[k]].Line);
        }
        if (slips)
            FC.Logs[x].Warnings.push_back("its own serial order shows the time of "
                + std::to_string(slips) + (slips == 1 ? " QSO record" : " QSO records")
                + " wrong (line" + (slips == 1 ? " " : "s ") + lines + (slips > 5 ? " ..." : "")
                + "): they are its loss, not its partners'");
    }
}

// A logger that writes the sent serial in the received column and the received in the sent
// one would cost every partner the QSO: when most of a log's pairs match the other way round,
// its columns are read so.
void TMatcher::SwapSerialColumns()
{
    std::vector<std::uint32_t> swapped;
    for (std::uint32_t x = 0; x < FC.Logs.size(); ++x) {
        const TLog &lx = FC.Logs[x];
        if (!FC.Active(lx))
            continue;
        std::uint32_t pairs = 0, reversed = 0;
        for (std::uint32_t i = lx.First; i < lx.First + lx.Count; ++i) {
            const TRecord &r = FC.Records[i];
            if (r.Partner == NoRecord
                || ((r.Facts | FC.Records[r.Partner].Facts) & RecordFact::Malformed))
                continue;
            const TRecord &p = FC.Records[r.Partner];
            ++pairs;
            if (r.SentNumber != r.ReceivedNumber && r.SentNumber == p.SentNumber
                && r.ReceivedNumber == p.ReceivedNumber)
                ++reversed;
        }
        if (reversed >= 2 && reversed * 2 > pairs) {
            swapped.push_back(x);
            FC.Logs[x].SerialsSwapped = true;
            FC.Logs[x].Warnings.push_back("the sent and received serials look swapped ("
                + std::to_string(reversed) + " of " + std::to_string(pairs)
                + " paired QSOs): read the other way round");
        }
    }
    for (const std::uint32_t x : swapped) {
        const TLog &lx = FC.Logs[x];
        for (std::uint32_t i = lx.First; i < lx.First + lx.Count; ++i)
            std::swap(FC.Records[i].SentNumber, FC.Records[i].ReceivedNumber);
    }
}

// A log whose sent serials are empty (a logger that writes them with the report) gives its
// partners nothing to compare: their received serials are not held against it.
void TMatcher::NoteEmptySentSerials()
{
    for (TLog &log : FC.Logs) {
        if (!FC.Active(log))
            continue;
        std::uint32_t records = 0, empty = 0;
        for (std::uint32_t i = log.First; i < log.First + log.Count; ++i) {
            const TRecord &r = FC.Records[i];
            if (r.Facts & RecordFact::Malformed)
                continue;
            ++records;
            empty += r.SentNumber == 0;
        }
        if (empty * 2 > records)
            log.SentSerialsEmpty = true;
        if (empty * 2 > records)
            log.Warnings.push_back("the sent serial is empty in " + std::to_string(empty) + " of "
                + std::to_string(records)
                + " QSO records: the partners' received serials are not checked against it");
    }
}

void TMatcher::CountWorked()
{
    // A busted call is no QSO with the station of that call: it does not count as worked.
    for (std::uint32_t l = 0; l < FC.Logs.size(); ++l) {
        std::uint32_t last = 0;
        bool any = false;
        for (std::size_t k = FBegin[l]; k < FBegin[l + 1]; ++k) {
            const TRecord &r = FC.Records[FSorted[k]];
            if (r.Facts & (RecordFact::BustedCall | RecordFact::Malformed | RecordFact::Outside))
                continue;
            TWorked &w = FWorkedBy[Key(r.WorkedKey, FC.Logs[l].Band)];
            ++w.Qsos;
            if (!any || last != r.WorkedKey)
                ++w.Logs;
            any = true;
            last = r.WorkedKey;
        }
    }
}

int TMatcher::OtherBand(
    std::uint32_t callKey, std::uint32_t theirKey, int band, std::int32_t minute) const
{
    for (const int other : FBands) {
        if (other == band)
            continue;
        const std::uint32_t y = FC.LogOf(callKey, other);
        if (y == NoRecord)
            continue;
        std::size_t b, e;
        Group(y, theirKey, b, e);
        // Only a record that no log confirms: one paired on its own band is another QSO.
        for (std::size_t k = b; k < e; ++k) {
            const TRecord &q = FC.Records[FSorted[k]];
            if (q.Partner == NoRecord && std::abs(q.Minute - minute) <= FOpt.ToleranceMinutes)
                return other;
        }
    }
    return 0;
}

bool TMatcher::ExchangeRight(const TRecord &r, const TRecord &p) const
{
    // The partner's fields are missing, or its sent serial is (a logger that writes it with the
    // report): nothing to hold this record to.
    if ((p.Facts & RecordFact::Malformed) || p.SentNumber == 0)
        return !FOpt.CheckMode || r.Mode == p.Mode || (p.Facts & RecordFact::Malformed);
    if (FOpt.CheckMode && r.Mode != p.Mode)
        return false;
    if (r.ReceivedNumber == p.SentNumber && (!FOpt.CheckRst || r.ReceivedRst == p.SentRst))
        return true;
    return MergedExchange(r, p);
}

bool TMatcher::MergedExchange(const TRecord &r, const TRecord &p) const
{
    // The field that holds both: the report's when the serial's is empty, else the serial's.
    const std::string_view field
        = FC.Pool.Text(r.ReceivedNumber == 0 ? r.ReceivedRst : r.ReceivedNumber);
    const std::string_view sent = FC.Pool.Text(p.SentNumber);
    if (field.size() < 3 || field.find_first_not_of("0123456789") != field.npos || sent.empty()
        || field[0] < '1' || field[0] > '5')
        return false;
    for (const std::size_t report : { 2, 3 }) { // 59 (phone) or 599 (CW), then the serial
        // A report: readability 1 to 5, strength and tone 1 to 9; written in the report's own
        // field too when the serial's field holds both.
        if (field.size() <= report || field[1] < '1' || (report == 3 && field[2] < '1')
            || (r.ReceivedNumber != 0 && r.ReceivedRst != 0
                && FC.Pool.Text(r.ReceivedRst) != field.substr(0, report)))
            continue;
        std::string_view serial = field.substr(report);
        while (serial.size() > 1 && serial[0] == '0')
            serial.remove_prefix(1);
        if (serial == sent
            && (!FOpt.CheckRst || FC.Pool.Text(p.SentRst).empty()
                || field.substr(0, report) == FC.Pool.Text(p.SentRst)))
            return true;
    }
    return false;
}

// A logger that writes the report and the serial in one field (59020) would cost the log every
// QSO: its received serial is read from that field where it is there, and the log is named.
void TMatcher::NoteMergedExchanges()
{
    for (TLog &log : FC.Logs) {
        if (!FC.Active(log))
            continue;
        std::uint32_t pairs = 0, merged = 0, example = NoRecord;
        for (std::uint32_t i = log.First; i < log.First + log.Count; ++i) {
            const TRecord &r = FC.Records[i];
            if (r.Partner == NoRecord
                || ((r.Facts | FC.Records[r.Partner].Facts) & RecordFact::Malformed))
                continue;
            ++pairs;
            const TRecord &p = FC.Records[r.Partner];
            if (p.SentNumber != 0 && r.ReceivedNumber != p.SentNumber && MergedExchange(r, p)) {
                ++merged;
                if (example == NoRecord)
                    example = i;
            }
        }
        if (merged) {
            const TRecord &e = FC.Records[example];
            log.Warnings.push_back("the report and the serial received are in one field in "
                + std::to_string(merged) + " of " + std::to_string(pairs) + " paired QSOs ("
                + std::string(FC.Pool.Text(e.ReceivedNumber ? e.ReceivedNumber : e.ReceivedRst))
                + " in line " + std::to_string(e.Line) + "): the serial read from it");
        }
    }
}

bool TMatcher::TimeRight(const TRecord &r, const TRecord &p) const
{
    // A partner's record outside the contest's period while this one is inside: the partner's
    // clock is the one in error.
    if (std::abs(r.Minute - p.Minute) <= FOpt.ToleranceMinutes
        || ((p.Facts & RecordFact::Outside) && !(r.Facts & RecordFact::Outside)))
        return true;
    // A slip that the partner's own serial order shows, and this log's does not: the partner's.
    return Slip(r.Partner) && !Slip(p.Partner);
}

bool TMatcher::Slip(std::uint32_t record) const
{
    return FC.Records[record].Facts & RecordFact::Slip;
}

std::int32_t TMatcher::LoggedMinute(std::uint32_t record) const
{
    return FC.Records[record].Minute + ShiftOf(record) * 60;
}

std::string TMatcher::PartnerRule(std::uint32_t record) const
{
    const TRecord &r = FC.Records[record];
    if (r.Partner == NoRecord)
        return {};
    const TLog &partnerLog = FC.Logs[FC.Records[r.Partner].Log];
    if (!partnerLog.SuffixAdopted && !partnerLog.SerialsSwapped && !partnerLog.SentSerialsEmpty
        && !partnerLog.MovedFrom && !ShiftOf(r.Partner) && !CrossBand(r.Partner)
        && !(Slip(r.Partner) && !Slip(record)))
        return {}; // the common case, without building a text
    const TLog &ly = FC.Logs[FC.Records[r.Partner].Log];
    const std::string call(FC.Pool.Text(ly.Call));
    std::string out;
    auto add = [&](const std::string &text) { out += (out.empty() ? "" : "; ") + text; };
    if (const int h = ShiftOf(r.Partner))
        add(call + "'s clock was " + HoursText(h) + (h > 0 ? " ahead" : " behind")
            + ": its time read " + HoursText(h) + (h > 0 ? " earlier" : " later"));
    if (Slip(r.Partner) && !Slip(record))
        add(call + "'s own serial order shows its time wrong");
    if (CrossBand(r.Partner))
        add(call + " logged this QSO in its " + std::to_string(ly.Band) + " MHz file: read as a "
            + std::to_string(FC.Logs[r.Log].Band) + " MHz QSO");
    if (ly.SuffixAdopted && r.WorkedKey == ly.CallKey)
        add(call + " counted as " + std::string(FC.Pool.Text(ly.CallKey))
            + ", as most partners logged it");
    if (ly.SerialsSwapped)
        add(call + "'s sent and received serials read the other way round");
    if (ly.SentSerialsEmpty)
        add(call + " logged no sent serials: yours is not checked");
    if (ly.MovedFrom)
        add(call + "'s PBand '" + ly.PBand + "' read as " + std::to_string(ly.Band) + " MHz");
    return out;
}

TQsoClass TMatcher::Ladder(std::uint32_t x, const TRecord &r, bool counts) const
{
    using C = TQsoClass;
    if (r.Facts & RecordFact::Malformed)
        return C::Malformed;
    if (r.Facts & RecordFact::Outside)
        return C::Outside;
    if (r.Facts & RecordFact::Self)
        return C::Self;
    if (r.Facts & RecordFact::BadLoc)
        return C::BadLoc;
    if (r.Facts & RecordFact::Filtered)
        return C::Filtered;
    // A QSO of another band in this log's file: it counts for the partner, not here.
    if (r.Partner != NoRecord && CrossBand(FC.Records[r.Partner].Partner))
        return C::Band;
    if (!counts)
        return C::Dupe;
    if (r.Partner != NoRecord) {
        const TRecord &p = FC.Records[r.Partner];
        const bool locator = r.Locator == FC.Logs[p.Log].WwlId;
        const bool exchange = ExchangeRight(r, p), time = TimeRight(r, p);
        const bool call = !(r.Facts & RecordFact::BustedCall);
        return call && locator && exchange && time ? C::Ok
            : !locator                             ? C::BustedLoc
            : !exchange                            ? C::BustedExch
            : !time                                ? C::Time
                                                   : C::BustedCall;
    }
    const TLog &lx = FC.Logs[x];
    if (OtherBand(r.WorkedKey, lx.CallKey, lx.Band, r.Minute))
        return C::Band;
    if (FC.LogOf(r.WorkedKey, lx.Band) != NoRecord)
        return C::Nil;
    const auto worked = FWorkedBy.find(Key(r.WorkedKey, lx.Band));
    if (worked != FWorkedBy.end() && worked->second.Logs >= 2)
        return C::Nolog;
    return C::Unique;
}

void TMatcher::Classify()
{
    ForEachRecord(
        [this](std::uint32_t x, std::uint32_t, TRecord &r) { r.Class = Ladder(x, r, true); });
    // Of several records of one call in one period, one counts: the one paired and right, else
    // the first paired, else the first; the others that could count are dupes.
    // A record read as another band's QSO is none of this band's: never a dupe, nor another's.
    auto eligible = [this](std::size_t i) {
        return FC.Records[FSorted[i]].Class >= TQsoClass::Ok && !CrossBand(FSorted[i]);
    };
    for (std::uint32_t x = 0; x < FC.Logs.size(); ++x) {
        for (std::size_t at = FBegin[x]; at < FBegin[x + 1];) {
            // The next run of one call and one period (records in time order; those that never
            // count may lie between).
            std::size_t k = at;
            const std::size_t runEnd = RunEnd(x, at);
            while (k < runEnd && !eligible(k))
                ++k;
            std::size_t end = k;
            while (end < runEnd
                && (!eligible(end)
                    || FC.Records[FSorted[end]].Period == FC.Records[FSorted[k]].Period))
                ++end;
            at = end == k ? runEnd : end;
            std::size_t counts = end, paired = end, first = end;
            for (std::size_t i = k; i < end; ++i) {
                const TRecord &r = FC.Records[FSorted[i]];
                if (!eligible(i))
                    continue; // never counts, never a dupe
                if (r.Class == TQsoClass::Ok && counts == end)
                    counts = i;
                if (r.Partner != NoRecord && paired == end)
                    paired = i;
                if (first == end)
                    first = i;
            }
            if (counts == end)
                counts = paired != end ? paired : first;
            for (std::size_t i = k; i < end; ++i) {
                TRecord &r = FC.Records[FSorted[i]];
                if (i != counts && eligible(i))
                    r.Class = Ladder(x, r, false);
            }
        }
    }
}

bool TMatcher::Earns(TQsoClass c) const
{
    return c == TQsoClass::Ok || (c == TQsoClass::Nolog && !FOpt.NologDrop)
        || (c == TQsoClass::Unique && !FOpt.UniqueDrop);
}

// The distance and the points of a record by the points rule, worked out once per record: the
// great-circle arithmetic at extended precision was half of a run that asked for it three times.
void TMatcher::ScoreAll()
{
    constexpr std::size_t Chunk = 4096;
    for (;;) {
        const std::size_t from = FNextScored.fetch_add(Chunk);
        if (from >= FC.Records.size())
            return;
        ScoreRange(from, std::min(from + Chunk, FC.Records.size()));
    }
}

void TMatcher::ScoreRange(std::size_t from, std::size_t to)
{
    for (std::size_t i = from; i < to; ++i) {
        const TRecord &r = FC.Records[i];
        const std::optional<TQsoRules> &rules = FRules[r.Log];
        const std::string_view loc = FC.Pool.Text(r.Locator);
        if (!rules || loc.size() != 6 || !IsMaidenheadLocator(loc))
            continue;
        const TQsoScore s = rules->Score(*DecodeLocator(loc), false);
        FKm[i] = s.Km;
        FBasePoints[i] = s.Points;
    }
}

bool TMatcher::Score(std::uint32_t record, double &km, std::int64_t &points) const
{
    const TRecord &r = FC.Records[record];
    points = 0;
    if (FKm[record] < 0)
        return false;
    km = FKm[record];
    if (Earns(r.Class)) // iaru: (whole km + 1) x multiplier; vestrel: whole km x points per km
        points = FOpt.Rule == TPointsRule::Iaru
            ? std::int64_t(FBasePoints[record]) * FOpt.BandFigure(FC.Logs[r.Log].Band)
            : std::int64_t(FBasePoints[record]);
    return true;
}

void TMatcher::Total()
{
    for (std::uint32_t l = 0; l < FC.Logs.size(); ++l) {
        TLog &log = FC.Logs[l];
        if (!FC.Active(log))
            continue;
        for (std::uint32_t i = log.First; i < log.First + log.Count; ++i) {
            const TRecord &r = FC.Records[i];
            ++log.ByClass[static_cast<std::size_t>(r.Class)];
            double km = 0;
            std::int64_t points = 0;
            if (!Earns(r.Class) || !Score(i, km, points))
                continue;
            log.Points += points;
            if (r.Class == TQsoClass::Ok && km > log.OdxKm) {
                log.OdxKm = km;
                log.OdxRecord = i;
            }
        }
    }
    // Ranks per band and category, and per multi-band category over all its bands by the sum
    // of the station's logs: points descending, equal points share a rank.
    std::map<std::pair<int, std::string>, std::vector<std::uint32_t>> groups;
    std::map<std::pair<std::string, std::uint32_t>, std::int64_t> totals; // (category, call)
    for (std::uint32_t l = 0; l < FC.Logs.size(); ++l) {
        TLog &log = FC.Logs[l];
        if (log.Status != TLogStatus::Ranked)
            continue;
        const bool multi = !log.CategoryBands.empty();
        groups[{ multi ? 0 : log.Band, log.Category }].push_back(l);
        if (multi)
            totals[{ log.Category, log.CallKey }] += log.Points;
    }
    for (auto &[key, logs] : groups) {
        const bool multi = key.first == 0;
        auto score = [&](std::uint32_t l) {
            const TLog &log = FC.Logs[l];
            return multi ? totals[{ log.Category, log.CallKey }] : log.Points;
        };
        for (const std::uint32_t l : logs)
            FC.Logs[l].Total = score(l);
        std::stable_sort(logs.begin(), logs.end(), [&](std::uint32_t a, std::uint32_t b) {
            const TLog &x = FC.Logs[a], &y = FC.Logs[b];
            if (x.Total != y.Total)
                return x.Total > y.Total;
            return multi && x.CallKey < y.CallKey; // a station's logs together
        });
        std::uint32_t stations = 0;
        for (std::size_t k = 0; k < logs.size(); ++k) {
            TLog &log = FC.Logs[logs[k]];
            const TLog *before = k > 0 ? &FC.Logs[logs[k - 1]] : nullptr;
            if (before && multi && before->CallKey == log.CallKey) {
                log.Rank = before->Rank;
                continue;
            }
            ++stations;
            log.Rank = before && before->Total == log.Total ? before->Rank : stations;
        }
        for (const std::uint32_t l : logs)
            FC.Logs[l].RankOf = stations;
    }
}

std::string TMatcher::Detail(std::uint32_t record) const
{
    std::string d;
    AppendDetail(d, record);
    return d;
}

void TMatcher::AppendDetail(std::string &out, std::uint32_t record) const
{
    const TRecord &r = FC.Records[record];
    const TLog &log = FC.Logs[r.Log];
    const std::size_t start = out.size();
    auto add = [&](std::string_view what, std::string_view got, std::string_view sent) {
        if (out.size() != start)
            out += ' ';
        out += what;
        out += "got=";
        AppendSafeField(out, got);
        out += " sent=";
        AppendSafeField(out, sent);
    };
    if (r.Class == TQsoClass::Filtered) {
        // Whatever the partner logged: the rules do not score this call.
        out += "callregexp='";
        AppendSafeField(out, FOpt.Rules->CallPatternText);
        out += "' does not match ";
        AppendSafeField(out, FC.Pool.Text(r.Worked));
        return;
    }
    if (r.Partner != NoRecord) {
        const TRecord &p = FC.Records[r.Partner];
        const TLog &ly = FC.Logs[p.Log];
        if (r.Class == TQsoClass::BustedCall && ly.SuffixAdopted) {
            // The call logged may be the PCall itself: the verdict rests on the partners'
            // majority, and says so.
            add("", FC.Pool.Text(r.Worked), FC.Pool.Text(ly.CallKey));
            out += " (PCall ";
            AppendSafeField(out, FC.Pool.Text(ly.Call));
            out += " counted as ";
            AppendSafeField(out, FC.Pool.Text(ly.CallKey));
            out += ", as most partners logged it)";
        } else if (r.Class == TQsoClass::BustedCall)
            add("", FC.Pool.Text(r.Worked), FC.Pool.Text(ly.Call));
        else if (r.WorkedKey != ly.CallKey)
            add("call ", FC.Pool.Text(r.Worked), FC.Pool.Text(ly.Call));
        if (r.Locator != ly.WwlId)
            add("", FC.Pool.Text(r.Locator), ly.Wwl);
        const bool merged = p.SentNumber != 0 && r.ReceivedNumber != p.SentNumber
            && !(p.Facts & RecordFact::Malformed) && MergedExchange(r, p);
        if (merged) {
            // The verdict rests on reading the serial out of the report's field.
            if (out.size() != start)
                out += ' ';
            out += "nr-in-one-field=";
            AppendSafeField(out, FC.Pool.Text(r.ReceivedNumber ? r.ReceivedNumber : r.ReceivedRst));
        }
        // The serial's field empty and the report's holding more than a report: the serial
        // was written there, and is shown so.
        const std::string_view rst = FC.Pool.Text(r.ReceivedRst);
        const bool oneField = !merged && r.ReceivedNumber == 0 && rst.size() > 3
            && rst.find_first_not_of("0123456789") == rst.npos;
        if (!merged && r.ReceivedNumber != p.SentNumber)
            add("nr ", oneField ? rst : FC.Pool.Text(r.ReceivedNumber), FC.Pool.Text(p.SentNumber));
        if (r.ReceivedRst != p.SentRst && !merged && !oneField)
            add("rst ", FC.Pool.Text(r.ReceivedRst), FC.Pool.Text(p.SentRst));
        if (r.Mode != p.Mode) {
            const char mine = static_cast<char>(r.Mode), theirs = static_cast<char>(p.Mode);
            add("mode ", r.Mode ? std::string_view(&mine, 1) : "-",
                p.Mode ? std::string_view(&theirs, 1) : "-");
        }
        if (r.Minute != p.Minute) {
            if (out.size() != start)
                out += ' ';
            const std::int32_t dt = r.Minute - p.Minute;
            out += dt > 0 ? "dt=+" : "dt=";
            out += std::to_string(dt);
        }
        // The rules a verdict rests on: a clock read shifted, a slip the serials show.
        auto token = [&](const std::string &text) {
            if (out.size() != start)
                out += ' ';
            out += text;
        };
        if (const int h = ShiftOf(record))
            token("clock=" + std::to_string(-h * 60));
        if (const int h = ShiftOf(r.Partner))
            token("partner-clock=" + std::to_string(-h * 60));
        // A log read otherwise as a whole: in its own records and in its partners'.
        if (ly.SuffixAdopted && r.WorkedKey == ly.CallKey)
            token("partner-counted-as=" + SafeField(FC.Pool.Text(ly.CallKey)));
        if (log.SerialsSwapped)
            token("serials-swapped");
        if (ly.SerialsSwapped)
            token("partner-serials-swapped");
        if (ly.SentSerialsEmpty)
            token("partner-sent-serial-empty");
        if (log.MovedFrom)
            token("counted-on=" + std::to_string(log.Band));
        if (ly.MovedFrom)
            token("partner-counted-on=" + std::to_string(ly.Band));
        if (CrossBand(record))
            token("band=" + std::to_string(ly.Band));
        if (CrossBand(r.Partner))
            token("partner-band=" + std::to_string(ly.Band));
        if (Slip(record) && !Slip(r.Partner))
            token("slip=serial-order");
        else if (Slip(r.Partner) && !Slip(record))
            token("partner-slip=serial-order");
        if (p.Facts & RecordFact::Malformed)
            out += out.size() != start ? " partner=malformed" : "partner=malformed";
        else if ((p.Facts & RecordFact::Outside) && !(r.Facts & RecordFact::Outside))
            out += out.size() != start ? " partner=outside" : "partner=outside";
    } else if (r.Class == TQsoClass::Band) {
        out += "band=" + std::to_string(OtherBand(r.WorkedKey, log.CallKey, log.Band, r.Minute));
    }
    if (out.size() == start)
        out += '-';
}

int TMatcher::ClockOffset(std::uint32_t log, std::uint32_t &sharing, std::uint32_t &pairs) const
{
    const TLog &l = FC.Logs[log];
    std::map<int, std::vector<std::uint32_t>> hours; // offset -> the partners' logs
    pairs = 0;
    for (std::uint32_t i = l.First; i < l.First + l.Count; ++i) {
        const TRecord &r = FC.Records[i];
        if (r.Partner == NoRecord)
            continue;
        ++pairs;
        const std::int32_t dt = r.Minute - FC.Records[r.Partner].Minute;
        const int h = (dt >= 0 ? dt + 30 : dt - 30) / 60;
        if (h != 0 && std::abs(dt - h * 60) <= FOpt.ToleranceMinutes)
            hours[h].push_back(FC.Records[r.Partner].Log);
    }
    sharing = 0;
    int best = 0;
    for (auto &[h, partners] : hours) {
        const auto n = static_cast<std::uint32_t>(partners.size());
        std::sort(partners.begin(), partners.end());
        // Against one station only, the clock in error may as well be the partner's.
        if (n > sharing && std::unique(partners.begin(), partners.end()) - partners.begin() >= 2) {
            sharing = n;
            best = h;
        }
    }
    return sharing * 2 > pairs ? best : 0;
}
