// SPDX-License-Identifier: MIT
#pragma once

#include "core/Errors.h"

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// A database failure; Full() when the disk (or the size limit) has no room: nothing of the
// change was kept.
class EDatabaseError : public EVestrelError
{
public:
    EDatabaseError(const std::string &what, bool full)
        : EVestrelError(what)
        , FFull(full)
    { }
    bool Full() const { return FFull; }

private:
    bool FFull;
};

// One upload as stored.
struct TUpload
{
    std::int64_t Id = 0;
    std::int64_t Received = 0; // seconds since 1970 (UTC)
    std::string Address, Email, Sha256;
    std::int64_t Size = 0;
    std::string Call, CallKey; // PCall upper-cased, and as logs are compared
    int Band = 0;
    std::string Category;
    std::int64_t Records = 0, Claimed = 0, Computed = 0;
    bool Accepted = false; // false: refused as no log (422); it never counts
    std::string ReportJson; // the report as answered (the fields of a JSON object)
    std::optional<std::int64_t> Replaces; // the upload of the same (call, band) it replaced
    bool Counts = false; // the last accepted upload of its (call, band) (filled by queries)
};

// A mail to send about an upload.
struct TMail
{
    std::int64_t Id = 0, Upload = 0;
    std::string To;
    int Tries = 0;
    std::int64_t Next = 0; // when to try next (seconds since 1970)
    std::string State; // pending, sent, failed
    std::string Error;
};

// The committee's setting for a log (call, band).
struct TOverride
{
    bool Checklog = false;
    std::string Category; // empty: as the PSect says
};

struct THistoryEntry
{
    std::int64_t At = 0;
    std::string Member, CallKey;
    int Band = 0;
    std::int64_t Upload = 0;
    std::string Change, Value, Reason;
};

// The robot's state in one SQLite database (DIR/robot.db): write-ahead log, every change in
// one transaction committed (synchronous=FULL: on the disk, not only in the log's page cache)
// before the caller answers, statements prepared with bound values only. The database is
// checked whole (PRAGMA integrity_check) when opened and migrated by its user_version. One
// connection, one caller at a time: every method takes the lock. The log is copied into the
// database (checkpointed) by a thread of the store's own, on a second connection.
class TStore
{
public:
    // Opens or makes the database; maxBytes limits its size (none: the disk's room). Throws
    // EDatabaseError naming what failed (a database that fails its check, a newer version).
    TStore(const std::string &path, std::optional<std::int64_t> maxBytes = std::nullopt);
    ~TStore();
    TStore(const TStore &) = delete;
    TStore &operator=(const TStore &) = delete;

    // Stores an upload with its bytes (and the mail to send about it when mailTo is not empty) in
    // one transaction; fills in its id and the upload it replaces. Throws EDatabaseError.
    void AddUpload(
        TUpload &upload, std::string_view original, const std::string &mailTo, std::int64_t now);
    std::optional<TUpload> Upload(std::int64_t id);
    std::string Original(std::int64_t id);
    // The upload that counts for (callKey, band), if any.
    std::optional<std::int64_t> Counting(const std::string &callKey, int band);
    // All uploads, without their reports and bytes, newest first; Counts filled in.
    std::vector<TUpload> Uploads();
    // The uploads that count, oldest first.
    std::vector<TUpload> CountingUploads();

    std::optional<std::string> Setting(const std::string &key);
    void SetSetting(const std::string &key, const std::string &value);

    TOverride Override(const std::string &callKey, int band);
    // Changes the committee's setting and adds it to the history, in one transaction.
    void SetOverride(
        const std::string &callKey, int band, const TOverride &value, const THistoryEntry &entry);
    std::vector<THistoryEntry> History(const std::string &callKey, int band);
    std::vector<THistoryEntry> History();

    void SetPassword(const std::string &member, const std::string &hash);
    std::optional<std::string> PasswordHash(const std::string &member);

    // A cross-check run, with what vestrel-check would write on standard error and the name
    // of the folder of runs/ that holds its result set (put there before); returns its id.
    std::int64_t AddRun(std::int64_t at, const std::string &member, const std::string &messages,
        const std::string &folder);
    void Publish(std::int64_t run, std::int64_t at);
    // The last run, and the run published last.
    std::optional<std::int64_t> LastRun();
    std::optional<std::int64_t> PublishedRun();
    // A run's time, member, messages and publication time (0: not published).
    struct TRun
    {
        std::int64_t Id = 0, At = 0, Published = 0;
        std::string Member, Messages;
        std::string Folder; // in runs/
    };
    std::optional<TRun> Run(std::int64_t id);

    std::vector<TMail> Mails(); // all, newest first
    std::optional<TMail> NextMail(std::int64_t now); // the next pending one due
    void SetMail(const TMail &mail);

private:
    void Migrate();
    static int WalHook(void *store, sqlite3 *db, const char *name, int pages);
    void Checkpoints(); // the checkpointer's loop
    std::recursive_mutex FLock;
    sqlite3 *FDb = nullptr;
    sqlite3_stmt *FPrevious = nullptr, *FInsert = nullptr, *FMail = nullptr; // AddUpload's
    sqlite3 *FCheckpointDb = nullptr; // the checkpointer's own connection
    std::thread FCheckpointer;
    std::mutex FCheckpointLock;
    std::condition_variable FCheckpointWake;
    bool FCheckpointDue = false, FStopping = false;
    std::mutex FSettingsLock; // taken after FLock, never before it
    std::map<std::string, std::optional<std::string>> FSettings; // as stored; none: not there
};

// Seconds since 1970 as "2026-05-02T14:00:00Z" (UTC).
std::string IsoTime(std::int64_t seconds);
