// SPDX-License-Identifier: MIT
#pragma once

#include <cerrno>

// Faults the results-folder tests inject into the writing of regular files. The test program
// defines write, fsync and close itself, in front of the C library's; they pass through to the
// system unless a fault of the switches is on, and touch only regular files (never the pipes
// and terminals of the test itself).
struct TWriteFaults
{
    int FailWriteAfter = -1; // with n >= 0, the write after n more writes fails with FailWriteErrno
    int FailWriteErrno = ENOSPC;
    bool FailSync = false; // fsync of a regular file fails with EIO
    bool FailClose = false; // close of a regular file closes it, then reports EIO

    // The switches the replaced calls read: one set for the test program, as the calls
    // themselves are one for the program. Assign a TWriteFaults{} to switch every fault off.
    static TWriteFaults &Switches();
};
