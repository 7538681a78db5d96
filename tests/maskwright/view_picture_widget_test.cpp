// "File > Save view as picture": the shaded view saved beside the masks, lying on the mask that
// Render makes of the same placement.
#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <filesystem>
#include <fstream>

#include "main_form_fixture.h"
#include "maskwright/core/view_picture.h"
#include "platform/ini_file.h"
#include "platform/picture_file.h"

namespace {

namespace fs = std::filesystem;

using SaveViewPictureTest = MaskwrightWindowTest;

// Answers the next save dialog with `path`; records where it started and its types.
struct TSaveAnswer {
  QString startDir;
  QStringList filters;
  QString title;
  void Arm(const QString& path) {
    ActOnModal("QFileDialog", [this, path](QWidget* widget) {
      auto* dialog = static_cast<QFileDialog*>(widget);
      startDir = dialog->directory().absolutePath();
      filters = dialog->nameFilters();
      title = dialog->windowTitle();
      if (path.isEmpty()) return dialog->reject();
      dialog->selectFile(path);
      QMetaObject::invokeMethod(dialog, "accept");  // as the Save button does
    });
  }
};

TEST_F(SaveViewPictureTest, MenuEntrySavesThePictureOnTheMaskInTheMasksFolder) {
  fs::create_directories(Path("masks"));
  fs::create_directories(Path("pictures"));
  std::ofstream(Cfg()) << "[Props]\nSaveDir=" << Path("masks") << "\n";  // the last mask's
  TMainForm& again = OpenShown();
  auto* entry = Find<QAction>("SaveViewAsPicture1");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->text(), QStringLiteral("Save &view as picture"));
  EXPECT_TRUE(Find<QMenu>("File1")->actions().contains(entry));
  EXPECT_FALSE(entry->isEnabled()) << "no model: nothing to show";
  again.OpenModel(Model("torus.3ds"));
  ASSERT_TRUE(entry->isEnabled()) << "no render needed first";
  TSaveAnswer answer;
  answer.Arm(Model("pictures/view"));
  Find<QAction>("SaveViewAsPicture1")->trigger();
  EXPECT_EQ(answer.title, QStringLiteral("Save view as picture"));
  EXPECT_EQ(answer.startDir, QDir(Model("masks")).absolutePath()) << "the masks' folder";
  ASSERT_FALSE(answer.filters.isEmpty());
  EXPECT_EQ(answer.filters[0], QStringLiteral("PNG Files (*.png)"));
  ASSERT_TRUE(fs::exists(Path("pictures/view.png"))) << "PNG by default";
  EXPECT_EQ(PictureFormatOfFile(Path("pictures/view.png")), TPictureFormat::Png);
  EXPECT_EQ(TIniFile(Cfg()).ReadString("Props", "SaveDir", ""),
            QDir(Model("pictures")).absolutePath().toStdString())
      << "the next save starts where this one went";

  // The mask Render makes now lies exactly under the picture.
  again.TestButtonClick();
  const TDIB& mask = again.Core().Mask;
  const TDIB picture = ReadPicture(Path("pictures/view.png"));
  ASSERT_EQ(picture.Width(), mask.Width());
  ASSERT_EQ(picture.Height(), mask.Height());
  int covered = 0, misaligned = 0;
  for (int y = 0; y < mask.Height(); ++y)
    for (int x = 0; x < mask.Width(); ++x) {
      const bool depth = mask.ScanLine(y)[x] != 0;
      covered += depth;
      misaligned += depth != (picture.PixelColor(x, y) != kViewPictureBackground);
    }
  EXPECT_GT(covered, 1000);
  EXPECT_EQ(misaligned, 0);

  // Cancel writes nothing and keeps the folder.
  answer.Arm(QString());
  again.SaveViewAsPicture1Click();
  EXPECT_EQ(answer.startDir, QDir(Model("pictures")).absolutePath());
  EXPECT_EQ(TIniFile(Cfg()).ReadString("Props", "SaveDir", ""),
            QDir(Model("pictures")).absolutePath().toStdString());
}

// A picture that cannot be written is reported, and no half-written file stays.
TEST_F(SaveViewPictureTest, UnwritablePlaceIsReported) {
  TMainForm& form = OpenShown();
  form.OpenModel(Model("torus.3ds"));
  QString message;
  ActOnModal("QMessageBox", [&message](QWidget* box) {
    message = static_cast<QMessageBox*>(box)->text();
    static_cast<QMessageBox*>(box)->accept();
  });
  EXPECT_FALSE(form.SaveViewPicture(Model("none/view.png")));
  EXPECT_TRUE(message.contains(QStringLiteral("view.png"))) << message.toStdString();
  EXPECT_FALSE(fs::exists(Path("none")));
}

}  // namespace
