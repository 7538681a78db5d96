/*
 * Tests the dialog that picks a video codec and its settings for a TVideoWriter. OK writes the
 * choice into the writer's TCompressOptions, Cancel leaves them untouched, and the codecs offered
 * depend on the picture size. The choice also survives a save to and a load from the configuration
 * and state files. Each test first registers, through WhenShown, what to do once the modal dialog
 * opens; it then calls ChooseCompression or CompressionButtonSteps, which block until that
 * callback clicks a button. The fixture points TMPDIR at the test's own folder, and TearDown fails
 * the test when a dialog it waited for never appeared.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <functional>
#include <optional>

#include "../../support/env_var.h"
#include "tests/shared/video/avi_test_util.h"
#include "platform/ini_file.h"
#include "qt_test_app.h"
#include "shared/video/avi_video.h"
#include "shared/ui/compression_dialog.h"
#include "shared/video/video_codecs.h"

using namespace avitest;

namespace {

// The codec box stores these codes as item data; 0 is the uncompressed entry, which is offered for
// every picture size.
constexpr std::uint32_t kFFV1 = MakeFourCC('F', 'F', 'V', '1');
constexpr std::uint32_t kH264 = MakeFourCC('H', '2', '6', '4');

class CompressionDialogTest : public TempDirTest {
 protected:
  // The compression button's "~TMP1.AVI" goes into the system's temporary folder: each test gets
  // its own, so that tests running side by side never share that file.
  void SetUp() override {
    // The base SetUp must run first so that dir_ exists before TMPDIR is pointed at it.
    TempDirTest::SetUp();
    TestApp();
    // Kept in an optional so that TearDown can end the variable before the base TearDown runs.
    tmpDir_.emplace("TMPDIR", dir_.string());
  }
  void TearDown() override {
    EXPECT_FALSE(EndModalWaits()) << "a dialog that was waited for never came";
    tmpDir_.reset();
    TempDirTest::TearDown();
  }
  // Runs `act` on the compression dialog once it is shown modally.
  static void WhenShown(std::function<void(QWidget*)> act) {
    ActOnModal("CompressionDialog", std::move(act));
  }
  // Selects by item data, not by shown text, and fails the test when the codec is not in the list.
  static void Pick(QWidget* dialog, std::uint32_t code) {
    auto* box = dialog->findChild<QComboBox*>("CodecBox");
    ASSERT_NE(box, nullptr);
    const int index = box->findData(code);
    ASSERT_GE(index, 0) << FourCCText(code) << " not offered";
    box->setCurrentIndex(index);
  }
  static void Click(QWidget* dialog, const char* button) {
    auto* push = dialog->findChild<QPushButton*>(button);
    ASSERT_NE(push, nullptr) << button;
    push->click();
  }

  std::optional<testsupport::TEnvVar> tmpDir_;
};

TEST_F(CompressionDialogTest, OkRewritesTheOptions) {
  TVideoWriter writer;
  const TDIB picture = MakePicture(64, 48, 24, 0);
  ASSERT_TRUE(writer.OpenOutput(&picture, Path("choose.avi")));
  WhenShown([](QWidget* dialog) {
    Pick(dialog, kFFV1);
    // FFV1 is lossless, so the quality slider is disabled once it is picked.
    EXPECT_FALSE(dialog->findChild<QSlider*>("QualitySlider")->isEnabled()) << "lossless";
    Click(dialog, "OKButton");
  });
  // ChooseCompression returns 1 for OK and 0 for Cancel.
  EXPECT_EQ(ChooseCompression(writer), 1);
  TCompressOptions options;
  writer.GetCompressOptions(options);
  EXPECT_EQ(options.fccHandler, kFFV1);
  EXPECT_EQ(options.format.size(), 40u) << "the codec's format block";
  EXPECT_FALSE(options.parms.empty());
  std::string name;
  writer.CodecName(name);
  // rfind at position 0 is a starts-with test: the name begins with the FourCC and "\n\r", the
  // same layout as the label in ChoiceSurvivesARestart.
  EXPECT_EQ(name.rfind("FFV1\n\r", 0), 0u);
}

TEST_F(CompressionDialogTest, CancelKeepsTheOptions) {
  TVideoWriter writer;
  TCompressOptions before;
  before.fccHandler = kFFV1;
  before.dwInterleaveEvery = 3;
  before.parms = {1, 2, 3};
  writer.SetCompressOptions(before);
  WhenShown([](QWidget* dialog) {
    // Picks uncompressed before Cancel, so an unchanged result shows that Cancel threw the change
    // away.
    Pick(dialog, 0);
    Click(dialog, "CancelButton");
  });
  EXPECT_EQ(ChooseCompression(writer), 0);
  TCompressOptions after;
  writer.GetCompressOptions(after);
  EXPECT_EQ(after, before);
}

TEST_F(CompressionDialogTest, EveryCaptionWithAnAccessKeyHasABuddy) {
  TCompressionDialog dialog(TCompressOptions{}, 64, 48);
  for (QLabel* label : dialog.findChildren<QLabel*>()) {
    if (label->text().contains('&')) {
      EXPECT_NE(label->buddy(), nullptr) << label->text().toStdString() << " shows its '&'";
    }
  }
  auto* slider = dialog.findChild<QSlider*>("QualitySlider");
  ASSERT_NE(slider, nullptr);
  bool found = false;
  // The quality slider must be reachable through the access key of some label.
  for (QLabel* label : dialog.findChildren<QLabel*>()) found |= label->buddy() == slider;
  EXPECT_TRUE(found);
}

// Codecs that need even sizes are not offered for an odd picture.
TEST_F(CompressionDialogTest, OffersWhatFitsThePicture) {
  if (!FindAvailableCodec(kH264)) GTEST_SKIP() << "no H.264 encoder";
  struct Case {
    int width, height;
    bool h264;
  } cases[] = {{64, 48, true}, {63, 47, false}};
  for (const Case& c : cases) {
    TCompressionDialog dialog(TCompressOptions{}, c.width, c.height);
    auto* box = dialog.findChild<QComboBox*>("CodecBox");
    EXPECT_EQ(box->findData(kH264) >= 0, c.h264) << c.width;
    EXPECT_GE(box->findData(0u), 0) << "uncompressed is always there";
  }
}

// The whole road: the button, the dialog, the six keys and the codec-state file, a new dialog.
TEST_F(CompressionDialogTest, ChoiceSurvivesARestart) {
  if (!FindAvailableCodec(kH264)) GTEST_SKIP() << "no H.264 encoder";
  const std::string cfg = Path("Depthsmith.cfg"), state = Path("comprd2.dat");
  TCompressOptions chosen;
  {
    TVideoWriter writer;
    const TDIB mask = MakePicture(64, 48, 8, 0);
    // Slider value 60 is stored as dwQuality 6000, a factor of 100.
    WhenShown([](QWidget* dialog) {
      Pick(dialog, kH264);
      dialog->findChild<QSlider*>("QualitySlider")->setValue(60);
      dialog->findChild<QCheckBox*>("KeyFrameCheck")->setChecked(true);
      dialog->findChild<QSpinBox*>("KeyFrameEdit")->setValue(12);
      dialog->findChild<QComboBox*>("PresetBox")->setCurrentIndex(2);
      Click(dialog, "OKButton");
    });
    // Opens ~TMP1.AVI in the redirected temporary folder, shows the dialog and returns the codec
    // label; the file is gone again once the call returns.
    const std::string label = CompressionButtonSteps(writer, &mask);
    EXPECT_EQ(label, "H.264\n\rH.264 / AVC video codec (x264)");
    EXPECT_EQ(fs::temp_directory_path(), dir_);
    EXPECT_FALSE(fs::exists(dir_ / "~TMP1.AVI"));
    writer.GetCompressOptions(chosen);
    TIniFile ini(cfg);
    // Saved inside the block, so the writer and the ini object are destroyed before the values are
    // read back.
    SaveCompressOptions(ini, state, chosen);
  }
  EXPECT_EQ(chosen.dwQuality, 6000);
  EXPECT_EQ(chosen.dwKeyFrameEvery, 12);
  EXPECT_TRUE(chosen.dwFlags & kCompressKeyFrames);
  TIniFile ini(cfg);
  TVideoWriter next;
  // A fresh writer loads the saved options; the whole TCompressOptions must equal the chosen ones.
  next.SetCompressOptions(LoadCompressOptions(ini, state));
  TCompressOptions restored;
  next.GetCompressOptions(restored);
  EXPECT_EQ(restored, chosen);
  // And the next dialog shows them again.
  WhenShown([](QWidget* dialog) {
    EXPECT_EQ(dialog->findChild<QComboBox*>("CodecBox")->currentData().toUInt(), kH264);
    EXPECT_EQ(dialog->findChild<QSlider*>("QualitySlider")->value(), 60);
    EXPECT_EQ(dialog->findChild<QSpinBox*>("KeyFrameEdit")->value(), 12);
    EXPECT_EQ(dialog->findChild<QComboBox*>("PresetBox")->currentIndex(), 2);
    Click(dialog, "CancelButton");
  });
  EXPECT_EQ(ChooseCompression(next), 0);
}

// The temporary file exists while the dialog is open; after Cancel it is deleted, the label reads
// "UNCOMPRESSED" and the writer has no output open.
TEST_F(CompressionDialogTest, ButtonStepsDeleteTheTemporaryFileOnCancel) {
  TVideoWriter writer;
  const TDIB picture = MakePicture(16, 16, 24, 0);
  WhenShown([this](QWidget* dialog) {
    EXPECT_TRUE(fs::exists(dir_ / "~TMP1.AVI"));
    Click(dialog, "CancelButton");
  });
  EXPECT_EQ(CompressionButtonSteps(writer, &picture), "UNCOMPRESSED");
  EXPECT_FALSE(fs::exists(dir_ / "~TMP1.AVI"));
  EXPECT_FALSE(writer.OutputOpen());
}

}  // namespace
