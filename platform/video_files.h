#pragma once
// The one place that knows video file names: which container a name's extension asks the writer
// for, and which names the animation input takes as a video rather than a BMP sequence.
#include <functional>
#include <string>
#include <vector>

enum class TVideoContainer { None, Avi, Mp4, WebM, Mkv, Gif };

// By the lower-cased extension: ".avi", ".mp4", ".webm", ".mkv", ".gif"; None for anything else.
TVideoContainer VideoContainerOfName(const std::string& path);

// Whether the container compresses with a lossy codec whose quality the options set.
bool ContainerIsLossy(TVideoContainer container);

// The extensions written, in the order the save dialogs offer them (".avi" first).
const std::vector<std::string>& VideoOutputExtensions();

// The extensions read as a video (every container FFmpeg reads that people use for depth videos).
const std::vector<std::string>& VideoInputExtensions();
bool IsVideoInputName(const std::string& path);

// The name users know a video type by, from the extension: "AVI", "MP4" (.mp4, .m4v), "WebM",
// "MKV", "MOV", "GIF"; "" for any other name.
std::string VideoTypeName(const std::string& path);

// A message about the video file `path`, through `localize`: `aviText` for an AVI file (or a name
// of no video type), so the texts that always said AVI stay as they were; otherwise `typedText`
// with the type's name in place of its first "%s".
std::string VideoTypeText(const std::string& path, const char* aviText, const char* typedText,
                          const std::function<std::string(const std::string&)>& localize);

// The reader's reason for a file that is no video it can open.
inline constexpr char kUnreadableVideo[] = "cannot be read as a video file";
