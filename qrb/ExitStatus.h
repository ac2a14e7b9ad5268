// SPDX-License-Identifier: MIT
#pragma once

// vestrel-qrb's exit statuses. When several conditions hold, the status is the first of
// Usage, Unscored, ClaimsDiffer, NotLocator that applies.
enum TExitStatus : int {
    ExitOk = 0, // everything scored (and, for logs, every claim agrees)
    ExitUnscored = 1, // a correspondent, record or file could not be scored (named on stderr)
    ExitUsage = 2, // a bad option or value, or no own locator or settings file: nothing done
    ExitNotLocator = 3, // a text outside AA00AA..RR99XX was computed as given (named on stderr)
    ExitClaimsDiffer = 4, // every record scored, but some claimed points differ from ours
};

// The status that reports both a and b.
constexpr int CombineStatus(int a, int b)
{
    constexpr int Order[] = { ExitUsage, ExitUnscored, ExitClaimsDiffer, ExitNotLocator };
    for (int s : Order)
        if (a == s || b == s)
            return s;
    return ExitOk;
}
