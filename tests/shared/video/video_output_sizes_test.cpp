// Sizes each output type can and cannot take: the ones it cannot are refused before a file is
// made, with the size the type needs in the user's terms; the others are written.
#include <gtest/gtest.h>

#include <string>

#include "avi_test_util.h"
#include "shared/video/avi_video.h"
#include "shared/video/compress_options.h"
#include "shared/video/video_codecs.h"

using namespace avitest;

namespace {

using OutputSizeTest = TempDirTest;

TEST_F(OutputSizeTest, SizesTheTypeCannotTakeAreSaidInItsTerms) {
  const std::string mp4 = "MP4 video needs a width and height of 2 to 16384 pixels";
  const std::string webm = "WebM video needs a width and height of 1 to 16384 pixels";
  struct Case {
    const char* file;
    int width, height;
    std::string problem;  // empty: written and read back at that size
    int readWidth, readHeight;
  } cases[] = {
      {"a.mp4", 1, 40, mp4, 0, 0},      {"b.mp4", 40, 1, mp4, 0, 0}, {"c.mp4", 16386, 2, mp4, 0, 0},
      {"d.mp4", 3, 3, "", 2, 2},  // the odd column and row go
      {"e.webm", 2, 16386, webm, 0, 0}, {"f.webm", 1, 1, "", 1, 1},  {"g.mkv", 1, 1, "", 1, 1},
      {"h.mkv", 1, 7, "", 1, 7},        {"i.gif", 1, 1, "", 1, 1},   {"j.avi", 1, 1, "", 1, 1},
  };
  for (const Case& c : cases) {
    const std::string path = Path(c.file);
    const TDIB picture = MakePicture(c.width, c.height, 24, 0);
    TVideoWriter writer;
    const bool opened = writer.OpenOutput(&picture, path);
    std::string why;
    writer.ErrorText(why);
    EXPECT_EQ(OutputSizeProblem(path, c.width, c.height, [](const std::string& t) { return t; }),
              c.problem)
        << c.file;
    if (!c.problem.empty()) {
      EXPECT_FALSE(opened) << c.file;
      EXPECT_EQ(why, c.problem) << c.file;
      EXPECT_FALSE(fs::exists(path)) << c.file;
      continue;
    }
    ASSERT_TRUE(opened) << c.file << ": " << why;
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(writer.WriteFrame(picture.Bits(), i)) << c.file;
    ASSERT_TRUE(writer.CloseOutput()) << c.file;
    TVideoWriter reader;
    ASSERT_TRUE(reader.OpenInput(path)) << reader.InputError();
    TDIB frame;
    ASSERT_TRUE(reader.ReadFrame(reader.InputStart(), frame)) << c.file;
    EXPECT_EQ(frame.Width(), c.readWidth) << c.file;
    EXPECT_EQ(frame.Height(), c.readHeight) << c.file;
  }
}

// The message goes through the program's translation, the size put in after.
TEST(OutputSizeText, IsTranslated) {
  const auto german = [](const std::string& text) {
    return text == kOutputSizeText ? "%s-Video braucht eine Breite und Höhe von %1 bis %2 Pixeln"
                                   : text;
  };
  EXPECT_EQ(OutputSizeProblem("x.MP4", 1, 1, german),
            "MP4-Video braucht eine Breite und Höhe von 2 bis 16384 Pixeln");
}

}  // namespace
