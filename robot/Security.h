// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

// 32 random bytes from the system's generator (libsodium) as 64 hex digits.
std::string RandomToken();
// Whether two tokens are equal, in a time that does not depend on where they differ.
bool SameToken(std::string_view a, std::string_view b);
// The SHA-256 of bytes as 64 lower-case hex digits.
std::string Sha256Hex(std::string_view bytes);
// An Argon2id hash of a password (libsodium's crypto_pwhash_str, its interactive limits: 64 MiB
// and about a tenth of a second); empty when the memory for it cannot be had.
std::string HashPassword(std::string_view password);

// The checks of passwords against their hashes, one at a time: each takes 64 MiB, and logins
// tried side by side must not multiply that.
class TPasswordChecker
{
public:
    // Whether password matches a hash made by HashPassword. Without a hash (no such member)
    // the check is made against a hash of its own all the same, so that the time taken does not
    // tell which names are members; the answer is then false.
    bool Matches(const std::optional<std::string> &hash, std::string_view password);

private:
    std::mutex FLock;
    std::string FStandIn; // made at the first check without a hash
};

// Requests per address: a bucket of rate tokens a minute, refilled evenly; an upload costs
// more than a page. Bounded: the table forgets full buckets when it grows large.
class TRateLimiter
{
public:
    explicit TRateLimiter(unsigned perMinute)
        : FRate(perMinute)
    { }
    // Whether the address may go on now; else retryAfter is the seconds to wait.
    bool Allow(const std::string &address, unsigned cost, std::int64_t nowMs, int &retryAfter);

private:
    struct TBucket
    {
        double Tokens;
        std::int64_t At;
    };
    unsigned FRate;
    std::mutex FLock;
    std::map<std::string, TBucket> FBuckets;
};

// Failed logins per account and per address: after Limit failures within the window, logins
// for the account or from the address are refused until the window has passed.
class TLoginThrottle
{
public:
    static constexpr int Limit = 5;
    static constexpr std::int64_t WindowSeconds = 300;
    bool Locked(const std::string &member, const std::string &address, std::int64_t now);
    void Failed(const std::string &member, const std::string &address, std::int64_t now);
    void Succeeded(const std::string &member, const std::string &address);

private:
    struct TCount
    {
        int Failures = 0;
        std::int64_t Since = 0;
    };
    bool Over(const std::string &key, std::int64_t now);
    std::mutex FLock;
    std::map<std::string, TCount> FCounts;
};

// A committee member's session: its CSRF token, ended after idle seconds without a request.
struct TSession
{
    std::string Member, Csrf;
    std::int64_t Last = 0;
};

// The sessions of the committee, in memory (a restart logs everyone out). Tokens are kept as
// their SHA-256 only.
class TSessions
{
public:
    explicit TSessions(std::int64_t idleSeconds)
        : FIdle(idleSeconds)
    { }
    // A new session for member; returns its token (the cookie's value).
    std::string Create(const std::string &member, std::int64_t now);
    // The session of token, its idle time renewed; none when there is none or it has expired.
    std::optional<TSession> Touch(const std::string &token, std::int64_t now);
    void End(const std::string &token);

private:
    std::int64_t FIdle;
    std::mutex FLock;
    std::map<std::string, TSession> FSessions;
};
