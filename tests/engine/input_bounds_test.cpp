// Every reader of outside files (masks, textures, pictures, settings) reads regular files only,
// tells the format from the first bytes and reads no more than the format can use: /dev/zero, a
// pipe, a folder or a huge file gets a clear message at once. Each read runs in a child with a
// memory cap and an alarm, so a reader that reads for ever, blocks, or allocates without bound
// fails here instead of taking the machine.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../support/bounded_child.h"
#include "../support/temp_dir.h"
#include "engine/core/picture_input.h"
#include "engine/core/stereo_settings.h"
#include "engine/pipeline/pipeline.h"
#include "platform/bmp.h"
#include "platform/errors.h"
#include "platform/gif.h"
#include "platform/ini_file.h"
#include "platform/jpeg.h"
#include "platform/picture_file.h"
#include "platform/png.h"

namespace {

using testsupport::RunBounded;

constexpr std::size_t kMemoryCap = std::size_t{512} << 20;
constexpr unsigned kSeconds = 60;

// Reads `path` as one kind of input; the reason of the TFileError, or "read" when it was taken.
using TReader = std::function<std::string(const std::string&)>;

std::string Reason(const std::function<void()>& read) {
  try {
    read();
    return "read";
  } catch (const TFileError& e) {
    return e.Reason();
  }
}

struct TInputKind {
  const char* name;
  TReader read;
  const char* hugeReason;  // for a 2 GB file of NULs
};

const char kNotPicture[] = "not a picture file (BMP, JPEG, GIF or PNG)";

std::vector<TInputKind> Kinds() {
  return {
      {"mask",
       [](const std::string& p) {
         return Reason([&] {
           TDIB mask;
           LoadMaskImage(mask, p);
         });
       },
       kNotPicture},
      {"texture, true colour",
       [](const std::string& p) {
         return Reason([&] {
           TDIB texture;
           LoadInDib(texture, p, 24);
         });
       },
       kNotPicture},
      {"texture, 8 bits",
       [](const std::string& p) {
         return Reason([&] {
           TDIB texture;
           LoadInDib(texture, p, 8);
         });
       },
       kNotPicture},
      {"picture", [](const std::string& p) { return Reason([&] { ReadPicture(p); }); },
       kNotPicture},
      {"BMP", [](const std::string& p) { return Reason([&] { ReadBmp(p); }); }, "not a BMP file"},
      {"JPEG", [](const std::string& p) { return Reason([&] { ReadJpeg(p); }); },
       "Not a JPEG file: starts with 0x00 0x00"},
      {"PNG", [](const std::string& p) { return Reason([&] { ReadPng(p); }); }, "not a PNG file"},
      {"deep PNG", [](const std::string& p) { return Reason([&] { ReadPngDeepGrey(p); }); },
       "not a PNG file"},
      {"GIF", [](const std::string& p) { return Reason([&] { ReadGif(p); }); },
       "Data is not in GIF format"},
      // The settings of the window: an unreadable file leaves defaults and says why.
      {"settings",
       [](const std::string& p) {
         const TIniFile ini(p);
         TStereoParams params;
         LoadStereoParams(ini, params);
         const std::string& error = ini.LastError();
         return error.empty() ? std::string("read") : error.substr(error.find(": ") + 2);
       },
       "file too large"},
  };
}

class InputBoundsTest : public testsupport::TTempDirTest {};

TEST_F(InputBoundsTest, EveryReaderRefusesWhatIsNoFileOrTooLargeAtOnce) {
  const std::string fifo = Path("pipe.bmp");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string folder = Path("folder.png");
  std::filesystem::create_directory(folder);
  const std::string huge = Path("huge.bmp");
  {
    const int fd = open(huge.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, off_t{2} << 30), 0);  // sparse: no disk space taken
    close(fd);
  }
  struct TFile {
    std::string path;
    const char* reason;  // nullptr: the kind's own reason for a huge file
  };
  const std::vector<TFile> files = {
      {"/dev/zero", "is a device, not a file"},
      {fifo, "is a pipe, not a file"},
      {folder, "is a folder, not a file"},
      {huge, nullptr},
  };
  for (const TInputKind& kind : Kinds())
    for (const TFile& file : files) {
      SCOPED_TRACE(std::string(kind.name) + " from " + file.path);
      const auto outcome = RunBounded([&] { return kind.read(file.path); }, kMemoryCap, kSeconds);
      ASSERT_TRUE(outcome.Finished()) << outcome.Describe();
      EXPECT_EQ(outcome.report, file.reason ? file.reason : kind.hugeReason);
    }
}

// A settings file that is a picture (or any binary file) is refused, and never replaced by the
// defaults when the program saves its settings.
TEST_F(InputBoundsTest, SettingsFileThatIsAPictureIsRefusedAndKept) {
  TDIB picture;
  picture.SetSize(8, 8, 24);
  const std::vector<std::uint8_t> jpeg = EncodeJpeg(picture, 80);
  const std::string path = Path("Dotweave.cfg");
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
  {
    TIniFile ini(path);
    EXPECT_EQ(ini.LastError(), path + ": not a text file");
    EXPECT_FALSE(ini.SectionExists(kOptionsSection));
    ini.WriteInteger(kOptionsSection, "PWidth", 800);  // a save of the defaults
    EXPECT_FALSE(ini.Flush());
    EXPECT_EQ(ini.LastError(), path + ": not a text file");
    EXPECT_EQ(ini.ReadInteger(kOptionsSection, "PWidth", 0), 800);  // kept in memory
  }
  std::ifstream in(path, std::ios::binary);
  const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(kept, std::string(jpeg.begin(), jpeg.end()));
}

// Reading settings takes time linear in their length: 100 000 colours (a hand-made or damaged
// file) load well inside the alarm, and the list is cut to what the engine uses.
TEST_F(InputBoundsTest, LongColourListLoadsQuicklyAndIsCut) {
  const std::string path = Path("colors.cfg");
  {
    std::ofstream out(path);
    out << "[Options]\nRandm=1\n[Colors]\n";
    for (int i = 0; i < 100000; ++i) out << i << "=1\n";
  }
  const auto outcome = RunBounded(
      [&] {
        const TIniFile ini(path);
        TStereoParams params;
        LoadStereoParams(ini, params);
        bool cut = false;
        const std::vector<TColor> colors = ReadColorList(ini, &cut);
        return std::to_string(params.Colors.size()) + " " + std::to_string(colors.back()) +
               (cut ? " cut" : " whole") + " " + ini.ReadString("Colors", "99999", "missing");
      },
      kMemoryCap, kSeconds);
  ASSERT_TRUE(outcome.Finished()) << outcome.Describe();
  EXPECT_EQ(outcome.report,
            std::to_string(kMaxDotColors) + " " + std::to_string(kMaxDotColors - 1) + " cut 1");
}

TEST(ColourListTest, ListWithinTheLimitIsWhole) {
  std::string text = "[Colors]\nred=1\n";
  for (int i = 0; i < kMaxDotColors; ++i) text += std::to_string(i + 1) + "=1\n";
  bool cut = true;
  const std::vector<TColor> colors = ReadColorList(TIniFile::FromText(text), &cut);
  EXPECT_FALSE(cut);
  ASSERT_EQ(colors.size(), static_cast<std::size_t>(kMaxDotColors));
  EXPECT_EQ(colors.back(), static_cast<TColor>(kMaxDotColors));
}

}  // namespace
