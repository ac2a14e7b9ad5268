// SPDX-License-Identifier: MIT
#pragma once

#include "check/TextPool.h"
#include "locator/Locator.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The class of a QSO record: the first in this order that applies (TMatcher::Ladder).
enum class TQsoClass : std::uint8_t {
    Malformed,
    Outside,
    Self,
    BadLoc,
    Filtered, // a call the rules' call filter does not score
    Dupe,
    Ok,
    BustedLoc,
    BustedExch,
    Time,
    BustedCall,
    Band,
    Nil,
    Nolog,
    Unique,
    Unset, // not classified yet; superseded and rejected logs' records stay so
};
constexpr std::size_t ClassCount = static_cast<std::size_t>(TQsoClass::Unset);
// The class's name as the results show it ("busted-loc", ...).
std::string_view ClassName(TQsoClass c);

constexpr std::uint32_t NoRecord = 0xFFFFFFFF;

// What is known of a record by itself, before any class is given (TRecord::Facts).
namespace RecordFact {
constexpr std::uint8_t Malformed = 1; // a field missing or unreadable
constexpr std::uint8_t Outside = 2; // its time is outside the contest's periods
constexpr std::uint8_t Timed = 4; // it has a call and a time: it can be paired
constexpr std::uint8_t BadLoc = 8; // its locator is no locator
constexpr std::uint8_t Self = 16; // the log's own call
constexpr std::uint8_t BustedCall = 32; // paired with a station near the call it logged
constexpr std::uint8_t Filtered = 64; // a call the rules' call filter leaves out
constexpr std::uint8_t Slip = 128; // its time is off its partner's where its log's serials say
} // namespace RecordFact

// One QSO record, packed: texts are ids in the contest's text pool.
struct TRecord
{
    std::int32_t Minute = 0; // minutes since 1970-01-01 00:00 UTC
    std::uint32_t Line = 0; // line number in its file
    std::uint32_t Log = 0; // index of its log
    std::uint32_t Worked = 0; // the call as logged, upper-cased and trimmed
    std::uint32_t WorkedKey = 0; // the call compared (without /P etc. with --ignore-suffix)
    std::uint32_t Locator = 0; // the locator as logged, upper-cased and trimmed
    std::uint32_t SentNumber = 0, ReceivedNumber = 0; // serials, leading zeros removed
    std::uint32_t SentRst = 0, ReceivedRst = 0;
    std::uint32_t Partner = NoRecord; // the paired record of the worked station
    std::uint8_t Mode = 0; // the mode code as logged (a byte)
    std::uint8_t Facts = 0; // RecordFact bits
    std::uint8_t Period = 0; // the contest period it falls in (1, 2, ...); 0: none
    TQsoClass Class = TQsoClass::Unset;
};

// A contest of a million records holds them all; keep them packed.
static_assert(sizeof(TRecord) <= 48, "a QSO record should stay within 48 bytes");

// Unranked: a log whose call the rules' call filter leaves out, or whose PSect names no category
// of the rules (TLog::Reason says which); it confirms, it is not ranked.
enum class TLogStatus : std::uint8_t { Ranked, Checklog, Unranked, Superseded, Rejected };

// One file read: its header, its status and the range of its records.
struct TLog
{
    std::string Path; // as found (folder + "/" + name for a folder's files)
    std::uint32_t Call = 0, CallKey = 0; // pool ids of PCall
    std::string Wwl; // PWWLo upper-cased and trimmed
    std::uint32_t WwlId = 0;
    LocatorPosition Own {};
    std::string Category; // the rules' category it falls in, else PSect upper-cased, UTF-8
    std::string Sect; // PSect upper-cased, UTF-8
    std::vector<int> CategoryBands; // the bands of a multi-band category of the rules
    bool ChecklogFile = false; // found through --checklog
    bool Used = false; // named by --use: it counts for its (call, band)
    bool SuffixAdopted = false; // counted under the form most partners logged (CallKey)
    bool SerialsSwapped = false; // its sent and received serials read the other way round
    bool SentSerialsEmpty = false; // its partners' received serials are not checked
    int MovedFrom = 0; // the band its PBand names, when it counts on another (Band)
    std::string Contest, Dates, Club, Operators; // TName, TDate, PClub, operators; UTF-8
    std::string PBand; // as written
    int Band = 0; // band key (144, 432, ...), 0 when PBand names none
    TLogStatus Status = TLogStatus::Ranked;
    std::string Reason; // why rejected or not ranked, or the file that supersedes it
    // What looks wrong in its header or columns and how it was read instead (UTF-8, not yet
    // made safe), in the order found.
    std::vector<std::string> Warnings;
    std::uint32_t First = 0, Count = 0; // its records in TContest::Records
    std::int64_t Claimed = 0; // the sum of the points the log claims

    // Results
    std::int64_t Points = 0;
    std::uint32_t Rank = 0; // 0: not ranked
    std::uint32_t RankOf = 0; // ranked logs (stations) of its band and category
    std::int64_t Total = 0; // a multi-band category's sum over the station's logs
    std::array<std::uint32_t, ClassCount> ByClass {};
    std::uint32_t OdxRecord = NoRecord;
    double OdxKm = -1;
};

// Every log of a contest and their records, in the order of the files' paths.
struct TContest
{
    TTextPool Pool;
    std::vector<TLog> Logs;
    std::vector<TRecord> Records;

    bool Active(const TLog &log) const
    {
        return log.Status == TLogStatus::Ranked || log.Status == TLogStatus::Checklog
            || log.Status == TLogStatus::Unranked;
    }
    // The bands of the active logs, each once, in ascending order.
    std::vector<int> ActiveBands() const;
    // The active log of a call key on a band; NoRecord when none.
    std::uint32_t LogOf(std::uint32_t callKey, int band) const;
    // Files the active log of (old key, band) under (new key, band) instead.
    void Rekey(std::uint32_t log, std::uint32_t oldKey, int oldBand);
    std::unordered_map<std::uint64_t, std::uint32_t> LogIndex;
};

// A call as compared: upper-cased, trimmed; with ignoreSuffix, without a trailing /P, /M, /MM,
// /A or /QRP.
std::string CallKeyText(std::string_view call, bool ignoreSuffix);
// Text upper-cased (ASCII letters) and trimmed of blanks.
std::string UpperTrim(std::string_view text);
