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
