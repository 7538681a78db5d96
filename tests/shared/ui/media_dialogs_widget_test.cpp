/*
 * Checks the file dialogs for pictures and movies: the conversion of filter strings split by |
 * into Qt name filters, the suffix taken from a filter, the preview of a file, and open and save
 * dialogs run through Execute. Each dialog test hands ActOnModal a function before calling
 * Execute, and that function acts on the QFileDialog once it appears; TearDown fails the test when
 * such a dialog never appeared. Small AVI clips are written with TVideoWriter into the temporary
 * folder, and the preview reads them back for their size and frame count.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <fstream>

#include "tests/shared/video/avi_test_util.h"
#include "qt_test_app.h"
#include "shared/video/avi_video.h"
#include "shared/ui/media_dialogs.h"

using namespace avitest;

namespace {

class MediaDialogsTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    TestApp();
  }
  void TearDown() override {
    EXPECT_FALSE(EndModalWaits()) << "a dialog that was waited for never came";
    TempDirTest::TearDown();
  }
  // Writes clip.avi with `frames` copies of one 40 x 30 picture, each frame numbered in turn;
  // every call writes the same path.
  std::string WriteAvi(int frames) {
    const std::string path = Path("clip.avi");
    TVideoWriter writer;
    const TDIB picture = MakePicture(40, 30, 8, 0);
    EXPECT_TRUE(writer.OpenOutput(&picture, path));
    for (int i = 0; i < frames; ++i) EXPECT_TRUE(writer.WriteFrame(picture.Bits(), i));
    EXPECT_TRUE(writer.CloseOutput());
    return path;
  }
};

// Description and pattern alternate between | marks; a description without parentheses gets its
// pattern added, ; between patterns becomes a space, *.* becomes *, and an entry without a pattern
// gives nothing.
TEST(MediaDialogFilters, VclFiltersBecomeQtFilters) {
  struct Case {
    const char* filter;
    QStringList expected;
  } cases[] = {
      {"AVI files (*.avi)|*.avi|Bitmap files (*.bmp)|*.bmp|All files (*.*)|*.*",
       {"AVI files (*.avi)", "Bitmap files (*.bmp)", "All files (*)"}},
      {"BitMap Files|*.bmp", {"BitMap Files (*.bmp)"}},
      {"Pictures|*.bmp;*.jpg", {"Pictures (*.bmp *.jpg)"}},
      {"", {}},
      {"Odd entry", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(NameFiltersOf(c.filter), c.expected) << c.filter;
}

// The suffix comes from the first pattern, so "(*.png *.bmp)" gives png; a bare * or no pattern
// falls back to the given default, bmp.
TEST(MediaDialogFilters, SuffixOfTheFirstPattern) {
  struct Case {
    const char* filter;
    const char* suffix;
  } cases[] = {{"JPEG files (*.jpg)", "jpg"},
               {"Pictures (*.png *.bmp)", "png"},
               {"All files (*)", "bmp"},
               {"BITMAP (*.bmp)", "bmp"},
               {"Odd", "bmp"}};
  for (const Case& c : cases) EXPECT_EQ(SuffixOfFilter(c.filter, "bmp"), c.suffix) << c.filter;
}

TEST_F(MediaDialogsTest, SaveDialogTakesTheExtensionOfTheChosenType) {
  TMediaSaveDialog dialog;
  dialog.Filter = "BITMAP|*.bmp|JPEG files|*.jpg";
  dialog.DefaultExt = "bmp";
  dialog.InitialDir = QString::fromStdString(dir_.string());
  ActOnModal("QFileDialog", [&](QWidget* modal) {
    auto* fileDialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(fileDialog, nullptr);
    fileDialog->selectNameFilter("JPEG files (*.jpg)");
    // The signal is emitted as well, so code that listens for a user's choice of type sees the
    // change.
    emit fileDialog->filterSelected("JPEG files (*.jpg)");
    fileDialog->selectFile(QString::fromStdString(Path("picture")));
    static_cast<QDialog*>(fileDialog)->accept();
  });
  ASSERT_TRUE(dialog.Execute());
  // The name was given without an extension, so the extension of the chosen JPEG type is added.
  EXPECT_EQ(dialog.FileName.toStdString(), Path("picture.jpg"));
  // FilterIndex counts from 1, so the second pair of the filter gives 2.
  EXPECT_EQ(dialog.FilterIndex, 2);
}

TEST_F(MediaDialogsTest, PreviewOfAviPictureAndOtherFiles) {
  const std::string avi = WriteAvi(3);
  QImage bmp(20, 10, QImage::Format_RGB888);
  bmp.fill(Qt::red);
  ASSERT_TRUE(bmp.save(QString::fromStdString(Path("pic.bmp"))));
  std::ofstream(Path("notes.txt")) << "hello";
  // A file holding only "RIFF" has the right suffix but nothing after it, so its preview must
  // fail.
  std::ofstream(Path("fake.avi")) << "RIFF";
  struct Case {
    std::string path;
    bool ok;
    QString info;
  } cases[] = {{avi, true, "40 x 30, 3 frames"},
               {Path("pic.bmp"), true, "20 x 10"},
               {Path("notes.txt"), false, ""},
               {Path("fake.avi"), false, ""},
               {dir_.string(), false, ""}};
  for (const Case& c : cases) {
    QImage image;
    QString info;
    EXPECT_EQ(MediaPreviewOf(QString::fromStdString(c.path), image, info), c.ok) << c.path;
    EXPECT_EQ(info, c.info) << c.path;
    // An image is returned exactly when the call succeeds, and the folder itself counts as a
    // failure.
    EXPECT_EQ(image.isNull(), !c.ok) << c.path;
  }
  TMediaPreview preview;
  preview.ShowFile(QString::fromStdString(avi));
  EXPECT_TRUE(preview.HasImage());
  EXPECT_EQ(preview.InfoText(), "40 x 30, 3 frames");
  // The text is a pattern with %1 for the width, %2 for the height and %3 for the frame count.
  preview.SetAviInfo(QStringLiteral("%1 x %2, %3 Bilder"));  // the host's translation
  preview.ShowFile(QString::fromStdString(avi));
  EXPECT_EQ(preview.InfoText(), "40 x 30, 3 Bilder");
  preview.ShowFile(QString::fromStdString(Path("notes.txt")));
  EXPECT_FALSE(preview.HasImage());
  // A file that cannot be shown clears the earlier picture and its text instead of keeping them.
  EXPECT_EQ(preview.InfoText(), "");
}

TEST_F(MediaDialogsTest, OpenDialogReturnsTheChosenFile) {
  const std::string avi = WriteAvi(1);
  TMediaOpenDialog dialog;
  dialog.Filter = "AVI files (*.avi)|*.avi|All files (*.*)|*.*";
  dialog.InitialDir = QString::fromStdString(dir_.string());
  ActOnModal("QFileDialog", [&](QWidget* modal) {
    auto* fileDialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(fileDialog, nullptr);
    // The dialog must be the one drawn by Qt, so that the preview widget can sit inside it and be
    // found by its name.
    EXPECT_TRUE(fileDialog->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_NE(fileDialog->findChild<TMediaPreview*>("MediaPreview"), nullptr);
    EXPECT_EQ(fileDialog->nameFilters(), QStringList({"AVI files (*.avi)", "All files (*)"}));
    fileDialog->selectFile(QString::fromStdString(avi));
    static_cast<QDialog*>(fileDialog)->accept();  // QFileDialog::accept runs
  });
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.FileName.toStdString(), avi);
}

TEST_F(MediaDialogsTest, APresetFileIsPreviewedAtOnce) {
  WriteAvi(2);
  TMediaOpenDialog dialog;
  dialog.Filter = "AVI files (*.avi)|*.avi";
  dialog.InitialDir = QString::fromStdString(dir_.string());
  dialog.FileName = "clip.avi";  // relative to the starting folder
  QString info;
  ActOnModal("QFileDialog", [&](QWidget* fileDialog) {
    auto* preview = fileDialog->findChild<TMediaPreview*>("MediaPreview");
    ASSERT_NE(preview, nullptr);
    info = preview->InfoText();
    // Closing rejects the dialog, so Execute returns false; the preview text was read before that.
    fileDialog->close();
  });
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(info, "40 x 30, 2 frames");
}

TEST_F(MediaDialogsTest, SaveDialogAddsTheExtensionAndCancelKeepsTheName) {
  TMediaSaveDialog dialog;
  dialog.Filter = "Avi files (*.avi)|*.avi";
  dialog.DefaultExt = "avi";
  // The file does not exist yet, so no overwrite question comes up to stop the accept.
  dialog.Options |= TMediaFileDialog::ofOverwritePrompt;
  dialog.InitialDir = QString::fromStdString(dir_.string());
  ActOnModal("QFileDialog", [&](QWidget* modal) {
    auto* fileDialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(fileDialog, nullptr);
    EXPECT_EQ(fileDialog->acceptMode(), QFileDialog::AcceptSave);
    fileDialog->selectFile(QString::fromStdString(Path("movie")));
    static_cast<QDialog*>(fileDialog)->accept();  // QFileDialog::accept runs
  });
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.FileName.toStdString(), Path("movie.avi"));

  // The second run is cancelled, and FileName keeps the name from the first run.
  ActOnModal("QFileDialog", [](QWidget* fileDialog) { fileDialog->close(); });
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(dialog.FileName.toStdString(), Path("movie.avi"));
}

}  // namespace
