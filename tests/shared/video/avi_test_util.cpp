/*
 * Helpers for the AVI tests. MakePicture and SamePixels build and compare test pictures. ReadRiff
 * parses a file into a flat list of chunks, which tests use to find and patch offsets. WriteRawAvi
 * assembles a minimal uncompressed AVI from a given format block and frames. RunCommand, HaveTool
 * and Quote run shell commands such as ffmpeg through popen. Both the reader and the writer use
 * RIFF's little-endian sizes and pad odd-sized chunks to an even length.
 */
#include "avi_test_util.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace avitest {

TDIB MakePicture(int width, int height, int bitCount, int frame) {
  TDIB dib;
  if (bitCount == 8) {
    TColorTable table{};
    for (int i = 0; i < 256; ++i)
      table[i] = TRGBQuad{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                          static_cast<std::uint8_t>(i / 2 + frame * 10), 0};
    dib.SetColorTable(table);
  }
  dib.SetSize(width, height, bitCount);
  // Only width*bitCount/8 bytes of each row are filled, for example 48 for 16 pixels at 24 bits.
  // SamePixels compares the same span, so row padding plays no part. The values shift with frame,
  // so successive pictures differ.
  const int bytes = width * bitCount / 8;
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = dib.ScanLine(y);
    for (int x = 0; x < bytes; ++x) row[x] = static_cast<std::uint8_t>(x * 3 + y * 5 + frame * 11);
  }
  return dib;
}

bool SamePixels(const TDIB& a, const TDIB& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height() || a.BitCount() != b.BitCount())
    return false;
  const std::size_t bytes = static_cast<std::size_t>(a.Width()) * a.BitCount() / 8;
  for (int y = 0; y < a.Height(); ++y)
    if (std::memcmp(a.ScanLine(y), b.ScanLine(y), bytes) != 0) return false;
  return true;
}

double MeanAbsDiff(const TDIB& a, const TDIB& b) {
  double sum = 0;
  // Three bytes per pixel, as in 24-bit pictures; b is read with a's size.
  const int bytes = a.Width() * 3;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < bytes; ++x) sum += std::abs(a.ScanLine(y)[x] - b.ScanLine(y)[x]);
  return sum / (static_cast<double>(bytes) * a.Height());
}

const TRiffChunk* TRiffFile::Find(const std::string& id, int nth) const {
  // nth counts down on each match, so nth 0 returns the first chunk with that id and nth 2 the
  // third.
  for (const TRiffChunk& c : chunks)
    if (c.id == id && nth-- == 0) return &c;
  return nullptr;
}

int TRiffFile::Count(const std::string& id) const {
  int n = 0;
  for (const TRiffChunk& c : chunks) n += c.id == id;
  return n;
}

std::uint32_t TRiffFile::U32(std::uint32_t at) const {
  // Little-endian; the top byte is widened to 32 bits first, because an int-promoted byte shifted
  // by 24 could reach the sign bit.
  return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) |
         (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

std::uint16_t TRiffFile::U16(std::uint32_t at) const {
  return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

namespace {

void Walk(TRiffFile& file, std::uint32_t begin, std::uint32_t end) {
  std::uint32_t at = begin;
  // A chunk header needs 8 bytes; a shorter tail is ignored.
  while (at + 8 <= end) {
    const std::string id(reinterpret_cast<const char*>(&file.bytes[at]), 4);
    const std::uint32_t size = file.U32(at + 4);
    if (id == "LIST" || id == "RIFF") {
      const std::string type(reinterpret_cast<const char*>(&file.bytes[at + 8]), 4);
      // LIST and RIFF chunks are recorded under names like LIST:movi, with the offset and size of
      // the contents after their 4-byte type. Their children are walked only up to the smaller of
      // the parent's end and the outer range.
      file.chunks.push_back({id + ":" + type, at + 12, size - 4});
      Walk(file, at + 12, std::min<std::uint32_t>(end, at + 8 + size));
    } else {
      // Plain chunks record the offset of their data, 8 bytes past the id, so strh's offset + 28
      // is byte 28 of its data.
      file.chunks.push_back({id, at + 8, size});
    }
    // An odd size is followed by one pad byte, so a 5-byte chunk advances 8 + 5 + 1 = 14 bytes.
    at += 8 + size + (size & 1);
  }
}

}  // namespace

TRiffFile ReadRiff(const std::string& path) {
  TRiffFile file;
  std::ifstream in(path, std::ios::binary);
  file.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  Walk(file, 0, static_cast<std::uint32_t>(file.bytes.size()));
  return file;
}

namespace {

void Put32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 255));
}

std::string Chunk(const std::string& id, const std::string& data) {
  std::string out = id;
  Put32(out, static_cast<std::uint32_t>(data.size()));
  out += data;
  if (data.size() & 1) out.push_back('\0');
  return out;
}

std::string List(const std::string& type, const std::string& children) {
  return Chunk("LIST", type + children);
}

}  // namespace

void WriteRawAvi(const std::string& path, int width, int height,
                 const std::vector<std::uint8_t>& format,
                 const std::vector<std::vector<std::uint8_t>>& frames) {
  const auto n = static_cast<std::uint32_t>(frames.size());
  std::string avih, strh, movi, idx1;
  for (std::uint32_t v : {40000u, 0u, 0u, 0x10u, n, 0u, 1u, 0u, std::uint32_t(width),
                          std::uint32_t(height), 0u, 0u, 0u, 0u})
    Put32(avih, v);
  strh = "vids";
  for (std::uint32_t v : {0u, 0u, 0u, 0u, 1u, 25u, 0u, n, 0u, 0xFFFFFFFFu, 0u}) Put32(strh, v);
  Put32(strh, 0);
  Put32(strh, std::uint32_t(width) | (std::uint32_t(height) << 16));
  for (const auto& frame : frames) {
    Put32(idx1, 0x62643030u);  // "00db"
    Put32(idx1, 0x10);         // key frame
    // Index offsets count from the movi list's type tag, so the first frame's chunk is at 4, just
    // past that tag.
    Put32(idx1, static_cast<std::uint32_t>(4 + movi.size()));
    Put32(idx1, static_cast<std::uint32_t>(frame.size()));
    movi += Chunk("00db", std::string(frame.begin(), frame.end()));
  }
  const std::string strl =
      Chunk("strh", strh) + Chunk("strf", std::string(format.begin(), format.end()));
  const std::string body = "AVI " + List("hdrl", Chunk("avih", avih) + List("strl", strl)) +
                           List("movi", movi) + Chunk("idx1", idx1);
  std::ofstream out(path, std::ios::binary);
  out << Chunk("RIFF", body);
}

std::string RunCommand(const std::string& command, int* status) {
  std::string out;
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  // status gets pclose's wait status, which is 0 when the command exited with 0. If popen fails,
  // status is left unchanged and the output is empty.
  const int rc = ::pclose(pipe);
  if (status) *status = rc;
  return out;
}

bool HaveTool(const std::string& name) {
  int status = 0;
  RunCommand("command -v " + name + " >/dev/null 2>&1", &status);
  return status == 0;
}

std::string Quote(const std::string& path) { return "'" + path + "'"; }

}  // namespace avitest
