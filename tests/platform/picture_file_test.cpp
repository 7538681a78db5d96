// Picture files are read by content and written by extension, whatever their names say.
#include "platform/picture_file.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/bmp.h"
#include "platform/jpeg.h"
#include "platform/png.h"
#include "test_support.h"

using namespace testsupport;

namespace {

// A 5×3 24-bit picture whose first byte steps by 40 with x and second by 80 with y while the third
// stays 200, so a swapped row, a swapped column or a swapped channel changes the pixels.
TDIB Sample() {
  TDIB p;
  p.SetSize(5, 3, 24);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) {
      std::uint8_t* px = p.ScanLine(y) + 3 * x;
      px[0] = static_cast<std::uint8_t>(40 * x), px[1] = static_cast<std::uint8_t>(80 * y);
      px[2] = 200;
    }
  return p;
}

// Both pictures are converted to true colour, so a palette picture read back compares by colour
// with the 24-bit sample. Only Width×3 bytes of each row are compared, so padding at the row ends
// does not count.
bool SamePixels(const TDIB& a, const TDIB& b) {
  const TDIB x = a.ToTrueColor(), y = b.ToTrueColor();
  if (x.Width() != y.Width() || x.Height() != y.Height()) return false;
  for (int row = 0; row < x.Height(); ++row)
    if (std::memcmp(x.ScanLine(row), y.ScanLine(row), static_cast<std::size_t>(x.Width()) * 3))
      return false;
  return true;
}

class PictureFileTest : public TempDirTest {};

TEST(PictureFormatTest, ByName) {
  const struct {
    const char* name;
    TPictureFormat format;
  } cases[] = {
      {"a.bmp", TPictureFormat::Bmp},         {"a.DIB", TPictureFormat::Bmp},
      {"a.jpg", TPictureFormat::Jpeg},        {"a.JPEG", TPictureFormat::Jpeg},
      {"a.Gif", TPictureFormat::Gif},         {"a.png", TPictureFormat::Png},
      {"a.tif", TPictureFormat::Unknown},     {"noext", TPictureFormat::Unknown},
      {"dir.png/x", TPictureFormat::Unknown}, {"a.jpg.bak", TPictureFormat::Unknown},
  };
  // Only the final extension of the file name counts, in any case: "a.jpg.bak" and ".tif" are
  // Unknown, and "dir.png/x" is Unknown because its dot is in a folder name.
  for (const auto& c : cases) EXPECT_EQ(PictureFormatOfName(c.name), c.format) << c.name;
  // The extension keeps its dot and is lowered; dots in folder names are ignored, so "/x.y/Name"
  // gives "".
  EXPECT_EQ(LowerExtension("/x.y/Name.JpEg"), ".jpeg");
  EXPECT_EQ(LowerExtension("/x.y/Name"), "");
}

TEST(PictureFormatTest, BySignature) {
  const struct {
    std::string bytes;
    TPictureFormat format;
  } cases[] = {
      {std::string("\x89PNG\r\n\x1a\n", 8), TPictureFormat::Png},
      {"\xff\xd8\xff\xe0", TPictureFormat::Jpeg},
      {"GIF87a", TPictureFormat::Gif},
      {"GIF89a", TPictureFormat::Gif},
      {"BM" + std::string(12, '\0'), TPictureFormat::Bmp},
      {"BM", TPictureFormat::Unknown},  // too short for a file header
      {"GIF90a", TPictureFormat::Unknown},
      {"\x89PNG", TPictureFormat::Unknown},
      {"", TPictureFormat::Unknown},
      {"hello, world", TPictureFormat::Unknown},
  };
  // A signature must be complete: the first four bytes of the PNG one give Unknown, and "BM" needs
  // 14 bytes in all, while "BM" alone does not.
  for (const auto& c : cases)
    EXPECT_EQ(PictureFormatOfBytes(c.bytes.data(), c.bytes.size()), c.format) << c.bytes;
}

// Every format written under every other format's name reads back as what it is.
TEST_F(PictureFileTest, MisnamedFilesAreReadByContent) {
  const TDIB sample = Sample();
  const struct {
    const char* writtenAs;
    std::function<void(const std::string&)> write;
    TPictureFormat format;
  } formats[] = {
      {"bmp", [&](const std::string& p) { WriteBmp(sample, p); }, TPictureFormat::Bmp},
      {"jpg", [&](const std::string& p) { WriteJpeg(sample, p, 95); }, TPictureFormat::Jpeg},
      {"png", [&](const std::string& p) { WritePng(sample, p); }, TPictureFormat::Png},
  };
  // Three formats by seven names gives 21 files. Each path starts with the format written, so no
  // case overwrites another.
  for (const auto& f : formats)
    for (const char* name : {"m.bmp", "m.jpg", "m.jpeg", "m.png", "m.gif", "m.dib", "m"}) {
      SCOPED_TRACE(std::string(f.writtenAs) + " as " + name);
      const std::string path = Path(std::string(f.writtenAs) + "_" + name);
      f.write(path);
      EXPECT_EQ(PictureFormatOfFile(path), f.format);
      const TDIB read = ReadPicture(path);
      EXPECT_EQ(read.Width(), 5);
      EXPECT_EQ(read.Height(), 3);
      // JPEG is lossy, so for it only the size is checked.
      if (f.format != TPictureFormat::Jpeg) EXPECT_TRUE(SamePixels(read, sample));
    }
}

// Five bytes that match no signature raise TFileError carrying the path and the reason "not a
// picture file". A missing file and an empty file throw too.
TEST_F(PictureFileTest, UnknownContentNamesTheFile) {
  const std::string path = Save("notes.bmp", Bytes{'h', 'e', 'l', 'l', 'o'});
  try {
    ReadPicture(path);
    FAIL() << "no error";
  } catch (const TFileError& e) {
    EXPECT_EQ(e.FileName(), path);
    EXPECT_NE(e.Reason().find("not a picture file"), std::string::npos) << e.Reason();
  }
  EXPECT_THROW(ReadPicture(Path("absent.png")), TFileError);
  EXPECT_THROW(ReadPicture(Save("empty.png", {})), TFileError);
}

TEST_F(PictureFileTest, WritesByExtension) {
  const TDIB sample = Sample();
  const struct {
    const char* name;
    TPictureFormat format;
  } cases[] = {{"o.bmp", TPictureFormat::Bmp},
               {"o.JPG", TPictureFormat::Jpeg},
               {"o.jpeg", TPictureFormat::Jpeg},
               {"o.png", TPictureFormat::Png},
               {"o.dib", TPictureFormat::Bmp}};
  // The extension picks the format in any case: "o.JPG" writes JPEG, and ".dib" writes BMP just as
  // ".bmp" does.
  for (const auto& c : cases) {
    WritePicture(sample, Path(c.name), 90);
    EXPECT_EQ(PictureFormatOfFile(Path(c.name)), c.format) << c.name;
  }
  // GIF is recognised when reading but is not written. These names throw before any file is made,
  // so nothing is left at the path.
  for (const char* name : {"o.gif", "o.tif", "o"}) {
    EXPECT_THROW(WritePicture(sample, Path(name), 90), TFileError) << name;
    EXPECT_FALSE(std::filesystem::exists(Path(name))) << name;
  }
}

}  // namespace
