// SPDX-License-Identifier: MIT
#pragma once

// Faults the results-folder tests inject into the writing of regular files. The test program
// defines write, fsync and close itself, in front of the C library's; they pass through to the
// system unless a fault below is switched on, and touch only regular files (never the pipes
// and terminals of the test itself).
namespace WriteFaults {

extern int FailWriteAfter; // with n >= 0, the write after n more writes fails with FailWriteErrno
extern int FailWriteErrno; // ENOSPC unless set
extern bool FailSync; // fsync of a regular file fails with EIO
extern bool FailClose; // close of a regular file closes it, then reports EIO

// Switches every fault off.
void Reset();

} // namespace WriteFaults
