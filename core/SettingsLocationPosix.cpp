// SPDX-License-Identifier: MIT
// Where the settings live on POSIX systems: the XDG configuration folder, with the home folder's
// file of earlier releases carried over to it once.
#include "core/SettingsLocation.h"

#include "core/Errors.h"
#include "core/File.h"
#include "core/SettingsFile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Copies a regular file to a new file (which must not exist), all or nothing.
bool CopyNew(const std::string &from, const std::string &to)
{
    const int in = ::open(from.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (in < 0)
        return false;
    struct stat st;
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        return false;
    }
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        ::close(in);
        return false;
    }
    bool ok = true;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        for (ssize_t done = 0; ok && done < n;) {
            const ssize_t w = ::write(out, buffer + done, static_cast<std::size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            ok = w > 0;
            done += ok ? w : 0;
        }
        if (!ok)
            break;
    }
    ::close(in);
    ok = ::fsync(out) == 0 && ok;
    ok = ::close(out) == 0 && ok;
    if (!ok)
        ::unlink(to.c_str());
    return ok;
}

} // namespace

std::string UserSettingsPath()
{
    return UserSettingsPath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

TSettingsLocation WindowSettingsLocation(const std::optional<std::string> &ini, bool user)
{
    if (ini)
        return { *ini, false };
    if (user) {
        const char *home = std::getenv("HOME");
        const std::string path = UserSettingsPath(std::getenv("XDG_CONFIG_HOME"), home);
        if (!path.empty()) {
            if (!CarryOverHomeFile(path, home))
                return { std::string(home) + '/' + SettingsFileName, false };
            return { path, true };
        }
    }
    return { SettingsFileName, false };
}

bool CarryOverHomeFile(const std::string &userPath, const char *home)
{
    if (!home || home[0] == '\0' || Exists(userPath))
        return true;
    const std::string old = std::string(home) + '/' + SettingsFileName;
    if (!Exists(old))
        return true;
    try {
        CreateFolderOf(userPath);
    } catch (const EInOutError &) {
        return false;
    }
    return CopyNew(old, userPath);
}

void CreateFolderOf(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return;
    const std::string folder = path.substr(0, slash);
    struct stat st;
    if (::stat(folder.c_str(), &st) == 0)
        return;
    CreateFolderOf(folder);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        throw EInOutError(EInOutError::CodeFromErrno(errno));
}
