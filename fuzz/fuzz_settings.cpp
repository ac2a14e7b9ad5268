// SPDX-License-Identifier: MIT
// Loads arbitrary bytes as the settings file: no crash, no leak, no undefined behaviour, and
// values within their capacities.

#include "core/Errors.h"
#include "core/SettingsFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

std::string Folder;

void RemoveFolder()
{
    ::unlink((Folder + "/" + SettingsFileName).c_str());
    ::rmdir(Folder.c_str());
}

// A settings file of the fuzzer's own, a regular file in a private folder in memory where there
// is one (/dev/shm): the load step follows links itself, so a memory file's /proc/self/fd link
// would name no file it can open.
const std::string &SettingsPath()
{
    static const std::string path = [] {
        char shm[] = "/dev/shm/fuzz_settings.XXXXXX";
        char tmp[] = "/tmp/fuzz_settings.XXXXXX";
        const char *dir = ::mkdtemp(shm);
        if (!dir)
            dir = ::mkdtemp(tmp);
        if (!dir)
            std::abort();
        Folder = dir;
        std::atexit(RemoveFolder);
        return Folder + "/" + SettingsFileName;
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const int fd = ::open(SettingsPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return 0;
    const bool written = size == 0 || ::write(fd, data, size) == static_cast<ssize_t>(size);
    ::close(fd);
    if (!written)
        return 0;
    TSettingsFile file;
    file.Assign(SettingsPath());
    TSettings settings;
    try {
        if (!file.Load(settings))
            __builtin_trap(); // a regular file always loads
        if (settings.MyLocator.size() > 6 || settings.Points144.size() > 4
            || settings.Points432.size() > 4 || settings.Points1296.size() > 4)
            __builtin_trap();
    } catch (const EInOutError &) { }
    return 0;
}
