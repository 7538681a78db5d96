// Writes the seed files of the fuzz targets into <folder>/<target>/: small pictures of every
// kind the readers take (made by the project's own writers, the GIF and the hostile headers by
// hand), the sample settings file and the start of a language file.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/bmp.h"
#include "platform/dib.h"
#include "platform/jpeg.h"
#include "platform/png.h"
#include "tests/support/hostile_files.h"

namespace fs = std::filesystem;

namespace {

std::string Bytes(const std::vector<std::uint8_t>& v) { return std::string(v.begin(), v.end()); }

std::string Slurp(const fs::path& path, std::size_t most) {
  std::ifstream in(path, std::ios::binary);
  std::string text(most, '\0');
  in.read(text.data(), static_cast<std::streamsize>(most));
  text.resize(static_cast<std::size_t>(in.gcount()));
  return text;
}

void Put(const fs::path& folder, const std::string& name, const std::string& bytes) {
  fs::create_directories(folder);
  std::ofstream(folder / name, std::ios::binary) << bytes;
}

TDIB Picture(int width, int height, int bits) {
  TDIB picture;
  picture.SetColorTable(GreyRamp());
  picture.SetSize(width, height, bits);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < picture.Width() * bits / 8; ++x)
      picture.ScanLine(y)[x] = static_cast<std::uint8_t>(x * 7 + y * 13);
  return picture;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds FOLDER\n");
    return 2;
  }
  const fs::path root = argv[1];
  const TDIB grey = Picture(9, 7, 8), colour = Picture(11, 5, 24);
  const std::string jpeg = Bytes(EncodeJpeg(colour, 75));
  const std::vector<std::pair<std::string, std::string>> pictures = {
      {"jpeg", jpeg},
      {"jpeg_grey", Bytes(EncodeJpeg(grey, 50))},
      {"png_grey", Bytes(EncodePng(grey))},
      {"png_rgb", Bytes(EncodePng(colour))},
      {"bmp8", Bytes(EncodeBmp(grey))},
      {"bmp24", Bytes(EncodeBmp(colour))},
      {"gif", hostile::GifScreenBomb(3, 2)},
      {"png_bomb", hostile::PngBomb(0x7fffffff, 1)},
      {"png_bomb16", hostile::PngBomb(40000, 40000, 16, 6, true)},
      {"jpeg_scans", hostile::ManyScanJpeg(jpeg, 20)},
  };
  // picture_fuzz: the first byte picks the reader (see there); every picture goes to the readers
  // of its own kind and to the readers of files.
  for (const auto& [name, bytes] : pictures) {
    const char kind = name.starts_with("jpeg")  ? 0
                      : name.starts_with("png") ? 2
                      : name.starts_with("gif") ? 3
                                                : 4;
    Put(root / "picture_fuzz", name, std::string(1, kind) + bytes);
    Put(root / "picture_fuzz", name + "_file", std::string(1, 5) + bytes);
    if (name.starts_with("bmp")) Put(root / "bmp_fuzz", name, bytes);
  }
  const fs::path source = DW_SOURCE_DIR;
  Put(root / "ini_fuzz", "sample.cfg", Slurp(source / "assets/samples/Dotweave.cfg", 1 << 16));
  Put(root / "ini_fuzz", "colors.cfg", "[Colors]\n0xff0000=1\n255=1\n\n[Options]\nPWidth=0x20\n");
  Put(root / "language_fuzz", "german.lang", Slurp(source / "assets/lang/Deutsch.dpix.lang", 4096));
  return 0;
}
