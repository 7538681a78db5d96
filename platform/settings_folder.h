#pragma once
// Where a program keeps its settings and codec-state files, and the freedesktop base folders.
#include <string>

// The folder that holds the settings and codec-state files: the program folder when we may write
// there, otherwise $XDG_CONFIG_HOME/<appName> (~/.config/<appName> without it), created on demand.
std::string SettingsFolder(const std::string& programDir, const std::string& appName);

// $XDG_CONFIG_HOME and $XDG_DATA_HOME when they are absolute paths (relative ones are to be
// ignored), else ~/.config and ~/.local/share; empty when there is no home folder either.
std::string ConfigHome();
std::string DataHome();
