#pragma once
// A file-type association on freedesktop systems, made, tested and removed in the same steps as
// an association in a registry of file classes:
//   the extension's key, whose value names the class  = the default application of the type's
//     MIME type in section "Default Applications" of $XDG_CONFIG_HOME/mimeapps.list;
//   the class's "shell\open\command" key              = the Exec line of that desktop entry in
//                                                        $XDG_DATA_HOME/applications.
// Failures are silent, as registry failures are: the association is then not made or not removed.
#include <string>

struct TAssociation {
  std::string MimeType;      // "image/x-3ds"
  std::string DefaultClass;  // the desktop entry made when the type has no default yet
  std::string AppName;       // Name= of a desktop entry made anew
  std::string ConfigHome;    // the folder of mimeapps.list
  std::string DataHome;      // the folder that holds applications/
};

// The open command for a program: its full path in double quotes, a blank and the file.
std::string OpenCommand(const std::string& programPath);

// Whether the type's default entry has an open command that names the program's file name
// (without folder, compared in lower case).
bool IsAssociated(const TAssociation& a, const std::string& programPath);
// The type keeps the default entry it has (or gets DefaultClass), and that entry's open command
// becomes OpenCommand(programPath). An entry known only from the system's folders is copied to
// DataHome first, so nothing of it but the command changes.
void MakeAssociation(const TAssociation& a, const std::string& programPath);
// Deletes the open command of the default entry when it names the program; the default and the
// entry's other lines stay.
void RemoveAssociation(const TAssociation& a, const std::string& programPath);

// Line-preserving edits of INI-style texts (desktop entries, mimeapps.list): group and key names
// match exactly, other lines and comments stay as they are.
bool ReadEntry(const std::string& text, const std::string& group, const std::string& key,
               std::string& value);
std::string SetEntry(const std::string& text, const std::string& group, const std::string& key,
                     const std::string& value);
std::string DeleteEntry(const std::string& text, const std::string& group, const std::string& key);
