// SPDX-License-Identifier: MIT
#pragma once

#include <string>

// What the operating system does for the settings file: opening it for a load under a shared
// lock, checking that a save can succeed, and putting the new contents in place in one step.
// SettingsFile.cpp reads and formats the four lines; SettingsStorePosix.cpp and
// SettingsStoreWindows.cpp do the rest, one of them chosen when the program is built.

// The settings file opened for a load, with a shared lock that an in-place save by another
// process excludes (flock on POSIX, LockFileEx on Windows). The lock is waited for up to five
// seconds; then the constructor throws EInOutError 32. A file that cannot be opened (missing,
// no access, not a regular file, a link that may not be followed) leaves Descriptor() at -1.
class TSettingsReading
{
public:
    explicit TSettingsReading(const std::string &name);
    ~TSettingsReading();
    TSettingsReading(const TSettingsReading &) = delete;
    TSettingsReading &operator=(const TSettingsReading &) = delete;

    // The file's descriptor for read(), or -1 when it could not be opened.
    int Descriptor() const { return FFd; }
    // Releases the lock and closes the file; returns 0 or the errno of a failing close.
    int Close();

private:
    int FFd = -1;
};

// Throws EInOutError when a save of the file would be refused (see TSettingsFile::CheckWritable);
// changes nothing on disk.
void CheckSettingsWritable(const std::string &name);

// Puts data in place of the file's contents (see TSettingsFile::Save). Throws EInOutError
// before the file holds the new data; nothing once it does.
void ReplaceSettings(const std::string &name, const std::string &data);
