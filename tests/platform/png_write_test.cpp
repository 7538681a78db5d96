// The PNG writer against the libpng writer it replaced, and against a decoder of our own that
// shares nothing with libpng (zlib's inflate, the format's filters).
#include <gtest/gtest.h>
#include <omp.h>
#include <png.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <thread>
#include <utility>

#include "platform/png.h"
#include "platform/png_palette.h"
#include "test_support.h"

using namespace testsupport;

namespace {

void AppendBytes(png_structp png, png_bytep data, std::size_t n) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}

// The writer as it was: libpng over the same plan, zlib level 2, SUB for RGB rows.
Bytes OldEncodePng(const TDIB& picture) {
  TPngPlan plan;
  PlanPng(picture, plan);
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, AppendBytes, nullptr);
  png_set_IHDR(png, info, plan.width, plan.height, plan.depth, plan.colorType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (plan.colorType == PNG_COLOR_TYPE_PALETTE)
    png_set_PLTE(png, info, plan.palette, plan.paletteSize);
  png_set_compression_level(png, 2);
  png_set_filter(png, PNG_FILTER_TYPE_BASE,
                 plan.colorType == PNG_COLOR_TYPE_PALETTE ? PNG_FILTER_NONE : PNG_FILTER_SUB);
  png_write_info(png, info);
  if (plan.colorType == PNG_COLOR_TYPE_RGB) png_set_bgr(png);
  for (png_uint_32 y = 0; y < plan.height; ++y) png_write_row(png, plan.Row(static_cast<int>(y)));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

std::uint32_t U32Be(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

int PaethOf(int a, int b, int c) {
  const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Undoes each row's filter in place; rows are 1 + n bytes.
void Unfilter(Bytes& data, std::size_t n, std::size_t h, int bpp) {
  for (std::size_t y = 0; y < h; ++y) {
    std::uint8_t* row = data.data() + y * (n + 1);
    const std::uint8_t* up = y > 0 ? row - n : nullptr;  // the row above, already undone
    const int type = *row++;
    ASSERT_LE(type, 4) << "row " << y;
    for (std::size_t i = 0; i < n; ++i) {
      const int a = i >= static_cast<std::size_t>(bpp) ? row[i - bpp] : 0;
      const int b = up ? up[i] : 0;
      const int c = up && i >= static_cast<std::size_t>(bpp) ? up[i - bpp] : 0;
      const int pred[5] = {0, a, b, (a + b) / 2, PaethOf(a, b, c)};
      row[i] = static_cast<std::uint8_t>(row[i] + pred[type]);
    }
  }
}

// Colours of a non-interlaced 8-bit RGB or 1/2/4/8-bit palette PNG; every chunk's CRC checked.
std::vector<std::vector<TColor>> DecodeIndependently(const Bytes& file) {
  std::uint32_t w = 0, h = 0;
  int depth = 0, type = 0;
  Bytes plte, idat;
  for (std::size_t at = 8; at + 12 <= file.size();) {
    const std::uint32_t len = U32Be(&file[at]);
    const std::uint8_t* data = &file[at + 8];
    EXPECT_EQ(U32Be(data + len), crc32(0, &file[at + 4], len + 4)) << "CRC at " << at;
    const std::string kind(reinterpret_cast<const char*>(&file[at + 4]), 4);
    if (kind == "IHDR") w = U32Be(data), h = U32Be(data + 4), depth = data[8], type = data[9];
    if (kind == "PLTE") plte.assign(data, data + len);
    if (kind == "IDAT") idat.insert(idat.end(), data, data + len);
    at += 12 + len;
  }
  const int channels = type == PNG_COLOR_TYPE_RGB ? 3 : 1;
  const std::size_t n = (static_cast<std::size_t>(w) * channels * depth + 7) / 8;
  Bytes raw((n + 1) * h);
  uLongf size = raw.size();
  uLong taken = idat.size();
  EXPECT_EQ(uncompress2(raw.data(), &size, idat.data(), &taken), Z_OK);
  EXPECT_EQ(size, raw.size());
  EXPECT_EQ(taken, idat.size()) << "data after the end of the stream";
  Unfilter(raw, n, h, channels);
  std::vector<std::vector<TColor>> rows(h);
  for (std::size_t y = 0; y < h; ++y) {
    const std::uint8_t* row = raw.data() + y * (n + 1) + 1;
    for (std::size_t x = 0; x < w; ++x) {
      if (channels == 3) {
        rows[y].push_back(MakeColor(row[3 * x], row[3 * x + 1], row[3 * x + 2]));
        continue;
      }
      const std::size_t bit = x * depth;
      const int index = (row[bit / 8] >> (8 - depth - bit % 8)) & ((1 << depth) - 1);
      EXPECT_LT(static_cast<std::size_t>(index) * 3, plte.size()) << "index past the palette";
      const std::uint8_t* rgb = &plte[std::min<std::size_t>(index * 3, plte.size() - 3)];
      rows[y].push_back(MakeColor(rgb[0], rgb[1], rgb[2]));
    }
  }
  return rows;
}

struct WriteCase {
  const char* name;
  TDIB picture;
};

// `colours` distinct colours, all present, scattered.
TDIB Dots(int w, int h, int colours, std::uint32_t seed) {
  Lcg rng(seed);
  int k = 0;
  return TrueColourPicture(w, h, [&](int, int) {
    const int i = k < colours ? k++ : static_cast<int>(rng.Next() % colours);
    return MakeColor(i * 37 & 255, (i * 11 + i / 256 * 50) & 255, 255 - (i & 255));
  });
}

TDIB GreyMask(int w, int h) {
  TDIB dib;
  dib.SetColorTable(GreyRamp());
  dib.SetSize(w, h, 8);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) dib.ScanLine(y)[x] = static_cast<std::uint8_t>(x * 7 + y * 3);
  return dib;
}

std::vector<WriteCase> WriteCases() {
  Lcg rng(9);
  return {
      {"OneColour", Dots(40, 7, 1, 1)},
      {"TwoColours", Dots(33, 5, 2, 2)},
      {"FourColours", Dots(17, 6, 4, 3)},
      {"SixteenColours", Dots(61, 9, 16, 4)},
      {"SeventeenColours", Dots(61, 9, 17, 5)},
      {"Colours256", Dots(101, 13, 256, 6)},
      {"Colours257", Dots(101, 13, 257, 7)},
      {"Noise24Bit", TrueColourPicture(97, 31, [&](int, int) { return rng.Next() & 0xFFFFFF; })},
      {"OnePixel", Dots(1, 1, 1, 8)},
      {"OnePixelPalette", GreyMask(1, 1)},
      {"OneColumnNoise", TrueColourPicture(1, 9, [&](int, int) { return rng.Next() & 0xFFFFFF; })},
      {"OddWidthsRgb", TrueColourPicture(3, 4, [&](int, int) { return rng.Next() & 0xFFFFFF; })},
      {"OddWidthDepth1", Dots(9, 3, 2, 10)},
      {"OddWidthDepth2", Dots(7, 3, 3, 11)},
      {"OddWidthDepth4", Dots(5, 3, 9, 12)},
      {"GreyMask", GreyMask(123, 45)},
  };
}

class PngWriteTest : public ::testing::TestWithParam<WriteCase> {};

TEST_P(PngWriteTest, DecodesToTheOldWritersPicture) {
  const TDIB& pic = GetParam().picture;
  const Bytes now = EncodePng(pic), before = OldEncodePng(pic);
  const TDIB back = ReadPngFromMemory(now.data(), now.size(), "new.png");
  EXPECT_EQ(back, ReadPngFromMemory(before.data(), before.size(), "old.png"));  // table too
  EXPECT_EQ(std::memcmp(now.data(), before.data(), 26), 0) << "same IHDR: size, depth, type";
  EXPECT_EQ(ColoursOf(back), ColoursOf(pic));
  EXPECT_EQ(DecodeIndependently(now), ColoursOf(pic));
}

// Every filter and level, the rows in one band, in bands of one row and in bands of a few rows
// (the last band shorter).
TEST_P(PngWriteTest, EveryFilterLevelAndBandingDecodesAlike) {
  const TDIB& pic = GetParam().picture;
  for (int filter = PNG_FILTER_VALUE_NONE; filter <= PNG_FILTER_VALUE_PAETH; ++filter)
    for (int level : {0, 1, 6, 9})
      for (int bandRows : {0, 1, 2, 4}) {
        const TPngOptions options{level, level, filter, filter, bandRows};
        const Bytes file = EncodePngWith(pic, options, "p.png");
        EXPECT_EQ(DecodeIndependently(file), ColoursOf(pic))
            << filter << " " << level << " " << bandRows;
        EXPECT_EQ(ColoursOf(ReadPngFromMemory(file.data(), file.size(), "p.png")), ColoursOf(pic))
            << filter << " " << level << " " << bandRows;
      }
}

// Pictures of many bands: each band's first row is filtered against the last of the band before,
// every band but the last ends on a byte boundary, and the sums of the bands combine. Large
// enough that the automatic split spreads the bands over the threads.
TEST(PngWriteBands, BandsJoinIntoOneStream) {
  Lcg rng(31);
  const TDIB noise = TrueColourPicture(1200, 250, [&](int x, int y) {
    return (rng.Next() & 0x0F0F0F) + MakeColor(x & 255, y & 255, (x + y) & 255);
  });
  const TDIB dots = Dots(1001, 900, 16, 32);  // packed palette rows of 501 bytes
  for (const TDIB* pic : {&noise, &dots})
    for (int filter = PNG_FILTER_VALUE_NONE; filter <= PNG_FILTER_VALUE_PAETH; ++filter)
      for (int bandRows : {0, 1, 97, pic->Height() - 1, pic->Height()}) {
        const Bytes file =
            EncodePngWith(*pic, TPngOptions{1, 4, filter, filter, bandRows}, "b.png");
        EXPECT_EQ(DecodeIndependently(file), ColoursOf(*pic))
            << pic->Width() << " " << filter << " " << bandRows;
        EXPECT_EQ(ColoursOf(ReadPngFromMemory(file.data(), file.size(), "b.png")), ColoursOf(*pic))
            << pic->Width() << " " << filter << " " << bandRows;
      }
}

// The bytes do not depend on how many threads compress the bands.
TEST(PngWriteBands, SameBytesOnOneThread) {
  Lcg rng(5);
  const TDIB noise = TrueColourPicture(1500, 400, [&](int, int) { return rng.Next() & 0xFFFFFF; });
  const TPngOptions options{1, 4, PNG_FILTER_VALUE_UP, PNG_FILTER_VALUE_UP, 37};
  const Bytes many = EncodePngWith(noise, options, "m.png");
  const int threads = omp_get_max_threads();
  omp_set_num_threads(1);
  const Bytes one = EncodePngWith(noise, options, "o.png");
  omp_set_num_threads(threads);
  EXPECT_EQ(many, one);
}

using PngWriteFileTest = TempDirTest;

// The file holds the bytes EncodePng gives, though it is written in parts.
TEST_F(PngWriteFileTest, FileIsTheEncodedBytes) {
  for (const WriteCase& c : WriteCases()) {
    WritePng(c.picture, Path("w.png"));
    EXPECT_EQ(Load("w.png"), EncodePng(c.picture)) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Pictures, PngWriteTest, ::testing::ValuesIn(WriteCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A picture whose rows change what the finished picture is laid out as, band by band.
TDIB Layered(int w, int h, const std::vector<std::pair<int, int>>& coloursFromRow,
             std::uint32_t seed) {
  Lcg rng(seed);
  return TrueColourPicture(w, h, [&](int, int y) {
    int colours = 1;
    for (const auto& [row, count] : coloursFromRow)
      if (y >= row) colours = count;
    const int i = colours > 256 ? static_cast<int>(rng.Next() & 0xFFFFFF)
                                : static_cast<int>(rng.Next() % colours);
    return colours > 256 ? static_cast<TColor>(i) : MakeColor(i * 37 & 255, i * 11 & 255, 255 - i);
  });
}

TDIB Deep(int w, int h, int bits) {
  TDIB dib;
  dib.SetSize(w, h, bits);
  for (int y = 0; y < h; ++y)
    for (std::size_t x = 0; x < dib.WidthBytes(); ++x)
      dib.ScanLine(y)[x] = static_cast<std::uint8_t>(x * 13 + y * 7);
  return dib;
}

using PngStreamTest = TempDirTest;

// Rows said final in any order and from two threads at once, counts that lag included: the file
// is byte for byte the picture encoded in the stream's bands, and decodes to its pixels. The
// cases change the layout after bands have gone: more colours (a deeper palette), more than 256
// (RGB), or neither; one band, a last band of one row, 8-bit. Depths whose rows are converted
// first, and a stream told of no rows, write what WritePng writes.
TEST_F(PngStreamTest, FileIsThePictureInBandsWhateverTheOrderOfRows) {
  const int b = kPngStreamBandRows;
  const struct {
    const char* name;
    TDIB picture;
  } cases[] = {
      {"palette growing 1 -> 4 -> 8 bits",
       Layered(301, 5 * b, {{0, 2}, {b + 5, 16}, {3 * b, 40}}, 1)},
      {"palette, then past 256 colours", Layered(257, 4 * b + 3, {{0, 16}, {2 * b + 1, 1000}}, 2)},
      {"past 256 colours at once", Layered(199, 3 * b, {{0, 1000}}, 3)},
      {"one band", Layered(64, b - 1, {{0, 16}}, 4)},
      {"last band of one row", Layered(77, 2 * b + 1, {{0, 5}, {2 * b, 1000}}, 5)},
      {"one pixel", Layered(1, 1, {{0, 1}}, 6)},
      {"8-bit", GreyMask(123, 3 * b + 7)},
      {"16-bit", Deep(50, 2 * b + 9, 16)},
      {"32-bit", Deep(40, b + 9, 32)},
      {"no rows said final", Layered(90, 3 * b, {{0, 16}}, 8)},
  };
  for (const auto& c : cases) {
    const int h = c.picture.Height();
    const bool converted = c.picture.BitCount() != 8 && c.picture.BitCount() != 24;
    const bool ahead = !converted && std::string(c.name) != "no rows said final";
    std::filesystem::remove(Path("s.png"));
    TPngStream stream(c.picture, Path("s.png"));
    if (ahead) {
      std::thread other([&] {
        for (int rows = 2; rows <= h; rows += 2) stream.RowsFinal(rows);
      });
      for (int rows = 1; rows <= h; rows += 2) stream.RowsFinal(std::max(1, rows - 50));
      other.join();
    } else if (converted) {
      stream.RowsFinal(h);
    }
    EXPECT_FALSE(std::filesystem::exists(Path("s.png"))) << c.name << ": before Finish";
    stream.Finish();
    TPngOptions bands;
    bands.bandRows = ahead ? kPngStreamBandRows : 0;
    const Bytes file = Load("s.png");
    EXPECT_EQ(file, EncodePngWith(c.picture, bands, "p.png")) << c.name;
    EXPECT_EQ(ColoursOf(ReadPngFromMemory(file.data(), file.size(), "s.png")),
              ColoursOf(c.picture.ToTrueColor()))
        << c.name;
  }
}

// A stream given up while bands are compressed (a cancelled render) leaves no file, and a file
// that cannot be written leaves none either.
TEST_F(PngStreamTest, NoFileWithoutFinishOrWhenWritingFails) {
  const TDIB picture = Layered(300, 5 * kPngStreamBandRows, {{0, 16}}, 7);
  {
    TPngStream stream(picture, Path("given_up.png"));
    stream.RowsFinal(3 * kPngStreamBandRows);
    stream.RowsFinal(3 * kPngStreamBandRows);
  }
  EXPECT_FALSE(std::filesystem::exists(Path("given_up.png")));
  TPngStream stream(picture, Path("missing/folder.png"));
  stream.RowsFinal(picture.Height());
  EXPECT_THROW(stream.Finish(), TFileError);
  EXPECT_FALSE(std::filesystem::exists(Path("missing")));
}

}  // namespace
