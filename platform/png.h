#pragma once
// PNG files. Reading through libpng: grey (1-16 bits) as 8-bit with GreyRamp (16-bit depths scaled
// to 8 by rounding), palette as 8-bit with its table, RGB and RGBA as 24-bit (alpha dropped, pixels
// taken as stored). Writing (our own encoder over zlib, in bands): an 8-bit picture with its
// palette; a 24-bit picture with at most 256 colours as a palette PNG, otherwise RGB.
// Errors: TFileError.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/dib.h"

class TInputFile;

TDIB ReadPng(const std::string& path);
// From a file opened at its start (ReadPicture's way, after a look at the first bytes).
TDIB ReadPng(TInputFile& input);
// `name` only labels error messages.
TDIB ReadPngFromMemory(const std::uint8_t* data, std::size_t size, const std::string& name);
void WritePng(const TDIB& picture, const std::string& path);  // atomic
// A 16-bit grey PNG (alpha dropped) with every sample kept, as a 24-bit picture whose blue byte
// is the low and whose green and red bytes are the high byte of each sample; empty for a PNG of
// any other kind.
TDIB ReadPngDeepGrey(const std::string& path);
// The bytes WritePng writes; throws TFileError (labelled "picture") when encoding fails.
std::vector<std::uint8_t> EncodePng(const TDIB& picture);

// The PNG of a picture whose rows are still being made: bands of rows are compressed as soon as
// their rows are final, on the threads that say so, and the rest by Finish, which writes the
// file (atomically; the same pixels as WritePng, and WritePng's bytes when no band went ahead).
// Without Finish no file is written.
class TPngStream {
 public:
  // The picture may still change its size until the first RowsFinal; it outlives the stream.
  TPngStream(const TDIB& picture, std::string path);
  ~TPngStream();
  TPngStream(const TPngStream&) = delete;
  TPngStream& operator=(const TPngStream&) = delete;

  // Rows [0, rows) of the picture are final: they never change again. Any thread, several at
  // once; may compress a band of them on the calling thread before it returns.
  void RowsFinal(int rows);
  // Every row is final: compresses the bands left and writes the file. TFileError.
  void Finish();

 private:
  struct TState;
  std::unique_ptr<TState> state_;
};
