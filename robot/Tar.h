// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Writes a POSIX (ustar) tar archive to a descriptor, file by file: regular files of mode 0644
// and folders of mode 0755, owned by root, with the time given. Names are at most 100 bytes.
class TTarWriter
{
public:
    TTarWriter(int fd, std::int64_t mtime)
        : FFd(fd)
        , FTime(mtime)
    { }
    // Each returns 0 or the errno of the failed write.
    int Folder(const std::string &name);
    int File(const std::string &name, std::string_view content);
    // The two empty blocks that end the archive.
    int Finish();

private:
    int Entry(const std::string &name, std::string_view content, char type);
    int FFd;
    std::int64_t FTime;
};
