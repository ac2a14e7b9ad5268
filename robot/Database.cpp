// SPDX-License-Identifier: MIT
#include "robot/Database.h"

#include <ctime>
#include <sqlite3.h>

namespace {

[[noreturn]] void Fail(sqlite3 *db, int rc, const std::string &what)
{
    const int primary = rc & 0xFF;
    throw EDatabaseError(
        what + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)), primary == SQLITE_FULL);
}

// One prepared statement; values are bound, never written into the SQL.
class TStatement
{
public:
    TStatement(sqlite3 *db, const char *sql)
        : FDb(db)
    {
        const int rc = sqlite3_prepare_v2(db, sql, -1, &FStmt, nullptr);
        if (rc != SQLITE_OK)
            Fail(db, rc, "prepare");
    }
    // A statement of the connection's own, prepared at its first use and kept in kept (the
    // caller finalizes it): an upload's statements are not compiled again for every upload.
    TStatement(sqlite3 *db, const char *sql, sqlite3_stmt *&kept)
        : FDb(db)
        , FKept(true)
    {
        if (!kept) {
            const int rc
                = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &kept, nullptr);
            if (rc != SQLITE_OK)
                Fail(db, rc, "prepare");
        }
        FStmt = kept;
    }
    ~TStatement()
    {
        if (FKept) {
            sqlite3_reset(FStmt);
            sqlite3_clear_bindings(FStmt);
        } else
            sqlite3_finalize(FStmt);
    }
    TStatement(const TStatement &) = delete;
    TStatement &operator=(const TStatement &) = delete;

    TStatement &Bind(int i, std::int64_t v)
    {
        Check(sqlite3_bind_int64(FStmt, i, v));
        return *this;
    }
    TStatement &Bind(int i, std::string_view text)
    {
        Check(
            sqlite3_bind_text64(FStmt, i, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
        return *this;
    }
    TStatement &Bind(int i, const std::string &text) { return Bind(i, std::string_view(text)); }
    TStatement &Bind(int i, const char *text) { return Bind(i, std::string_view(text)); }
    TStatement &BindBlob(int i, std::string_view bytes)
    {
        Check(sqlite3_bind_blob64(FStmt, i, bytes.data(), bytes.size(), SQLITE_TRANSIENT));
        return *this;
    }
    TStatement &BindNull(int i)
    {
        Check(sqlite3_bind_null(FStmt, i));
        return *this;
    }
    // True with a row, false when done.
    bool Step()
    {
        const int rc = sqlite3_step(FStmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        Fail(FDb, rc, "step");
    }
    void Run()
    {
        while (Step()) { }
    }
    std::int64_t Int(int c) { return sqlite3_column_int64(FStmt, c); }
    bool Null(int c) { return sqlite3_column_type(FStmt, c) == SQLITE_NULL; }
    std::string Text(int c)
    {
        const auto *p = reinterpret_cast<const char *>(sqlite3_column_blob(FStmt, c));
        return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(FStmt, c)))
                 : std::string();
    }

private:
    void Check(int rc)
    {
        if (rc != SQLITE_OK)
            Fail(FDb, rc, "bind");
    }
    sqlite3 *FDb;
    sqlite3_stmt *FStmt = nullptr;
    bool FKept = false;
};

void Exec(sqlite3 *db, const char *sql)
{
    char *err = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        const std::string msg = err ? err : sqlite3_errstr(rc);
        sqlite3_free(err);
        throw EDatabaseError(msg, (rc & 0xFF) == SQLITE_FULL);
    }
}

// A write transaction, taken at once (BEGIN IMMEDIATE), rolled back unless committed.
class TTransaction
{
public:
    explicit TTransaction(sqlite3 *db)
        : FDb(db)
    {
        Exec(db, "BEGIN IMMEDIATE");
    }
    ~TTransaction()
    {
        if (!FDone)
            sqlite3_exec(FDb, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    TTransaction(const TTransaction &) = delete;
    TTransaction &operator=(const TTransaction &) = delete;
    void Commit()
    {
        Exec(FDb, "COMMIT");
        FDone = true;
    }

private:
    sqlite3 *FDb;
    bool FDone = false;
};

constexpr const char *UploadColumns
    = "id, received, address, email, sha256, size, call, callkey, band, category, records, "
      "claimed, computed, accepted, replaces";

TUpload UploadRow(TStatement &s)
{
    TUpload u;
    u.Id = s.Int(0);
    u.Received = s.Int(1);
    u.Address = s.Text(2);
    u.Email = s.Text(3);
    u.Sha256 = s.Text(4);
    u.Size = s.Int(5);
    u.Call = s.Text(6);
    u.CallKey = s.Text(7);
    u.Band = static_cast<int>(s.Int(8));
    u.Category = s.Text(9);
    u.Records = s.Int(10);
    u.Claimed = s.Int(11);
    u.Computed = s.Int(12);
    u.Accepted = s.Int(13) != 0;
    if (!s.Null(14))
        u.Replaces = s.Int(14);
    return u;
}

THistoryEntry HistoryRow(TStatement &s)
{
    THistoryEntry h;
    h.At = s.Int(0);
    h.Member = s.Text(1);
    h.CallKey = s.Text(2);
    h.Band = static_cast<int>(s.Int(3));
    h.Upload = s.Int(4);
    h.Change = s.Text(5);
    h.Value = s.Text(6);
    h.Reason = s.Text(7);
    return h;
}

} // namespace

std::string IsoTime(std::int64_t seconds)
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm {};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

TStore::TStore(const std::string &path, std::optional<std::int64_t> maxBytes)
{
    const int rc = sqlite3_open_v2(path.c_str(), &FDb,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_FULLMUTEX,
        nullptr);
    if (rc != SQLITE_OK) {
        const std::string msg = FDb ? sqlite3_errmsg(FDb) : sqlite3_errstr(rc);
        sqlite3_close(FDb);
        FDb = nullptr;
        throw EDatabaseError(path + ": " + msg, false);
    }
    try {
        sqlite3_busy_timeout(FDb, 5000);
        // WAL: readers never wait for the writer, and a crash at any moment leaves the last
        // committed transaction. FULL syncs the log at each commit, so that an answered upload
        // also survives a power cut (NORMAL would keep it through a crash of the robot only).
        Exec(FDb, "PRAGMA journal_mode=WAL");
        Exec(FDb, "PRAGMA synchronous=FULL");
        Exec(FDb, "PRAGMA foreign_keys=ON");
        {
            TStatement check(FDb, "PRAGMA integrity_check");
            std::string result;
            while (check.Step())
                result += check.Text(0) + "\n";
            if (result != "ok\n")
                throw EDatabaseError(
                    path + ": the database fails its integrity check: " + result, false);
        }
        Migrate();
        if (maxBytes) {
            TStatement pageSize(FDb, "PRAGMA page_size");
            pageSize.Step();
            const std::int64_t pages = *maxBytes / std::max<std::int64_t>(pageSize.Int(0), 512);
            // A pragma takes no bound value; the number is the robot's own.
            TStatement limit(FDb, ("PRAGMA max_page_count=" + std::to_string(pages)).c_str());
            limit.Run();
        }
        // The checkpoints' connection, with the same durability (a checkpoint syncs the
        // database before the log is started again).
        const int crc = sqlite3_open_v2(path.c_str(), &FCheckpointDb,
            SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_FULLMUTEX, nullptr);
        if (crc != SQLITE_OK)
            Fail(FCheckpointDb, crc, "open");
        sqlite3_busy_timeout(FCheckpointDb, 5000);
        Exec(FCheckpointDb, "PRAGMA synchronous=FULL");
        sqlite3_wal_autocheckpoint(FCheckpointDb, 0);
        sqlite3_wal_hook(FDb, &TStore::WalHook, this);
        FCheckpointer = std::thread([this] { Checkpoints(); });
    } catch (const EDatabaseError &e) {
        sqlite3_close(FCheckpointDb);
        FCheckpointDb = nullptr;
        sqlite3_close(FDb);
        FDb = nullptr;
        const std::string what = e.what();
        throw EDatabaseError(what.rfind(path, 0) == 0 ? what : path + ": " + what, e.Full());
    }
}

TStore::~TStore()
{
    {
        std::lock_guard lock(FCheckpointLock);
        FStopping = true;
    }
    FCheckpointWake.notify_all();
    if (FCheckpointer.joinable())
        FCheckpointer.join();
    sqlite3_close(FCheckpointDb);
    for (sqlite3_stmt *s : { FPrevious, FInsert, FMail })
        sqlite3_finalize(s);
    sqlite3_close(FDb);
}

int TStore::WalHook(void *store, sqlite3 *, const char *, int pages)
{
    // As SQLite's own automatic checkpoint would, at a thousand pages in the log; but on a
    // thread and a connection of its own, so that the upload that filled the log neither waits
    // for the copy nor holds the lock that the next uploads wait for meanwhile.
    if (pages >= 1000) {
        auto *self = static_cast<TStore *>(store);
        {
            std::lock_guard lock(self->FCheckpointLock);
            self->FCheckpointDue = true;
        }
        self->FCheckpointWake.notify_one();
    }
    return SQLITE_OK;
}

void TStore::Checkpoints()
{
    std::unique_lock lock(FCheckpointLock);
    for (;;) {
        FCheckpointWake.wait(lock, [this] { return FCheckpointDue || FStopping; });
        if (FStopping)
            return;
        FCheckpointDue = false;
        lock.unlock();
        // PASSIVE: copies what is committed without waiting for a writer or a reader; the log
        // starts again from its beginning at the next write once everything was copied. A
        // checkpoint that fails leaves the log as it was (and is tried again when it grows).
        sqlite3_wal_checkpoint_v2(
            FCheckpointDb, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        lock.lock();
    }
}

void TStore::Migrate()
{
    // Each step moves user_version one forward, in its own transaction.
    static constexpr const char *Steps[] = {
        // 1: the first schema.
        "CREATE TABLE uploads ("
        " id INTEGER PRIMARY KEY,"
        " received INTEGER NOT NULL,"
        " address TEXT NOT NULL,"
        " email TEXT NOT NULL,"
        " sha256 TEXT NOT NULL,"
        " size INTEGER NOT NULL,"
        " original BLOB NOT NULL,"
        " call TEXT NOT NULL,"
        " callkey TEXT NOT NULL,"
        " band INTEGER NOT NULL,"
        " category TEXT NOT NULL,"
        " records INTEGER NOT NULL,"
        " claimed INTEGER NOT NULL,"
        " computed INTEGER NOT NULL,"
        " accepted INTEGER NOT NULL,"
        " report_json TEXT NOT NULL,"
        " report_html TEXT NOT NULL,"
        " replaces INTEGER REFERENCES uploads(id));"
        "CREATE INDEX uploads_log ON uploads(callkey, band, accepted, id);"
        "CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
        "CREATE TABLE overrides ("
        " callkey TEXT NOT NULL, band INTEGER NOT NULL,"
        " checklog INTEGER NOT NULL, category TEXT NOT NULL,"
        " PRIMARY KEY (callkey, band));"
        "CREATE TABLE history ("
        " id INTEGER PRIMARY KEY, at INTEGER NOT NULL, member TEXT NOT NULL,"
        " callkey TEXT NOT NULL, band INTEGER NOT NULL, upload INTEGER NOT NULL,"
        " change TEXT NOT NULL, value TEXT NOT NULL, reason TEXT NOT NULL);"
        "CREATE TABLE members (name TEXT PRIMARY KEY, hash TEXT NOT NULL);"
        "CREATE TABLE runs ("
        " id INTEGER PRIMARY KEY, at INTEGER NOT NULL, member TEXT NOT NULL,"
        " published INTEGER, messages TEXT NOT NULL);"
        "CREATE TABLE mails ("
        " id INTEGER PRIMARY KEY, upload INTEGER NOT NULL REFERENCES uploads(id),"
        " address TEXT NOT NULL, tries INTEGER NOT NULL, next INTEGER NOT NULL,"
        " state TEXT NOT NULL, error TEXT NOT NULL);",
        // 2: each run's result set in a folder named before the run is stored, so that a run
        // in the table always has its files.
        "ALTER TABLE runs ADD COLUMN folder TEXT NOT NULL DEFAULT '';",
        // 3: a report's page is made from the original when shown, not stored a second time.
        "ALTER TABLE uploads DROP COLUMN report_html;",
    };
    constexpr int Latest = static_cast<int>(sizeof Steps / sizeof Steps[0]);
    TStatement version(FDb, "PRAGMA user_version");
    version.Step();
    int v = static_cast<int>(version.Int(0));
    if (v > Latest)
        throw EDatabaseError("the database is of a newer version (" + std::to_string(v)
                + ") than this vestrel-robot reads (" + std::to_string(Latest) + ")",
            false);
    for (; v < Latest; ++v) {
        TTransaction t(FDb);
        Exec(FDb, Steps[v]);
        Exec(FDb, ("PRAGMA user_version=" + std::to_string(v + 1)).c_str());
        t.Commit();
    }
}

void TStore::AddUpload(
    TUpload &u, std::string_view original, const std::string &mailTo, std::int64_t now)
{
    std::lock_guard lock(FLock);
    TTransaction t(FDb);
    u.Replaces.reset();
    if (u.Accepted) {
        TStatement prev(FDb,
            "SELECT id FROM uploads WHERE callkey = ? AND band = ? AND accepted = 1 "
            "ORDER BY id DESC LIMIT 1",
            FPrevious);
        prev.Bind(1, u.CallKey).Bind(2, std::int64_t(u.Band));
        if (prev.Step())
            u.Replaces = prev.Int(0);
    }
    TStatement s(FDb,
        "INSERT INTO uploads (received, address, email, sha256, size, original, call, callkey, "
        "band, category, records, claimed, computed, accepted, report_json, replaces) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        FInsert);
    s.Bind(1, u.Received).Bind(2, u.Address).Bind(3, u.Email).Bind(4, u.Sha256);
    s.Bind(5, u.Size).BindBlob(6, original);
    s.Bind(7, u.Call).Bind(8, u.CallKey).Bind(9, std::int64_t(u.Band)).Bind(10, u.Category);
    s.Bind(11, u.Records).Bind(12, u.Claimed).Bind(13, u.Computed);
    s.Bind(14, std::int64_t(u.Accepted)).Bind(15, u.ReportJson);
    if (u.Replaces)
        s.Bind(16, *u.Replaces);
    else
        s.BindNull(16);
    s.Run();
    u.Id = sqlite3_last_insert_rowid(FDb);
    if (!mailTo.empty()) {
        TStatement m(FDb,
            "INSERT INTO mails (upload, address, tries, next, state, error) "
            "VALUES (?, ?, 0, ?, 'pending', '')",
            FMail);
        m.Bind(1, u.Id).Bind(2, mailTo).Bind(3, now);
        m.Run();
    }
    t.Commit();
}

std::optional<TUpload> TStore::Upload(std::int64_t id)
{
    std::lock_guard lock(FLock);
    TStatement s(FDb,
        (std::string("SELECT ") + UploadColumns
            + ", report_json FROM uploads "
              "WHERE id = ?")
            .c_str());
    s.Bind(1, id);
    if (!s.Step())
        return std::nullopt;
    TUpload u = UploadRow(s);
    u.ReportJson = s.Text(15);
    if (u.Accepted) {
        const std::optional<std::int64_t> c = Counting(u.CallKey, u.Band);
        u.Counts = c && *c == u.Id;
    }
    return u;
}

std::string TStore::Original(std::int64_t id)
{
    std::lock_guard lock(FLock);
    TStatement s(FDb, "SELECT original FROM uploads WHERE id = ?");
    s.Bind(1, id);
    return s.Step() ? s.Text(0) : std::string();
}

std::optional<std::int64_t> TStore::Counting(const std::string &callKey, int band)
{
    std::lock_guard lock(FLock);
    TStatement s(FDb,
        "SELECT id FROM uploads WHERE callkey = ? AND band = ? AND accepted = 1 "
        "ORDER BY id DESC LIMIT 1");
    s.Bind(1, callKey).Bind(2, std::int64_t(band));
    if (s.Step())
        return s.Int(0);
    return std::nullopt;
}

std::vector<TUpload> TStore::Uploads()
{
    std::lock_guard lock(FLock);
    TStatement s(FDb,
        (std::string("SELECT ") + UploadColumns
            + ", (accepted = 1 AND id = (SELECT MAX(id) FROM uploads v WHERE v.callkey = "
              "uploads.callkey AND v.band = uploads.band AND v.accepted = 1)) FROM uploads "
              "ORDER BY id DESC")
            .c_str());
    std::vector<TUpload> out;
    while (s.Step()) {
        out.push_back(UploadRow(s));
        out.back().Counts = s.Int(15) != 0;
    }
    return out;
}

std::vector<TUpload> TStore::CountingUploads()
{
    std::lock_guard lock(FLock);
    TStatement s(FDb,
        (std::string("SELECT ") + UploadColumns
            + " FROM uploads WHERE id IN (SELECT MAX(id) FROM uploads WHERE accepted = 1 "
              "GROUP BY callkey, band) ORDER BY id")
            .c_str());
    std::vector<TUpload> out;
    while (s.Step()) {
        out.push_back(UploadRow(s));
        out.back().Counts = true;
    }
    return out;
}

std::optional<std::string> TStore::Setting(const std::string &key)
{
    // Every upload asks whether uploads are open: the settings are kept in memory too (this
    // connection alone writes them), so that the question never waits for another upload's
    // commit.
    {
        std::lock_guard cached(FSettingsLock);
        if (const auto it = FSettings.find(key); it != FSettings.end())
            return it->second;
    }
    std::lock_guard lock(FLock);
    TStatement s(FDb, "SELECT value FROM settings WHERE key = ?");
    s.Bind(1, key);
    std::optional<std::string> value;
    if (s.Step())
        value = s.Text(0);
    std::lock_guard cached(FSettingsLock);
    FSettings[key] = value;
    return value;
}

void TStore::SetSetting(const std::string &key, const std::string &value)
{
    std::lock_guard lock(FLock);
    TTransaction t(FDb);
    TStatement s(FDb, "INSERT OR REPLACE INTO settings (key, value) VALUES (?, ?)");
    s.Bind(1, key).Bind(2, value);
    s.Run();
    t.Commit();
    std::lock_guard cached(FSettingsLock);
    FSettings[key] = value;
}

TOverride TStore::Override(const std::string &callKey, int band)
{
    std::lock_guard lock(FLock);
    TStatement s(FDb, "SELECT checklog, category FROM overrides WHERE callkey = ? AND band = ?");
    s.Bind(1, callKey).Bind(2, std::int64_t(band));
    TOverride o;
    if (s.Step()) {
        o.Checklog = s.Int(0) != 0;
        o.Category = s.Text(1);
    }
    return o;
}

void TStore::SetOverride(
    const std::string &callKey, int band, const TOverride &value, const THistoryEntry &entry)
{
    std::lock_guard lock(FLock);
    TTransaction t(FDb);
    TStatement s(FDb,
        "INSERT OR REPLACE INTO overrides (callkey, band, checklog, category) VALUES (?, ?, ?, ?)");
    s.Bind(1, callKey).Bind(2, std::int64_t(band)).Bind(3, std::int64_t(value.Checklog));
    s.Bind(4, value.Category);
    s.Run();
    TStatement a(FDb,
        "INSERT INTO history (at, member, callkey, band, upload, change, value, reason) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    a.Bind(1, entry.At).Bind(2, entry.Member).Bind(3, callKey).Bind(4, std::int64_t(band));
    a.Bind(5, entry.Upload).Bind(6, entry.Change).Bind(7, entry.Value).Bind(8, entry.Reason);
    a.Run();
    t.Commit();
}

std::vector<THistoryEntry> TStore::History(const std::string &callKey, int band)
{
    std::lock_guard lock(FLock);
    TStatement s(FDb,
        "SELECT at, member, callkey, band, upload, change, value, reason FROM history "
        "WHERE callkey = ? AND band = ? ORDER BY id");
    s.Bind(1, callKey).Bind(2, std::int64_t(band));
    std::vector<THistoryEntry> out;
    while (s.Step())
        out.push_back(HistoryRow(s));
    return out;
}

std::vector<THistoryEntry> TStore::History()
{
    std::lock_guard lock(FLock);
    TStatement s(FDb,
        "SELECT at, member, callkey, band, upload, change, value, reason FROM history "
        "ORDER BY id");
    std::vector<THistoryEntry> out;
    while (s.Step())
        out.push_back(HistoryRow(s));
    return out;
}

void TStore::SetPassword(const std::string &member, const std::string &hash)
{
    std::lock_guard lock(FLock);
    TTransaction t(FDb);
    TStatement s(FDb, "INSERT OR REPLACE INTO members (name, hash) VALUES (?, ?)");
    s.Bind(1, member).Bind(2, hash);
    s.Run();
    t.Commit();
}

std::optional<std::string> TStore::PasswordHash(const std::string &member)
{
    std::lock_guard lock(FLock);
    TStatement s(FDb, "SELECT hash FROM members WHERE name = ?");
    s.Bind(1, member);
    if (s.Step())
        return s.Text(0);
    return std::nullopt;
}

std::int64_t TStore::AddRun(std::int64_t at, const std::string &member, const std::string &messages,
    const std::string &folder)
{
    std::lock_guard lock(FLock);
    TTransaction t(FDb);
    TStatement s(FDb,
        "INSERT INTO runs (at, member, published, messages, folder) VALUES (?, ?, NULL, ?, ?)");
    s.Bind(1, at).Bind(2, member).Bind(3, messages).Bind(4, folder);
    s.Run();
    const std::int64_t run = sqlite3_last_insert_rowid(FDb);
    t.Commit();
    return run;
}

void TStore::Publish(std::int64_t run, std::int64_t at)
{
    std::lock_guard lock(FLock);
    TTransaction t(FDb);
    TStatement s(FDb, "UPDATE runs SET published = ? WHERE id = ?");
    s.Bind(1, at).Bind(2, run);
    s.Run();
    t.Commit();
}

std::optional<std::int64_t> TStore::LastRun()
{
    std::lock_guard lock(FLock);
    TStatement s(FDb, "SELECT MAX(id) FROM runs");
    if (s.Step() && !s.Null(0))
        return s.Int(0);
    return std::nullopt;
}

std::optional<std::int64_t> TStore::PublishedRun()
{
    std::lock_guard lock(FLock);
    TStatement s(FDb,
        "SELECT id FROM runs WHERE published IS NOT NULL ORDER BY published DESC, id DESC "
        "LIMIT 1");
    if (s.Step())
        return s.Int(0);
    return std::nullopt;
}

std::optional<TStore::TRun> TStore::Run(std::int64_t id)
{
    std::lock_guard lock(FLock);
    TStatement s(FDb,
        "SELECT id, at, IFNULL(published, 0), member, messages, folder FROM runs WHERE id = ?");
    s.Bind(1, id);
    if (!s.Step())
        return std::nullopt;
    return TRun { s.Int(0), s.Int(1), s.Int(2), s.Text(3), s.Text(4), s.Text(5) };
}

std::vector<TMail> TStore::Mails()
{
    std::lock_guard lock(FLock);
    TStatement s(
        FDb, "SELECT id, upload, address, tries, next, state, error FROM mails ORDER BY id DESC");
    std::vector<TMail> out;
    while (s.Step())
        out.push_back({ s.Int(0), s.Int(1), s.Text(2), static_cast<int>(s.Int(3)), s.Int(4),
            s.Text(5), s.Text(6) });
    return out;
}

std::optional<TMail> TStore::NextMail(std::int64_t now)
{
    std::lock_guard lock(FLock);
    TStatement s(FDb,
        "SELECT id, upload, address, tries, next, state, error FROM mails "
        "WHERE state = 'pending' AND next <= ? ORDER BY next, id LIMIT 1");
    s.Bind(1, now);
    if (s.Step())
        return TMail { s.Int(0), s.Int(1), s.Text(2), static_cast<int>(s.Int(3)), s.Int(4),
            s.Text(5), s.Text(6) };
    return std::nullopt;
}

void TStore::SetMail(const TMail &m)
{
    std::lock_guard lock(FLock);
    TTransaction t(FDb);
    TStatement s(FDb, "UPDATE mails SET tries = ?, next = ?, state = ?, error = ? WHERE id = ?");
    s.Bind(1, std::int64_t(m.Tries)).Bind(2, m.Next).Bind(3, m.State).Bind(4, m.Error);
    s.Bind(5, m.Id);
    s.Run();
    t.Commit();
}
