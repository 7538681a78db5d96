#pragma once
// Where a program finds its data and keeps its settings. One rule for both programs:
// - in a build tree (or any unpacked copy) the data lies beside the program: the samples
//   ("Masks", "Textures", "Models"), language files and help;
// - an installed program has its data in <prefix>/share/<appName>, found from the program folder
//   <prefix>/bin by the install layout's relative path, so every prefix and DESTDIR works.
// Settings and codec-state files go beside the program when it is not installed and that folder is
// writable, otherwise to $XDG_CONFIG_HOME/<appName> (~/.config/<appName> without it). An installed
// program never writes beside itself, even when run by a user who may (root).
// appName is the lower-case folder name ("dotweave", "maskwright").
#include <string>

// True when <programDir>/<bin-to-share>/<appName> is a folder: the program runs from an install.
bool IsInstalledProgram(const std::string& programDir, const std::string& appName);

// The folder that holds the program's samples, language files and help.
std::string DataFolder(const std::string& programDir, const std::string& appName);

// The folder that holds the settings and codec-state files, created on demand.
std::string SettingsFolder(const std::string& programDir, const std::string& appName);

// Where masks that the programs make for the user are written (text masks, masks handed from the
// model program to the stereogram program): `preferred` when it is a folder the user may write to,
// else $XDG_DATA_HOME/dotweave/Masks, created on demand. Empty when there is neither.
std::string UserMasksFolder(const std::string& preferred);

// Whether the user may write into `folder`: an existing folder that access() allows and whose mode
// grants writing to someone (so a read-only folder counts as such for root too).
bool WritableFolder(const std::string& folder);

// The user's pictures folder: XDG_PICTURES_DIR of $XDG_CONFIG_HOME/user-dirs.dirs ("$HOME/..." or
// an absolute path); empty when the file does not name one.
std::string PicturesFolder();

// Where a save dialog starts: `lastSaved` (the folder last saved to), else the pictures folder,
// else the home folder, whichever is first a folder the user may write to (so never the installed
// samples' folder a dialog visited last). Empty when none is.
std::string SaveStartFolder(const std::string& lastSaved);

// The other program `name` of this project: beside this program (installed: the same bin folder),
// else in the build tree's folder `buildFolder` beside this program's folder, else on $PATH.
// Only a regular file the user may run counts; empty when there is none.
std::string FindCompanionProgram(const std::string& programDir, const std::string& buildFolder,
                                 const std::string& name);

// $XDG_CONFIG_HOME and $XDG_DATA_HOME when they are absolute paths (relative ones are to be
// ignored), else ~/.config and ~/.local/share; empty when there is no home folder either.
std::string ConfigHome();
std::string DataHome();
