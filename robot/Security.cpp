// SPDX-License-Identifier: MIT
#include "robot/Security.h"

#include <algorithm>
#include <sodium.h>

namespace {

std::string Hex(const unsigned char *p, std::size_t n)
{
    // sodium_bin2hex ends its text with a NUL and needs room for it: 32 bytes take a buffer of 65
    // characters, and pop_back leaves the 64 digits.
    std::string out(n * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), p, n);
    out.pop_back();
    return out;
}

} // namespace

std::string RandomToken()
{
    unsigned char buf[32];
    randombytes_buf(buf, sizeof buf);
    return Hex(buf, sizeof buf);
}

bool SameToken(std::string_view a, std::string_view b)
{
    // An empty token equals nothing, so a request with neither cookie nor field does not pass. The
    // sizes are compared first because sodium_memcmp reads a.size() bytes of both.
    return a.size() == b.size() && !a.empty() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string Sha256Hex(std::string_view bytes)
{
    unsigned char out[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(out, reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size());
    return Hex(out, sizeof out);
}

std::string HashPassword(std::string_view password)
{
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
            crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        return {};
    return out;
}

bool TPasswordChecker::Matches(const std::optional<std::string> &hash, std::string_view password)
{
    std::lock_guard lock(FLock);
    if (!hash) {
        if (FStandIn.empty())
            FStandIn = HashPassword(RandomToken());
        // Its answer is thrown away: there is no member of that name.
        const int ignored
            = crypto_pwhash_str_verify(FStandIn.c_str(), password.data(), password.size());
        static_cast<void>(ignored);
        return false;
    }
    return crypto_pwhash_str_verify(hash->c_str(), password.data(), password.size()) == 0;
}

bool TRateLimiter::Allow(
    const std::string &address, unsigned cost, std::int64_t nowMs, int &retryAfter)
{
    if (FRate == 0)
        return true;
    std::lock_guard lock(FLock);
    // Tokens come back by the millisecond: 600 a minute is 0.01 each ms, so an emptied bucket is
    // full again after 60000 ms.
    const double perMs = FRate / 60000.0;
    if (FBuckets.size() > 100000) {
        // Forget the buckets that have filled up again: they hold nothing.
        for (auto it = FBuckets.begin(); it != FBuckets.end();)
            it = it->second.Tokens + static_cast<double>(nowMs - it->second.At) * perMs >= FRate
                ? FBuckets.erase(it)
                : std::next(it);
    }
    // An address not in the table starts with a full bucket, the same state as one forgotten
    // above.
    auto [it, fresh] = FBuckets.try_emplace(address, TBucket { double(FRate), nowMs });
    TBucket &b = it->second;
    b.Tokens = std::min<double>(FRate, b.Tokens + static_cast<double>(nowMs - b.At) * perMs);
    b.At = nowMs;
    if (b.Tokens >= cost) {
        b.Tokens -= cost;
        return true;
    }
    // Rounded down, then one second more: 4 tokens against a cost of 10 at 600 a minute lack 600
    // ms, answered as 1.
    retryAfter = static_cast<int>((cost - b.Tokens) / perMs / 1000) + 1;
    return false;
}

// The caller holds FLock. A count whose window has passed is dropped here and no longer refuses.
bool TLoginThrottle::Over(const std::string &key, std::int64_t now)
{
    const auto it = FCounts.find(key);
    if (it == FCounts.end())
        return false;
    if (now - it->second.Since >= WindowSeconds) {
        FCounts.erase(it);
        return false;
    }
    return it->second.Failures >= Limit;
}

bool TLoginThrottle::Locked(const std::string &member, const std::string &address, std::int64_t now)
{
    std::lock_guard lock(FLock);
    // Looked up before the return, so that both keys are always visited and an expired count is
    // dropped from each.
    const bool account = Over("u:" + member, now);
    return Over("a:" + address, now) || account;
}

void TLoginThrottle::Failed(const std::string &member, const std::string &address, std::int64_t now)
{
    std::lock_guard lock(FLock);
    if (FCounts.size() > 100000)
        FCounts.clear();
    for (const std::string &key : { "u:" + member, "a:" + address }) {
        TCount &c = FCounts[key];
        // The window starts at the first failure and does not move with later ones: five failures
        // from second 1000 on refuse logins until 1300.
        if (c.Failures == 0 || now - c.Since >= WindowSeconds)
            c = { 0, now };
        ++c.Failures;
    }
}

void TLoginThrottle::Succeeded(const std::string &member, const std::string &address)
{
    std::lock_guard lock(FLock);
    FCounts.erase("u:" + member);
    FCounts.erase("a:" + address);
}

std::string TSessions::Create(const std::string &member, std::int64_t now)
{
    std::string token = RandomToken();
    std::lock_guard lock(FLock);
    // Idle sessions are swept at each login, so those never asked for again do not pile up.
    for (auto it = FSessions.begin(); it != FSessions.end();)
        it = now - it->second.Last > FIdle ? FSessions.erase(it) : std::next(it);
    FSessions[Sha256Hex(token)] = { member, RandomToken(), now };
    return token;
}

std::optional<TSession> TSessions::Touch(const std::string &token, std::int64_t now)
{
    if (token.size() != 64)
        return std::nullopt;
    std::lock_guard lock(FLock);
    const auto it = FSessions.find(Sha256Hex(token));
    if (it == FSessions.end())
        return std::nullopt;
    // With 1800 idle seconds, a request 1800 s after the last one still renews the session; at
    // 1801 it is gone.
    if (now - it->second.Last > FIdle) {
        FSessions.erase(it);
        return std::nullopt;
    }
    it->second.Last = now;
    return it->second;
}

void TSessions::End(const std::string &token)
{
    std::lock_guard lock(FLock);
    FSessions.erase(Sha256Hex(token));
}
