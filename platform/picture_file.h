#pragma once
// The one place that knows picture files. A file is read by what its bytes say (the signatures of
// BMP, JPEG, GIF and PNG), whatever its name; a picture is written in the format its name's
// extension says (".jpeg" and ".jpg" alike). Errors: TFileError naming the file and the reason.
#include <string>

#include "platform/dib.h"

enum class TPictureFormat { Unknown, Bmp, Jpeg, Gif, Png };

// The format the first bytes announce; Unknown for anything else (too short included).
TPictureFormat PictureFormatOfBytes(const void* data, std::size_t size);

// The format of a file's content; Unknown when it is no picture or cannot be read.
TPictureFormat PictureFormatOfFile(const std::string& path);

// The format a name's extension says: ".bmp"/".dib", ".jpg"/".jpeg", ".gif", ".png" in any case.
TPictureFormat PictureFormatOfName(const std::string& path);

// The extension of a name, lower case, with its dot (".jpeg"); empty when the name has none.
std::string LowerExtension(const std::string& path);

// The usual extension for writing a format (".bmp", ".jpg", ".gif", ".png"); empty for Unknown.
const char* DefaultExtension(TPictureFormat format);

// Reads any supported picture. With `quantizeJpeg` a JPEG's colours are reduced to a palette of at
// most 256 (the 8-bit mode's reading); other formats come as they are stored.
TDIB ReadPicture(const std::string& path, bool quantizeJpeg = false);

// Writes atomically in `format` (GIF is not written: TFileError). `jpegQuality` 5..100.
void WritePicture(const TDIB& picture, const std::string& path, TPictureFormat format,
                  int jpegQuality);

// Writes in the format of the name's extension; an extension that is not a writable picture type
// is a TFileError and nothing is written.
void WritePicture(const TDIB& picture, const std::string& path, int jpegQuality);
