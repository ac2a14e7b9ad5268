// SPDX-License-Identifier: MIT
#include "core/SettingsLocation.h"

#include "core/File.h"
#include "core/SettingsFile.h"

std::string UserSettingsPath(const char *xdgConfigHome, const char *home)
{
    const std::string tail = std::string("/vestrel/") + SettingsFileName;
    // Only an absolute XDG_CONFIG_HOME names a folder; a relative one would depend on where the
    // program happens to start, so it is ignored like an unset one.
    if (xdgConfigHome && xdgConfigHome[0] == '/')
        return xdgConfigHome + tail;
    if (home && home[0] != '\0')
        return std::string(home) + "/.config" + tail;
    return {};
}

std::string CommandSettingsPath(const std::optional<std::string> &ini)
{
    if (ini)
        return *ini;
    if (Exists(SettingsFileName))
        return SettingsFileName;
    const std::string user = UserSettingsPath();
    return user.empty() ? std::string(SettingsFileName) : user;
}
