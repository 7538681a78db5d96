#include "shared/video/compress_options.h"

#include <cstdio>
#include <memory>

#include "platform/atomic_file.h"
#include "platform/errors.h"
#include "platform/ini_file.h"
#include "platform/ini_keys.h"

namespace {

const char kSection[] = "Video";

constexpr std::int32_t kMaxBytesPerSecond = 2000000 * 1024;  // the data-rate edit's 2000000 KB/s
constexpr std::int32_t kKnownFlags =
    kCompressInterleave | kCompressDataRate | kCompressKeyFrames | kCompressValid;

// The six keys of section "Video", declared once for load and save (default 0 each), with the
// values the compression dialog's controls can give them: a hand-edited file cannot hand an
// encoder a negative quality or a key-frame interval of two billion.
const TIniKey<TCompressOptions> kVideoKeys[] = {
    // Any code: one of a codec not installed here still names it for the machines that have it.
    {"fccHandler", &TCompressOptions::fccHandler},
    {"dwKeyFrameEvery", &TCompressOptions::dwKeyFrameEvery, 0, 9999},
    {"dwQuality", &TCompressOptions::dwQuality, 0, 10000},
    {"dwBytesPerSecond", &TCompressOptions::dwBytesPerSecond, 0, kMaxBytesPerSecond},
    {"dwFlags", &TCompressOptions::dwFlags, 0, kKnownFlags},
    // No control sets it (there is no audio to interleave); kept to a frame count like the above.
    {"dwInterleaveEvery", &TCompressOptions::dwInterleaveEvery, 0, 9999},
};

struct TFileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using TFilePtr = std::unique_ptr<std::FILE, TFileCloser>;

bool ReadCount(std::FILE* f, std::int32_t& count) {
  std::uint8_t b[4];
  if (std::fread(b, 1, 4, f) != 4) return false;
  count = static_cast<std::int32_t>(static_cast<std::uint32_t>(b[0]) | (std::uint32_t{b[1]} << 8) |
                                    (std::uint32_t{b[2]} << 16) | (std::uint32_t{b[3]} << 24));
  return true;
}

// A block of `count` bytes; false when fewer arrive. Reads in steps so that a damaged count never
// makes us allocate more than the file really holds.
bool ReadBlock(std::FILE* f, std::int32_t count, std::vector<std::uint8_t>& block) {
  block.clear();
  std::size_t left = static_cast<std::size_t>(count);
  std::uint8_t chunk[4096];
  while (left > 0) {
    const std::size_t want = left < sizeof chunk ? left : sizeof chunk;
    const std::size_t got = std::fread(chunk, 1, want, f);
    block.insert(block.end(), chunk, chunk + got);
    if (got != want) {
      block.clear();
      return false;
    }
    left -= got;
  }
  return true;
}

void PutCount(std::string& out, std::size_t size) {
  const auto v = static_cast<std::uint32_t>(size);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 255));
}

}  // namespace

std::string FourCCText(std::uint32_t code) {
  std::string text;
  for (int i = 0; i < 4 && code != 0; ++i)
    text.push_back(static_cast<char>((code >> (8 * i)) & 255));
  return text;
}

TCodecBlocks ReadCodecState(const std::string& path) {
  TCodecBlocks blocks;
  TFilePtr f(std::fopen(path.c_str(), "rb"));
  if (!f) return blocks;
  std::int32_t count = 0;
  // A negative count is an allocation that cannot succeed: both blocks stay empty.
  if (!ReadCount(f.get(), count) || count < 0) return blocks;
  if (!ReadBlock(f.get(), count, blocks.format)) return blocks;
  if (!ReadCount(f.get(), count)) return blocks;
  if (count < 0) return TCodecBlocks{};
  ReadBlock(f.get(), count, blocks.parms);
  return blocks;
}

bool WriteCodecState(const std::string& path, const TCodecBlocks& blocks) {
  std::string data;
  PutCount(data, blocks.format.size());
  data.append(blocks.format.begin(), blocks.format.end());
  PutCount(data, blocks.parms.size());
  data.append(blocks.parms.begin(), blocks.parms.end());
  try {
    WriteFileAtomically(path, data);
    return true;
  } catch (const TFileError&) {
    return false;
  }
}

TCompressOptions LoadCompressOptions(const TIniFile& ini, const std::string& codecStatePath) {
  const TCompressOptions defaults;
  TCompressOptions options;
  for (const auto& key : kVideoKeys) ReadIniKey(ini, kSection, key, options, defaults);
  TCodecBlocks blocks = ReadCodecState(codecStatePath);
  options.format = std::move(blocks.format);
  options.parms = std::move(blocks.parms);
  return options;
}

void SaveCompressOptions(TIniFile& ini, const std::string& codecStatePath,
                         const TCompressOptions& options) {
  {
    TIniFile::TBatch batch(ini);
    for (const auto& key : kVideoKeys) WriteIniKey(ini, kSection, key, options);
  }
  // A failed write is silent: the next load falls back as the read rules say.
  WriteCodecState(codecStatePath, TCodecBlocks{options.format, options.parms});
}

const char* AviErrorText(std::int32_t code) {
  using namespace avierr;
  static const struct {
    std::int32_t code;
    const char* text;
  } kTexts[] = {
      {kUnsupported, "Error unsupported"},
      {kBadFormat, "Bad format"},
      {kMemory, "Memory error"},
      {kInternal, "Selected codec does not support input format"},
      {kBadFlags, "Bad flags"},
      {kBadParam, "Bad parameter"},
      {kBadSize, "bad size"},
      {kBadHandle, "Bad handle"},
      {kFileRead, "Error reading file"},
      {kFileWrite, "Error writing file"},
      {kFileOpen, "Error opening file"},
      {kCompressor, "Compressor error"},
      {kNoCompressor, "There is no compressor"},
      {kReadOnly, "Read only"},
      {kNoData, "No data"},
      {kBufferTooSmall, "Buffer too small"},
      {kCantCompress, "Can not compress"},
      {kUserAbort, "Aborted by user"},
      {kError, "Unspecified error"},
  };
  for (const auto& entry : kTexts)
    if (entry.code == code) return entry.text;
  return nullptr;
}
