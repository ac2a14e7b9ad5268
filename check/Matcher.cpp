// SPDX-License-Identifier: MIT
#include "check/Matcher.h"

#include "core/SafeText.h"

#include <algorithm>
#include <cstdlib>
#include <map>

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
    PairLogs();
    PairBustedCalls();
    SwapSerialColumns();
    NoteEmptySentSerials();
    CountWorked();
    Classify();
    Total();
}

// A header that names the station without the suffix it used on air (YO5OJC where partners
// logged YO5OJC/P), or with one it did not use, would cost every partner the QSO: when most of
// the records that name the station use one other form, the log counts under that form.
void TMatcher::AdoptLoggedSuffixes()
{
    std::unordered_map<std::uint64_t, std::uint32_t> logged; // (worked key, band) -> records
    std::unordered_map<std::string_view, std::vector<std::uint32_t>> forms; // base -> keys
    for (const TLog &log : FC.Logs) {
        if (!FC.Active(log))
            continue;
        for (std::uint32_t i = log.First; i < log.First + log.Count; ++i) {
            const TRecord &r = FC.Records[i];
            if (!(r.Facts & RecordFact::Timed))
                continue;
            if (logged[Key(r.WorkedKey, log.Band)]++ == 0)
                forms[SuffixBase(FC.Pool.Text(r.WorkedKey))].push_back(r.WorkedKey);
        }
    }
    for (std::uint32_t x = 0; x < FC.Logs.size(); ++x) {
        TLog &lx = FC.Logs[x];
        if (!FC.Active(lx))
            continue;
        const auto count = [&](std::uint32_t key) {
            const auto it = logged.find(Key(key, lx.Band));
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
        FC.Rekey(x, old, lx.Band);
    }
}

void TMatcher::BuildIndex()
{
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

const std::vector<std::uint32_t> &TMatcher::BustedCandidates(std::uint32_t workedKey, int band)
{
    const auto [it, added] = FCandidates.try_emplace(Key(workedKey, band));
    if (added) {
        const std::string_view logged = FC.Pool.Text(workedKey);
        for (const std::uint32_t z : FBandLogs[band])
            if (NearCall(logged, FC.Pool.Text(FC.Logs[z].CallKey)))
                it->second.push_back(z);
    }
    return it->second;
}

void TMatcher::PairBustedCalls()
{
    ForEachRecord([this](std::uint32_t x, std::uint32_t i, TRecord &r) {
        if (r.Partner != NoRecord || !(r.Facts & RecordFact::Timed) || (r.Facts & RecordFact::Self))
            return;
        const TLog &lx = FC.Logs[x];
        std::uint32_t best = NoRecord;
        std::int32_t bestDt = 0;
        for (const std::uint32_t z : BustedCandidates(r.WorkedKey, lx.Band)) {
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
    return r.ReceivedNumber == p.SentNumber && (!FOpt.CheckRst || r.ReceivedRst == p.SentRst)
        && (!FOpt.CheckMode || r.Mode == p.Mode);
}

bool TMatcher::TimeRight(const TRecord &r, const TRecord &p) const
{
    // A partner's record outside the contest's period while this one is inside: the partner's
    // clock is the one in error.
    return std::abs(r.Minute - p.Minute) <= FOpt.ToleranceMinutes
        || ((p.Facts & RecordFact::Outside) && !(r.Facts & RecordFact::Outside));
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
    auto eligible = [this](std::size_t i) { return FC.Records[FSorted[i]].Class >= TQsoClass::Ok; };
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
                if (r.Class < TQsoClass::Ok)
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
                if (i != counts && r.Class >= TQsoClass::Ok)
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

bool TMatcher::Score(std::uint32_t record, double &km, std::int64_t &points) const
{
    const TRecord &r = FC.Records[record];
    points = 0;
    const std::optional<TQsoRules> &rules = FRules[r.Log];
    const std::string_view loc = FC.Pool.Text(r.Locator);
    if (!rules || loc.size() != 6 || !IsMaidenheadLocator(loc))
        return false;
    const TQsoScore s = rules->Score(*DecodeLocator(loc), false);
    km = s.Km;
    if (Earns(r.Class)) // iaru: (whole km + 1) x multiplier; vestrel: whole km x points per km
        points = FOpt.Rule == TPointsRule::Iaru
            ? std::int64_t(s.Points) * FOpt.BandFigure(FC.Logs[r.Log].Band)
            : std::int64_t(s.Points);
    return true;
}

void TMatcher::Total()
{
    for (TLog &log : FC.Logs) {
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
    if (r.Partner != NoRecord) {
        const TRecord &p = FC.Records[r.Partner];
        const TLog &ly = FC.Logs[p.Log];
        if (r.Class == TQsoClass::BustedCall)
            add("", FC.Pool.Text(r.Worked), FC.Pool.Text(ly.Call));
        else if (r.WorkedKey != ly.CallKey)
            add("call ", FC.Pool.Text(r.Worked), FC.Pool.Text(ly.Call));
        if (r.Locator != ly.WwlId)
            add("", FC.Pool.Text(r.Locator), ly.Wwl);
        if (r.ReceivedNumber != p.SentNumber)
            add("nr ", FC.Pool.Text(r.ReceivedNumber), FC.Pool.Text(p.SentNumber));
        if (r.ReceivedRst != p.SentRst)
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
    std::map<int, std::uint32_t> hours;
    pairs = 0;
    for (std::uint32_t i = l.First; i < l.First + l.Count; ++i) {
        const TRecord &r = FC.Records[i];
        if (r.Partner == NoRecord)
            continue;
        ++pairs;
        const std::int32_t dt = r.Minute - FC.Records[r.Partner].Minute;
        const int h = (dt >= 0 ? dt + 30 : dt - 30) / 60;
        if (h != 0 && std::abs(dt - h * 60) <= FOpt.ToleranceMinutes)
            ++hours[h];
    }
    sharing = 0;
    int best = 0;
    for (const auto &[h, n] : hours)
        if (n > sharing) {
            sharing = n;
            best = h;
        }
    return sharing * 2 > pairs ? best : 0;
}
