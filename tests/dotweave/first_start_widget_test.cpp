// A newcomer's first start: a mask opened before any texture was chosen, and where the save
// dialog starts.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDropEvent>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "../shared/ui/qt_test_app.h"
#include "../support/env_var.h"
#include "../support/temp_dir.h"
#include "dotweave/core/window_rules.h"
#include "dotweave/main_form.h"
#include "platform/bmp.h"

namespace {

namespace fs = std::filesystem;

class FirstStartTest : public testsupport::TTempDirTest {
 protected:
  void SetUp() override {
    TTempDirTest::SetUp();
    TestApp();
    fs::create_directories(dir_ / "Masks");
    mask_ = Path("Masks/sphere_ring.bmp");
    fs::copy_file(std::string(DW_SOURCE_DIR) + "/assets/samples/sphere_ring.bmp", mask_);
  }
  void TearDown() override {
    form_.reset();
    TTempDirTest::TearDown();
  }
  // A first start: no settings file, so the pattern is a texture and none is chosen.
  TMainForm& OpenShown(bool wizard = false) {
    form_ = std::make_unique<TMainForm>(QString::fromStdString(dir_.string()));
    form_->WizardOnFirstActivation = wizard;
    form_->setGeometry(60, 50, 700, 560);
    form_->show();
    form_->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    return *form_;
  }
  QString Status(int panel) const {
    auto* label = form_->findChild<QLabel*>(QStringLiteral("StatusPanel%1").arg(panel));
    return label ? label->text() : QString();
  }
  // The folder the save dialog shows first; the dialog is cancelled.
  QString SaveDialogFolder() {
    QString folder;
    ActOnModal(QStringLiteral("MediaSaveDialog"), [&folder](QWidget* modal) {
      auto* dialog = static_cast<QFileDialog*>(modal);
      folder = dialog->directory().absolutePath();
      dialog->reject();
    });
    form_->SaveAsClick();
    return folder;
  }

  std::unique_ptr<TMainForm> form_;
  std::string mask_;
};

void Drop(QWidget* target, const QString& path) {
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(path)});
  const QPoint at = target->rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  ASSERT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  ASSERT_TRUE(drop.isAccepted());
}

// Every way a mask comes in before a texture was chosen shows the mask's stereogram in random
// dots, and the status line tells how to choose a texture; a chosen texture is kept.
TEST_F(FirstStartTest, AMaskWithoutTextureRendersInRandomDotsWhicheverWayItComes) {
  const struct {
    const char* way;
    bool wizard;  // the wizard opens at the first activation and is cancelled
    std::function<void(TMainForm&, const QString&)> open;
  } cases[] = {
      {"open dialog", false, [](TMainForm& f, const QString& p) { f.OpenMask(p); }},
      {"wizard skipped", true, [](TMainForm& f, const QString& p) { f.OpenMask(p); }},
      {"command line", false, [](TMainForm& f, const QString& p) { f.OpenStartupMask(p); }},
      {"recent entry", false,
       [](TMainForm& f, const QString& p) {
         f.Engine().Params.Randm = true;  // the mask was opened once, in random dots
         f.OpenMask(p);
         f.Engine().Params.Randm = false;  // then the pattern was set back to a texture
         f.Engine().OutputImage = TDIB();
         f.SetStatusText(0, "");
         f.findChild<QAction*>(QStringLiteral("MRU1_0"))->trigger();
       }},
      {"drop", false,
       [](TMainForm& f, const QString& p) {
         Drop(&f, p);
         QTRY_VERIFY_WITH_TIMEOUT(
             !f.Engine().OutputImage.Empty() && f.Engine().Params.MaskFileName == p.toStdString(),
             20000);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.way);
    fs::remove(Path("Dotweave.cfg"));
    bool wizardShown = false;
    if (c.wizard)
      ActOnModal(QStringLiteral("WizardForm"), [&wizardShown](QWidget* wizard) {
        wizardShown = true;
        static_cast<QDialog*>(wizard)->reject();
      });
    TMainForm& form = OpenShown(c.wizard);
    if (c.wizard) QTRY_VERIFY_WITH_TIMEOUT(wizardShown, 20000);
    ASSERT_FALSE(form.Engine().Params.Randm);
    ASSERT_EQ(form.Engine().Params.FonFileName, "");
    c.open(form, QString::fromStdString(mask_));
    EXPECT_EQ(form.Engine().Params.MaskFileName, mask_);
    EXPECT_TRUE(form.Engine().Params.Randm);
    EXPECT_EQ(form.Engine().OutputImage.Width(), 640);
    EXPECT_EQ(Status(0), kNoTextureHint);
    EXPECT_EQ(Status(2), "640x480 24 color bits image");
    form_.reset();
  }
  // A texture the user chose makes the stereogram; nothing is said.
  fs::remove(Path("Dotweave.cfg"));
  const std::string texture = Path("texture.bmp");
  fs::copy_file(std::string(DW_SOURCE_DIR) + "/assets/samples/waves_texture.bmp", texture);
  TMainForm& form = OpenShown();
  form.Engine().Params.FonFileName = texture;
  form.OpenMask(QString::fromStdString(mask_));
  EXPECT_FALSE(form.Engine().Params.Randm);
  EXPECT_FALSE(form.Engine().OutputImage.Empty());
  EXPECT_EQ(Status(0), "");
}

// A mask that cannot be read changes nothing: the pattern stays a texture and no hint is shown.
TEST_F(FirstStartTest, ADamagedMaskLeavesThePatternAsItWas) {
  TMainForm& form = OpenShown();
  const std::string bad = Path("bad.bmp");
  std::ofstream(bad) << "BM not a picture";
  ActOnModal(QStringLiteral("QMessageBox"),
             [](QWidget* box) { static_cast<QMessageBox*>(box)->accept(); });
  form.OpenMask(QString::fromStdString(bad));
  EXPECT_FALSE(form.Engine().Params.Randm);
  EXPECT_EQ(form.Engine().Params.MaskFileName, "");
  EXPECT_EQ(Status(0), "");
}

// Save starts in the folder last saved to, else the pictures folder, else home; a folder that
// cannot be written (the installed samples) is never offered first, even after an open dialog
// visited it.
TEST_F(FirstStartTest, SaveStartsInAFolderTheUserMayWrite) {
  const fs::path home = dir_ / "home", config = dir_ / "config", pictures = home / "Bilder";
  const fs::path saved = dir_ / "saved", samples = dir_ / "Masks";
  for (const fs::path& folder : {home, config, pictures, saved}) fs::create_directories(folder);
  testsupport::TEnvVar homeVar("HOME", home.string());
  testsupport::TEnvVar configVar("XDG_CONFIG_HOME", config.string());
  const std::string userDirs =
      "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
  fs::permissions(samples,
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  const struct {
    const char* what;
    std::string saveDir;  // "SaveDir" as stored
    bool userDirsFile;
    fs::path expected;
  } cases[] = {
      {"the folder last saved to", saved.string(), true, saved},
      {"nothing saved yet: the pictures folder", "", true, pictures},
      {"the read-only samples", samples.string(), true, pictures},
      {"a folder that is gone", (dir_ / "gone").string(), true, pictures},
      {"no pictures folder named: home", samples.string(), false, home},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.userDirsFile)
      std::ofstream(config / "user-dirs.dirs") << userDirs;
    else
      fs::remove(config / "user-dirs.dirs");
    std::ofstream(Path("Dotweave.cfg")) << "[Options]\nSaveDir=" << c.saveDir << "\n";
    TMainForm& form = OpenShown();
    form.Engine().Params.Randm = true;
    form.OpenMask(QString::fromStdString(mask_));  // from the samples, as a newcomer does
    EXPECT_EQ(SaveDialogFolder().toStdString(), c.expected.string());
    form_.reset();
  }
  fs::permissions(samples, fs::perms::owner_write, fs::perm_options::add);
}

}  // namespace
