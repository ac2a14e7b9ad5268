// SPDX-License-Identifier: MIT
#pragma once

#include "core/ShortString.h"

#include <string>
#include <string_view>

// The settings file: four lines of Windows-1251 text, each ended by CR LF: the own locator
// (at most 6 characters), then the points per kilometre for 144, 432 and 1296 MHz (at most 4
// characters each). No header, no keys; the line's position says what it holds.

// The settings file's name: relative, so it names the file in the current directory.
inline constexpr const char *SettingsFileName = "Vestrel.ini";

// The four settings values as the file holds them (Windows-1251 bytes, cut to the capacity of
// their lines): what the window shows and scores with and what vestrel-qrb reads.
struct TSettings
{
    ShortString<6> MyLocator;
    ShortString<4> Points144;
    ShortString<4> Points432;
    ShortString<4> Points1296;

    // The own locator as the window shows and scores it, and vestrel-qrb scores from it: in
    // capitals (Windows-1251 rules), since a file may hold it in small letters.
    std::string OwnLocator() const;
    // The points per kilometre text of a band: 0 for 144, 1 for 432, 2 for 1296 MHz.
    const ShortString<4> &Points(int band) const
    {
        return band == 0 ? Points144 : band == 1 ? Points432 : Points1296;
    }
    bool operator==(const TSettings &) const = default;
};

// TSettingsFile is the handle the main window binds to the file name; it holds no values.
class TSettingsFile
{
public:
    // Binds the handle to a file name (relative names mean the current directory at the
    // moment of each open).
    void Assign(std::string name) { FName = std::move(name); }
    const std::string &Name() const { return FName; }

    // Reads the values. Returns false, changing nothing, when the file cannot be opened
    // (missing, no access, not a regular file, a link in a shared sticky folder that belongs to
    // neither the user nor the folder's owner, ...). Waits for an in-place save by another
    // process (an advisory lock; "I/O error 32" after five seconds). Otherwise reads the four lines
    // in order into the four values: each line up to its first CR or LF, cut to the value's
    // capacity; CR LF, CR or LF ends a line (a file written on Linux ends its lines with LF),
    // Ctrl-Z ends the data, a missing line gives an empty value. A UTF-8 byte-order mark at the
    // very start of the file is skipped. Throws EInOutError when a read or the close fails;
    // whatever lines were read before it have been stored by then.
    bool Load(ShortString<6> &myLocator, ShortString<4> &points144, ShortString<4> &points432,
        ShortString<4> &points1296) const;
    bool Load(TSettings &settings) const
    {
        return Load(
            settings.MyLocator, settings.Points144, settings.Points432, settings.Points1296);
    }

    // Checks, before the prompts, that Save() will succeed (barring changes on disk meanwhile
    // and write failures): an existing file must be a regular file that grants write permission
    // (checked for root too) and can be opened for writing; a new one must be creatable in its
    // directory. Throws EInOutError, "File access denied" (5) for a refused target (also a link
    // that Load would not follow); nothing on disk changes.
    void CheckWritable() const;

    // Writes the four values, each followed by CR LF. What a save guarantees (the README points
    // here; this is the one full statement of it):
    //  - Normally the values go to a new file in the same directory, which is flushed to disk
    //    (fsync) and only then renamed over the file in one step; a symbolic link is followed
    //    and its target replaced; the file's permissions and, where allowed, its owner are
    //    kept. Whatever happens, even a crash or a full disk, the file is then the old one or
    //    the new one. The new file gets a name only just before it replaces the old one
    //    (O_TMPFILE); a ".<name>.XXXXXX" that a crash at that moment leaves (on file systems
    //    without unnamed files: at any moment of the save) is removed by the next save.
    //  - A file whose permissions grant nobody write access (chmod 444) is refused, also for
    //    root (CheckWritable, before the prompts).
    //  - In a world-writable sticky directory (/tmp), a symbolic link is followed only when it
    //    belongs to the user or to the directory's owner, the kernel's rule there
    //    (protected_symlinks); anyone else's link is refused, for Load as for Save, and nothing
    //    is written. Links elsewhere are followed.
    //  - Where the directory does not let us replace the file but the file may be written (no
    //    write permission on the directory; a sticky directory and someone else's file), the
    //    file is rewritten in place. The guarantee is then narrower: a failure puts the old
    //    bytes back where it can, but a crash or power cut can leave the file partly rewritten.
    //    Loads never see it half rewritten: the save holds an exclusive advisory lock (flock)
    //    that every load waits for; a lock that another program holds for more than five
    //    seconds fails the load or save with "I/O error 32" instead of hanging.
    //  - Throws EInOutError on a failure, before the file holds the new values ("I/O error 112"
    //    for a full disk or a file-size limit), so the caller keeps showing the old ones. Once
    //    the file holds them, nothing throws (a failing flush of the directory afterwards is
    //    not reported: only whether the change outlives a power cut is then uncertain).
    void Save(std::string_view myLocator, std::string_view points144, std::string_view points432,
        std::string_view points1296) const;
    void Save(const TSettings &settings) const
    {
        Save(settings.MyLocator, settings.Points144, settings.Points432, settings.Points1296);
    }

private:
    std::string FName;
};
