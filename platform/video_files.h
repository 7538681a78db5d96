#pragma once
// The one place that knows video file names: which container a name's extension asks the writer
// for, and which names the animation input takes as a video rather than a BMP sequence.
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
