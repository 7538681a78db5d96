/*
 * Maps the lower-cased extension of a file name, from LowerExtension, to a writer container, to
 * the lists of extensions offered for saving and taken as video input, and to a type name shown to
 * users. VideoTypeText builds a message from that name: AVI files and unknown names keep the plain
 * text, while other types get their name put in.
 */
#include "platform/video_files.h"

#include <algorithm>

#include "platform/picture_file.h"

TVideoContainer VideoContainerOfName(const std::string& path) {
  const std::string ext = LowerExtension(path);
  if (ext == ".avi") return TVideoContainer::Avi;
  if (ext == ".mp4") return TVideoContainer::Mp4;
  if (ext == ".webm") return TVideoContainer::WebM;
  if (ext == ".mkv") return TVideoContainer::Mkv;
  if (ext == ".gif") return TVideoContainer::Gif;
  return TVideoContainer::None;
}

bool ContainerIsLossy(TVideoContainer container) {
  return container == TVideoContainer::Mp4 || container == TVideoContainer::WebM;
}

const std::vector<std::string>& VideoOutputExtensions() {
  // Save dialogs offer these in this order, ".avi" first; ".m4v" and ".mov" are read but never
  // written.
  static const std::vector<std::string> list = {".avi", ".mp4", ".webm", ".mkv", ".gif"};
  return list;
}

const std::vector<std::string>& VideoInputExtensions() {
  static const std::vector<std::string> list = {".avi", ".mp4", ".m4v", ".mkv", ".webm",
                                                ".mov", ".gif"};
  return list;
}

bool IsVideoInputName(const std::string& path) {
  const auto& list = VideoInputExtensions();
  return std::find(list.begin(), list.end(), LowerExtension(path)) != list.end();
}

std::string VideoTypeName(const std::string& path) {
  static const std::pair<const char*, const char*> kNames[] = {
      {".avi", "AVI"}, {".mp4", "MP4"}, {".m4v", "MP4"}, {".webm", "WebM"},
      {".mkv", "MKV"}, {".mov", "MOV"}, {".gif", "GIF"}};
  const std::string ext = LowerExtension(path);
  for (const auto& [extension, name] : kNames)
    if (ext == extension) return name;
  return "";
}

std::string VideoTypeText(const std::string& path, const char* aviText, const char* typedText,
                          const std::function<std::string(const std::string&)>& localize) {
  const std::string type = VideoTypeName(path);
  // An unknown extension falls back to the AVI wording rather than putting an empty name into the
  // text.
  if (type.empty() || type == "AVI") return localize(aviText);
  std::string text = localize(typedText);
  const std::size_t at = text.find("%s");
  // Only the first "%s" is replaced, e.g. "Cannot open %s file" becomes "Cannot open MP4 file"; a
  // translation without one is returned unchanged.
  if (at != std::string::npos) text.replace(at, 2, type);
  return text;
}
