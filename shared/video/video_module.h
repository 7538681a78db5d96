#pragma once
// AVI reading and writing over FFmpeg live in a module ("dwvideo.so") loaded at their first use:
// FFmpeg brings over a hundred libraries whose loading costs more than a whole Full HD render, so
// a program that writes no video never loads them. Private to shared/video/.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/dib.h"
#include "shared/video/avi_video.h"
#include "shared/video/compress_options.h"

class TAviOutputStream {
 public:
  virtual ~TAviOutputStream() = default;  // finishes the file if Close was not called
  virtual std::int32_t Write(const std::uint8_t* bits, std::int64_t index) = 0;  // 0: success
  virtual std::int32_t Close() = 0;                                              // 0: success
  virtual std::uint32_t Codec() const = 0;
  virtual int SystemError() const = 0;  // errno of the last failed write (a full disk); 0: none
};

class TAviInputStream {
 public:
  virtual ~TAviInputStream() = default;
  virtual std::int64_t Length() const = 0;
  virtual std::int64_t Start() const = 0;
  virtual bool Read(std::int64_t index, TDIB& target) = 0;
};

class TVideoModule {
 public:
  virtual ~TVideoModule() = default;
  // Creates the file and its stream; nullptr with `code` set on failure. A codec that cannot be
  // set up for this picture leaves the stream uncompressed.
  virtual std::unique_ptr<TAviOutputStream> CreateOutput(const TDIB& picture,
                                                         const std::string& fileName,
                                                         int framesPerSecond,
                                                         const TCompressOptions& options,
                                                         std::int32_t& code) = 0;
  // Throws TFileError (file name and reason) when the file cannot be read as a video.
  virtual std::unique_ptr<TAviInputStream> OpenInput(const std::string& fileName,
                                                     TVideoReadMode mode) = 0;
  virtual bool EncoderExists(const char* encoderName) = 0;
};

// The module, loaded once: installed programs find it under <prefix>/<libdir>/dotweave, an
// unpacked copy beside the program, a build tree where it was built. Throws TFileError naming the
// module and the loader's reason when it cannot be loaded.
TVideoModule& VideoModule();

// Whether this FFmpeg build has the encoder; false when the module cannot be loaded.
bool EncoderExists(const char* encoderName);

// The name the module exports its one entry under: TVideoModule* DwVideoModule().
inline constexpr char kVideoModuleEntry[] = "DwVideoModule";
inline constexpr char kVideoModuleFile[] = "dwvideo.so";
