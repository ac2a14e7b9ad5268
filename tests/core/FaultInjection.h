// SPDX-License-Identifier: MIT
#pragma once

// Faults the settings tests inject into the system calls the settings file makes. The test
// program defines fsync, renameat, openat and umask itself, in front of the C library's; they
// pass through to the system unless a fault below is switched on. A forked child inherits the
// switches.
namespace Faults {

extern bool FailDirectorySync; // fsync of a directory fails with EIO
extern bool FailFileSync; // fsync of a regular file fails with EIO
extern bool FailRename; // renameat fails with EIO
extern bool
    NoUnnamedFiles; // open with O_TMPFILE fails with EOPNOTSUPP, as on file systems without it
extern int UmaskCalls; // calls of umask() so far

// Switches every fault off.
void Reset();

} // namespace Faults
