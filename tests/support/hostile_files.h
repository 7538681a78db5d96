#pragma once
// Small files that declare far more than they hold: the pictures a reader must refuse or read
// within its limits. Made here, byte by byte, so that no such file is kept in the repository.
#include <cstdint>
#include <string>

namespace hostile {

inline void PutBigEndian(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 255);
}

inline std::uint32_t Crc32(const std::string& bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char c : bytes) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

inline void PutChunk(std::string& png, const char* type, const std::string& data) {
  PutBigEndian(png, static_cast<std::uint32_t>(data.size()));
  const std::string body = type + data;
  png += body;
  PutBigEndian(png, Crc32(body));
}

// A PNG whose header declares `width` x `height` (bit depth and colour type as given) and whose
// image data is one stored zlib block of a few zero bytes: about 70 bytes.
inline std::string PngBomb(std::uint32_t width, std::uint32_t height, int depth = 8,
                           int colorType = 0, bool interlaced = false) {
  std::string png = "\x89PNG\r\n\x1a\n";
  std::string ihdr;
  PutBigEndian(ihdr, width);
  PutBigEndian(ihdr, height);
  ihdr += static_cast<char>(depth);
  ihdr += static_cast<char>(colorType);
  ihdr += std::string(2, '\0');  // deflate, adaptive filters
  ihdr += static_cast<char>(interlaced ? 1 : 0);
  PutChunk(png, "IHDR", ihdr);
  const std::string raw(4, '\0');
  std::string zlib = "\x78\x01\x01";
  zlib += static_cast<char>(raw.size());
  zlib += '\0';
  zlib += static_cast<char>(~raw.size() & 255);
  zlib += '\xff';
  zlib += raw;
  PutBigEndian(zlib, (static_cast<std::uint32_t>(raw.size()) << 16) | 1);  // Adler-32 of zeros
  PutChunk(png, "IDAT", zlib);
  PutChunk(png, "IEND", "");
  return png;
}

// A 29-byte GIF: a `width` x `height` logical screen and one 1 x 1 image.
inline std::string GifScreenBomb(std::uint16_t width, std::uint16_t height) {
  std::string gif = "GIF89a";
  gif += static_cast<char>(width & 255);
  gif += static_cast<char>(width >> 8);
  gif += static_cast<char>(height & 255);
  gif += static_cast<char>(height >> 8);
  gif += std::string(3, '\0');  // no global colour table, background 0, no aspect
  gif += '\x2c';
  gif += std::string(4, '\0');                // left, top
  gif += std::string("\x01\x00\x01\x00", 4);  // 1 x 1
  gif += '\0';                                // no local colour table, not interlaced
  gif += '\x02';                              // LZW minimum code size
  gif += std::string("\x02\x44\x01\x00", 4);  // clear, pixel 0, end; then the block terminator
  gif += '\x3b';
  return gif;
}

// `jpeg` (a progressive JPEG) with `scans` copies of its last scan's header and no data for
// them inserted before its end marker: each copy is a scan that costs a pass over the picture.
inline std::string ManyScanJpeg(const std::string& jpeg, int scans) {
  const std::size_t last = jpeg.rfind("\xff\xda");
  const std::size_t end = jpeg.rfind("\xff\xd9");
  if (last == std::string::npos || end == std::string::npos) return {};
  const std::size_t length = (static_cast<unsigned char>(jpeg[last + 2]) << 8) |
                             static_cast<unsigned char>(jpeg[last + 3]);
  const std::string header = jpeg.substr(last, 2 + length);
  std::string out = jpeg.substr(0, end);
  for (int i = 0; i < scans; ++i) out += header;
  return out + "\xff\xd9";
}

}  // namespace hostile
