// The open dialog's preview of hostile videos: selecting one shows its first frame or nothing,
// never crashes and never reads the whole file. Run under the sanitizers too.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <filesystem>
#include <fstream>

#include "qt_test_app.h"
#include "shared/ui/media_dialogs.h"
#include "tests/shared/video/avi_test_util.h"

using namespace avitest;

namespace {

class VideoPreviewTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    TestApp();
    if (!HaveTool("ffmpeg")) GTEST_SKIP() << "ffmpeg missing";
  }
  std::string Make(const std::string& name, const std::string& source, const std::string& args) {
    int status = 0;
    RunCommand("ffmpeg -v error -y -f lavfi -i " + source + " " + args + " " + Quote(Path(name)),
               &status);
    EXPECT_EQ(status, 0) << args;
    return Path(name);
  }
};

TEST_F(VideoPreviewTest, HostileVideosShowTheirFirstFrameOrNothing) {
  // A wide 1-bit video named .mkv (its rows are an eighth of its width in bytes).
  const std::string mono = Make("mono.mkv", "testsrc=size=16384x256:rate=25:duration=0.08",
                                "-pix_fmt monow -c:v rawvideo -f nut");
  // Longer than a picture may be wide.
  const std::string wide = Make("wide.mkv", "color=c=gray:size=30002x2:rate=25:duration=0.04",
                                "-pix_fmt gray -c:v ffv1");
  // Cut to a third: its frame count cannot be had by reading on, the first frame can.
  const std::string cut = Make("cut.mkv", "testsrc=size=64x48:rate=25:duration=2", "-c:v ffv1");
  std::filesystem::resize_file(cut, std::filesystem::file_size(cut) / 3);
  // The count of a container without an index is estimated from its length.
  struct Case {
    std::string path;
    bool shown;
    QString info;
  } cases[] = {{mono, true, "16384 x 256, "}, {wide, false, ""}, {cut, true, "64 x 48, 50 frames"}};
  for (const Case& c : cases) {
    QImage image;
    QString info;
    EXPECT_EQ(MediaPreviewOf(QString::fromStdString(c.path), image, info), c.shown) << c.path;
    EXPECT_TRUE(c.info.isEmpty() ? info.isEmpty() : info.startsWith(c.info))
        << c.path << ": " << info.toStdString();
    EXPECT_EQ(image.isNull(), !c.shown) << c.path;
  }
  TMediaPreview preview;
  preview.ShowFile(QString::fromStdString(mono));
  EXPECT_TRUE(preview.HasImage());
}

}  // namespace
