#pragma once

#include "ShortString.h"

#include <string>
#include <string_view>

// The settings file: four lines of Windows-1251 text, each ended by CR LF: the own locator
// (at most 6 characters), then the points per kilometre for 144, 432 and 1296 MHz (at most 4
// characters each). No header, no keys; the line's position says what it holds.
//
// TSettingsFile is the handle the main window binds to the file name; it holds no values.
class TSettingsFile
{
public:
    // Binds the handle to a file name (relative names mean the current directory at the
    // moment of each open).
    void Assign(std::string name) { FName = std::move(name); }
    const std::string &Name() const { return FName; }

    // Load step. Returns false, changing nothing, when the file cannot be opened for reading
    // (missing, no access, not a regular file, ...). Otherwise reads the four lines in order
    // into the four values: each line up to its first CR, cut to the value's capacity; CR or
    // CR LF ends a line, a lone LF is an ordinary character, Ctrl-Z ends the data, a missing
    // line gives an empty value. Throws EInOutError when a read or the close fails; the values
    // of the lines before the failing one are then already set.
    bool Load(ShortString<6> &myLocator, ShortString<4> &points144, ShortString<4> &points432,
        ShortString<4> &points1296) const;

    // Checks, before the prompts, that the file can be written: an existing file is opened
    // for writing without cutting it, a new one must be creatable in its directory. A target
    // that is not a regular file is refused as "File access denied". Throws EInOutError;
    // nothing on disk changes.
    void CheckWritable() const;

    // Writes the four values, each followed by CR LF, to a temporary file in the same
    // directory, syncs it and renames it over the file (a symbolic link is followed and its
    // target replaced). Throws EInOutError on any failure; the old file then stays as it was.
    void Save(std::string_view myLocator, std::string_view points144, std::string_view points432,
        std::string_view points1296) const;

private:
    std::string FName;
};
