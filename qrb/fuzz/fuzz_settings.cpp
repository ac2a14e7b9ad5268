// SPDX-License-Identifier: MIT
// Loads arbitrary bytes as the settings file: no crash, no leak, no undefined behaviour, and
// values within their capacities.

#include "Errors.h"
#include "SettingsFile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const int fd = ::memfd_create("settings", 0);
    if (fd < 0)
        return 0;
    if (size > 0 && ::write(fd, data, size) != static_cast<ssize_t>(size)) {
        ::close(fd);
        return 0;
    }
    // The load step opens the file by name; a memory file has one under /proc.
    TSettingsFile file;
    file.Assign("/proc/self/fd/" + std::to_string(fd));
    ShortString<6> locator;
    ShortString<4> p144, p432, p1296;
    try {
        if (file.Load(locator, p144, p432, p1296)) {
            if (locator.size() > 6 || p144.size() > 4 || p432.size() > 4 || p1296.size() > 4)
                __builtin_trap();
        }
    } catch (const EInOutError &) { }
    ::close(fd);
    return 0;
}
