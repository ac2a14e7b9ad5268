// SPDX-License-Identifier: MIT
// Where the settings live on Windows: the user's file is %APPDATA%\vestrel\Vestrel.ini (the
// Start-menu shortcut's choice). No earlier release kept a file elsewhere to carry over.
#include "core/SettingsLocation.h"

#include "core/Errors.h"
#include "core/File.h"
#include "core/SettingsFile.h"

#include <cerrno>
#include <cstdlib>

std::string UserSettingsPath()
{
    const char *appData = std::getenv("APPDATA");
    if (!appData || appData[0] == '\0')
        return {};
    return std::string(appData) + "\\vestrel\\" + SettingsFileName;
}

TSettingsLocation WindowSettingsLocation(const std::optional<std::string> &ini, bool user)
{
    if (ini)
        return { *ini, false };
    if (user) {
        const std::string path = UserSettingsPath();
        if (!path.empty())
            return { path, true };
    }
    return { SettingsFileName, false };
}

bool CarryOverHomeFile(const std::string &, const char *) { return true; }

void CreateFolderOf(const std::string &path)
{
    const std::size_t sep = path.find_last_of("/\\");
    if (sep == std::string::npos || sep == 0)
        return;
    const std::string folder = path.substr(0, sep);
    // A drive ("C:") or the start of a network path ("\\server") is there or not, never made.
    if (folder.back() == ':' || folder.find_first_not_of("/\\") == std::string::npos
        || IsFolder(folder))
        return;
    CreateFolderOf(folder);
    if (const int err = MakeFolder(folder, 0700); err != 0 && err != EEXIST)
        throw EInOutError(EInOutError::CodeFromErrno(err));
}
