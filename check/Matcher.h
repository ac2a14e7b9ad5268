// SPDX-License-Identifier: MIT
#pragma once

#include "check/CheckOptions.h"
#include "check/Contest.h"
#include "core/QsoRules.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// Pairs the QSO records of a contest across its logs, gives every record of an active log its
// class and every log its points and rank.
class TMatcher
{
public:
    TMatcher(const TCheckOptions &options, TContest &contest);
    // The steps over the packed records, in this order, each reading what the earlier ones
    // set: AdoptLoggedSuffixes and BuildIndex (each active log's records sorted by worked call
    // and time), MoveMisbandedLogs and IndexBands; then, while a second thread works out the
    // distances (ScoreAll), PairLogs (records paired across logs, the smallest time difference
    // first), PairBustedCalls, ShiftClocks (and the pairing again when a clock was read
    // shifted), PairAcrossBands, FindSerialSlips, SwapSerialColumns, NoteEmptySentSerials and
    // NoteMergedExchanges, CountWorked, Classify (each record's class by Ladder, and the dupes)
    // and Total (points and ranks).
    void Run();

    // What differed in a record against its partner's and the partner's log ("got=KN16AB
    // sent=KN16AA", "dt=+7", "band=432"), texts as logged (bytes, not yet made safe); "-" when
    // nothing did.
    std::string Detail(std::uint32_t record) const;
    // Appends Detail(record) to out, made safe (SafeField).
    void AppendDetail(std::string &out, std::uint32_t record) const;
    // The distance (by the points rule) from the log's own locator to the locator as logged,
    // and the record's points by its class; false, with no km, when either is no locator.
    bool Score(std::uint32_t record, double &km, std::int64_t &points) const;

    struct TWorked
    {
        std::uint32_t Logs = 0, Qsos = 0;
    };
    // How many active logs of a band worked a call, and in how many records, busted calls left
    // out (key: call key << 32 | band).
    const std::unordered_map<std::uint64_t, TWorked> &WorkedBy() const { return FWorkedBy; }
    // The whole-hour clock offset most of a log's pairs share (hours, log minus partner), with
    // the pairs that share it and all pairs; 0 when none.
    int ClockOffset(std::uint32_t log, std::uint32_t &sharing, std::uint32_t &pairs) const;
    // The hours a record's time was shifted by (ShiftClocks), 0 when none: the time as logged
    // is its Minute plus 60 times this.
    int ShiftOf(std::uint32_t record) const;
    // The time as logged (Minute before any shift).
    std::int32_t LoggedMinute(std::uint32_t record) const;
    // Why a record's verdict rests on a rule about its partner's log (a clock read shifted, a
    // suffix adopted, serials read the other way round, a serial in the report's field ...), in
    // plain words; empty when it does not.
    std::string PartnerRule(std::uint32_t record) const;

private:
    void AdoptLoggedSuffixes();
    // Reads a log, or a stretch of it, whose paired QSOs mostly agree on a whole-hour offset
    // from their partners' (at least two, with two stations or more) shifted by it, the
    // clearest first, unless partners read shifted explain the offset; true when any was.
    bool ShiftClocks();
    // Pairs, for ShiftClocks to read only, the unpaired records of two logs that worked each
    // other a whole number of hours apart (up to the window's whole hours, within the
    // tolerance) beyond the window (FHoursApart).
    void PairHoursApart();
    // Notes the records whose own log's serial order shows their time wrong (FSlips).
    void FindSerialSlips();
    void PairAcrossBands();
    // Whether a record was read as a QSO of another band than its log's (PairAcrossBands).
    bool CrossBand(std::uint32_t record) const;
    void BuildIndex();
    void IndexBands();
    void MoveMisbandedLogs();
    void PairLogs();
    // Pairs A's records FSorted[ab, ae) with B's FSorted[bb, be): the smallest time difference
    // first, ties to the lower lines, each record once, up to the window.
    void PairByCandidates(std::size_t ab, std::size_t ae, std::size_t bb, std::size_t be);
    void PairByLayers(std::size_t ab, std::size_t ae, std::size_t bb, std::size_t be);
    // Groups up to this many record pairs are paired from a sorted list of all pairs.
    static constexpr std::uint64_t SmallGroup = 4096;
    void SwapSerialColumns();
    void NoteEmptySentSerials();
    void PairBustedCalls();
    void CountWorked();
    void Classify();
    void Total();
    // Works out the distances of the records not taken yet (FNextScored), a chunk at a time;
    // two threads may run it at once.
    void ScoreAll();
    void ScoreRange(std::size_t from, std::size_t to);
    std::atomic<std::size_t> FNextScored { 0 };

    // Calls visit(log, record index, record) for each record of an active log, log by log in
    // file order.
    template <typename Visit> void ForEachRecord(Visit visit);
    // The end of the run of log's FSorted entries that worked the call of entry k.
    std::size_t RunEnd(std::uint32_t log, std::size_t k) const
    {
        std::size_t end = k;
        while (end < FBegin[log + 1] && FSortedKey[end] == FSortedKey[k])
            ++end;
        return end;
    }
    // The records of log that worked callKey, sorted by time: [first, last) in FSorted.
    void Group(
        std::uint32_t log, std::uint32_t callKey, std::size_t &first, std::size_t &last) const;
    // The band of another log of callKey with a record of theirKey within tolerance of minute;
    // 0 when none.
    int OtherBand(
        std::uint32_t callKey, std::uint32_t theirKey, int band, std::int32_t minute) const;
    void IndexNearCalls();
    // The active logs of band whose call is near workedKey (NearCall), in log order.
    void BustedCandidates(std::uint32_t workedKey, int band, std::vector<std::uint32_t> &out);
    // The class of record r of log x: the first of TQsoClass's order that applies, from what
    // the record is and what its partner sent. counts: no other record of the same call counts
    // in its place (else it is a dupe, unless a fault of its own comes first).
    TQsoClass Ladder(std::uint32_t x, const TRecord &r, bool counts) const;
    // The serial (and with the options the report and mode) r received against what p sent.
    bool ExchangeRight(const TRecord &r, const TRecord &p) const;
    // Whether r holds what p sent with the report and the serial in one field ("59020" for 59
    // and 020), in the report's field or the serial's.
    bool MergedExchange(const TRecord &r, const TRecord &p) const;
    void NoteMergedExchanges();
    // r's time against its partner p's, within the tolerance.
    bool TimeRight(const TRecord &r, const TRecord &p) const;
    // Whether a record is a slip its own log's serial order shows (RecordFact::Slip).
    bool Slip(std::uint32_t record) const;
    // Whether a record of class c earns its points.
    bool Earns(TQsoClass c) const;

    const TCheckOptions &FOpt;
    TContest &FC;
    std::vector<std::uint32_t> FSorted; // per log, its pairable records by (call, time, line)
    std::vector<std::uint32_t> FSortedKey; // the worked call of each FSorted entry, for searching
    std::vector<std::size_t> FBegin; // FSorted range of log i: [FBegin[i], FBegin[i + 1])
    std::vector<std::optional<TQsoRules>> FRules; // per log with an own locator
    std::vector<int> FBands; // the bands of the active logs
    std::unordered_map<int, std::vector<std::uint32_t>> FBandLogs;
    std::unordered_map<std::uint64_t, TWorked> FWorkedBy;
    struct TNear
    {
        std::uint64_t Key; // NearKey of one of the log's near keys
        std::uint32_t Log;
    };
    std::vector<TNear> FNear; // sorted by key, then log

    struct TCandidate
    {
        std::int32_t Dt;
        std::uint32_t LineA, LineB, A, B;
    };
    std::vector<double> FKm; // per record, its distance; -1 when it has none (ScoreAll)
    std::vector<std::int32_t> FBasePoints; // per record, its points before the band's figure
    std::vector<TCandidate> FPairs; // PairByCandidates' list, kept for its capacity
    struct TShift
    {
        std::uint32_t First, Last; // records [First, Last] of one log
        int Hours; // the log's clock was this many hours ahead: its times read this much earlier
    };
    std::vector<TShift> FShifts; // in record order
    std::vector<std::uint32_t> FHoursApart; // the records PairHoursApart paired, until unpaired
    std::vector<std::uint32_t> FCrossBand; // sorted: records read as another band's QSOs
    // Sorted: the records whose log's serial order convicts them (marked RecordFact::Slip too).
    std::vector<std::uint32_t> FSlips;
};
