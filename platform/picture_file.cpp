/*
 * Works out a picture's format from its first bytes or from its name's extension, and hands
 * reading and writing to the BMP, JPEG, GIF and PNG codecs. ReadPicture opens the file once, looks
 * at its first 16 bytes and passes that same open file to the matching reader. Writing goes by a
 * given format or by the extension, and GIF or Unknown ends in a TFileError.
 */
#include "platform/picture_file.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>

#include "platform/bmp.h"
#include "platform/codec_common.h"
#include "platform/errors.h"
#include "platform/gif.h"
#include "platform/input_file.h"
#include "platform/jpeg.h"
#include "platform/png.h"

namespace {

// False when fewer than n bytes are given, so the comparison never reads past size.
bool StartsWith(const unsigned char* data, std::size_t size, const char* magic, std::size_t n) {
  return size >= n && std::memcmp(data, magic, n) == 0;
}

}  // namespace

TPictureFormat PictureFormatOfBytes(const void* bytes, std::size_t size) {
  const auto* d = static_cast<const unsigned char*>(bytes);
  if (StartsWith(d, size, "\x89PNG\r\n\x1a\n", 8)) return TPictureFormat::Png;
  if (StartsWith(d, size, "\xff\xd8\xff", 3)) return TPictureFormat::Jpeg;
  // Both GIF versions count as GIF.
  if (StartsWith(d, size, "GIF87a", 6) || StartsWith(d, size, "GIF89a", 6))
    return TPictureFormat::Gif;
  // "BM" alone is common in text; a BMP file header is at least 14 bytes.
  if (StartsWith(d, size, "BM", 2) && size >= 14) return TPictureFormat::Bmp;
  return TPictureFormat::Unknown;
}

namespace {

TPictureFormat FormatOfHead(TInputFile& input) {
  // Sixteen bytes cover the longest signature checked (8) and the 14 bytes a BMP needs.
  const std::string head = input.Head(16);
  return PictureFormatOfBytes(head.data(), head.size());
}

}  // namespace

TPictureFormat PictureFormatOfFile(const std::string& path) {
  try {
    TInputFile input(path, UINT64_MAX);
    return FormatOfHead(input);
  } catch (const TFileError&) {
    return TPictureFormat::Unknown;
  }
}

std::string LowerExtension(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  // Only a dot after the last slash starts an extension: "dir.v2/file" gives empty, "a/b.JPG"
  // gives ".jpg".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = path.substr(dot);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

TPictureFormat PictureFormatOfName(const std::string& path) {
  const std::string ext = LowerExtension(path);
  if (ext == ".bmp" || ext == ".dib") return TPictureFormat::Bmp;
  if (ext == ".jpg" || ext == ".jpeg") return TPictureFormat::Jpeg;
  if (ext == ".gif") return TPictureFormat::Gif;
  if (ext == ".png") return TPictureFormat::Png;
  return TPictureFormat::Unknown;
}

const char* DefaultExtension(TPictureFormat format) {
  switch (format) {
    case TPictureFormat::Bmp:
      return ".bmp";
    case TPictureFormat::Jpeg:
      return ".jpg";
    case TPictureFormat::Gif:
      return ".gif";
    case TPictureFormat::Png:
      return ".png";
    case TPictureFormat::Unknown:
      break;
  }
  // Unknown falls through to the empty string.
  return "";
}

TDIB ReadPicture(const std::string& path, bool quantizeJpeg) {
  codec::TPictureInput input(path);
  // The content decides, whatever the name, so a PNG named "x.jpg" is still read as PNG.
  switch (FormatOfHead(input)) {
    case TPictureFormat::Bmp:
      return ReadBmp(input);
    case TPictureFormat::Jpeg:
      return ReadJpeg(input, quantizeJpeg);
    case TPictureFormat::Gif:
      return ReadGif(input);
    case TPictureFormat::Png:
      return ReadPng(input);
    case TPictureFormat::Unknown:
      break;
  }
  throw TFileError(path, "not a picture file (BMP, JPEG, GIF or PNG)");
}

void WritePicture(const TDIB& picture, const std::string& path, TPictureFormat format,
                  int jpegQuality) {
  switch (format) {
    case TPictureFormat::Bmp:
      return WriteBmp(picture, path);
    case TPictureFormat::Jpeg:
      return WriteJpeg(picture, path, jpegQuality);
    case TPictureFormat::Png:
      return WritePng(picture, path);
    // GIF can be read but not written, so it ends in the same error as Unknown.
    case TPictureFormat::Gif:
    case TPictureFormat::Unknown:
      break;
  }
  throw TFileError(path, "pictures are saved as .bmp, .jpg or .png");
}

void WritePicture(const TDIB& picture, const std::string& path, int jpegQuality) {
  // "out.JPEG" lowers to ".jpeg" and so is written as JPEG.
  WritePicture(picture, path, PictureFormatOfName(path), jpegQuality);
}
