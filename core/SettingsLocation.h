// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

// Where the settings file is looked for.
//
// Started from a terminal, the programs keep their settings in Vestrel.ini in the current
// folder, so that each contest folder has its own. A program started from the desktop's menu
// has no such folder (its working folder may be "/" or the home folder); it uses the file of
// the user's configuration folder, $XDG_CONFIG_HOME/vestrel/Vestrel.ini, by default
// ~/.config/vestrel/Vestrel.ini; on Windows, %APPDATA%\vestrel\Vestrel.ini. --ini FILE names
// the file outright. The parts that differ between the systems are in SettingsLocationPosix.cpp
// and SettingsLocationWindows.cpp.

// The user's settings file: $XDG_CONFIG_HOME/vestrel/Vestrel.ini when XDG_CONFIG_HOME holds an
// absolute path, else $HOME/.config/vestrel/Vestrel.ini. Empty when neither is set.
std::string UserSettingsPath(const char *xdgConfigHome, const char *home);

// The same, from the environment; on Windows %APPDATA%\vestrel\Vestrel.ini. Empty when the
// variables are not set.
std::string UserSettingsPath();

// The settings file of the window: FILE of --ini when given; the user's file when asked for
// (the menu entry's --xdg), carrying ~/Vestrel.ini over to it first (see CarryOverHomeFile);
// else Vestrel.ini in the current folder. CreateFolder says that the file's folder is made,
// when missing, before the file is first saved.
struct TSettingsLocation
{
    std::string Path;
    bool CreateFolder = false;
};
TSettingsLocation WindowSettingsLocation(const std::optional<std::string> &ini, bool user);

// The settings file that vestrel-qrb reads: FILE of --ini when given; else Vestrel.ini in the
// current folder when there is one (of any kind: an unreadable one is reported, not passed
// over); else the user's file.
std::string CommandSettingsPath(const std::optional<std::string> &ini);

// Once: when the user's file does not exist yet but ~/Vestrel.ini (where earlier releases,
// started from a menu in the home folder, kept the settings) does, copies it there, making the
// folder. Returns false when the copy could not be made; the old file is then the one to use.
// On Windows there is nothing to carry over: always true.
bool CarryOverHomeFile(const std::string &userPath, const char *home);

// Makes the folder of a file and the folders above it that are missing (mode 0700, as the
// configuration folder wants). Throws EInOutError when one cannot be made.
void CreateFolderOf(const std::string &path);
