// The shipped German file translates every text Dotweave shows: each window and dialog is opened
// in German, its commands run where they show texts, and no text may miss the language file.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <memory>

#include "../shared/ui/missed_texts.h"
#include "../support/temp_dir.h"
#include "dialog_test_support.h"
#include "dotweave/anim.h"
#include "dotweave/main_form.h"
#include "engine/masks/text_mask.h"
#include "shared/ui/compression_dialog.h"
#include "shared/ui/html_help.h"

namespace {

namespace fs = std::filesystem;
using dialogtest::Child;

class GermanCoverageTest : public testsupport::TTempDirTest {
 protected:
  void SetUp() override {
    TTempDirTest::SetUp();
    TestApp();
    const std::string source = std::string(DW_SOURCE_DIR) + "/assets/";
    fs::copy_file(source + "lang/Deutsch.dpix.lang", dir_ / "Deutsch.dpix.lang");
    fs::copy_file(source + "samples/sphere_ring.bmp", dir_ / "sphere_ring.bmp");
    fs::copy_file(source + "samples/waves_texture.bmp", dir_ / "waves_texture.bmp");
    std::ofstream(Path("Dotweave.cfg")) << "[Options]\nlanguage=Deutsch\nShowWizard=0\n";
    form_ = std::make_unique<TMainForm>(QString::fromStdString(dir_.string()));
    form_->WizardOnFirstActivation = false;
    form_->setGeometry(60, 50, 700, 560);
    form_->show();
    form_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    ASSERT_EQ(form_->CheckedLanguage(), "Deutsch");
  }
  void TearDown() override {
    EXPECT_EQ(clashes_.Lines(), "");
    form_.reset();
    TTempDirTest::TearDown();
  }
  void Render() {
    TStereoParams& p = form_->Engine().Params;
    p.MaskFileName = Path("sphere_ring.bmp");
    p.FonFileName = Path("waves_texture.bmp");
    form_->SpRunClick();
    ASSERT_FALSE(form_->Engine().OutputImage.Empty());
  }
  static void Click(QWidget* dialog, const char* button) {
    Child<QPushButton>(dialog, button)->click();
  }
  static void Reject(QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); }

  TMissedTexts missed_;
  // Every window the tests show: no access key that two of its texts share in German only.
  TAccessKeyClashes clashes_{std::string(DW_SOURCE_DIR) + "/assets/lang/Deutsch.dpix.lang"};
  std::unique_ptr<TMainForm> form_;
};

TEST_F(GermanCoverageTest, MainWindowAndItsMessages) {
  Render();
  clashes_.Check(form_.get());
  VisitModal(
      "MediaSaveDialog", [this] { form_->SaveAsClick(); }, Reject);
  VisitModal(
      "MediaOpenDialog", [this] { form_->OpenMaskClick(); }, Reject);
  VisitModal(
      "MediaOpenDialog", [this] { form_->OpenTextureClick(); }, Reject);
  form_->Engine().Params.PWidth = 70000;  // past JPEG's limit
  VisitModal(
      "QMessageBox", [this] { form_->SaveImage(QString::fromStdString(Path("a.jpg")), 2); },
      Reject);
  form_->Engine().OutputImage = TDIB();
  VisitModal(
      "QMessageBox", [this] { form_->SaveImage(QString::fromStdString(Path("a.bmp")), 1); },
      Reject);
  // A mask handed over while a dialog is open waits, and says so.
  VisitModal(
      "MediaOpenDialog", [this] { form_->OpenMaskClick(); },
      [this](QWidget* dialog) {
        form_->OpenHandedMask(QString::fromStdString(Path("sphere_ring.bmp")));
        Reject(dialog);
      });
  EXPECT_EQ(missed_.Lines(), "");
}

TEST_F(GermanCoverageTest, SettingsDialogs) {
  Render();
  VisitModal(
      "OpsForm", [this] { form_->Options1Click(); },
      [](QWidget* dialog) { Click(dialog, "CancelButton"); });
  VisitModal(
      "RandomColorsForm", [this] { form_->Randomdotcolors1Click(); },
      [](QWidget* dialog) { Click(dialog, "CancelBtn"); });
  VisitModal(
      "BlendForm", [this] { form_->Blending1Click(); },
      [](QWidget* dialog) { Click(dialog, "CancelButton"); });
  VisitModal(
      "PrintForm", [this] { form_->findChild<QAction*>("Print1")->trigger(); },
      [](QWidget* dialog) {
        VisitModal(
            "PageSetupForm", [dialog] { Click(dialog, "BtnPageSetup"); },
            [](QWidget* setup) { Click(setup, "BtnCancel"); });
        Click(dialog, "BtnCancel");
      });
  VisitModal(
      "AboutBox", [this] { form_->About1Click(); },
      [](QWidget* box) { QTest::keyClick(box, Qt::Key_Escape); });
  form_->findChild<QAction*>("FormHelp")->trigger();  // no help file here: the window says so
  ASSERT_NE(HelpWindow(), nullptr);
  EXPECT_EQ(HelpWindow()->windowTitle(), "Hilfe");
  HelpWindow()->close();
  EXPECT_EQ(missed_.Lines(), "");
}

// The text-mask dialog with its preview's remark and an error of the engine.
TEST_F(GermanCoverageTest, TextMaskDialog) {
  VisitModal(
      "TextMaskForm", [this] { form_->findChild<QAction*>("NewTextMask1")->trigger(); },
      [](QWidget* dialog) {
        auto* message = Child<QLabel>(dialog, "MessageLabel");
        Child<QComboBox>(dialog, "FontBox")->setCurrentText(QStringLiteral("Keine solche Schrift"));
        Child<QPlainTextEdit>(dialog, "TextEdit")->setPlainText(QStringLiteral("Hallo"));
        // Not QTRY: the dialog must be closed whatever comes.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return message->text().contains(QStringLiteral("nicht installiert")); }));
        // An engine message with numbers: its format translated, the numbers filled in after.
        Child<QComboBox>(dialog, "FontBox")->setCurrentText(QString::fromLatin1(kDefaultTextFont));
        Child<QSpinBox>(dialog, "WidthEdit")->setValue(640);
        Child<QSpinBox>(dialog, "HeightEdit")->setValue(480);
        Child<QSpinBox>(dialog, "FontSizeEdit")->setValue(300);
        Child<QPlainTextEdit>(dialog, "TextEdit")->setPlainText(QStringLiteral("BREITE WORTE"));
        EXPECT_TRUE(QTest::qWaitFor([&] {
          return message->text().contains(QStringLiteral("passt nicht in die Maske 640x480"));
        })) << message->text().toStdString();
        EXPECT_TRUE(message->text().contains(QStringLiteral("in Größe 300 ")));
        Child<QPlainTextEdit>(dialog, "TextEdit")->setPlainText(QString());
        EXPECT_FALSE(Child<QPushButton>(dialog, "OkButton")->isEnabled());
        EXPECT_TRUE(message->text().startsWith(QStringLiteral("OK braucht einen Text")));
        Click(dialog, "CancelButton");
      });
  EXPECT_EQ(missed_.Lines(), "");
}

// A reader's error names the file and says why in German.
TEST_F(GermanCoverageTest, FileErrorsInGerman) {
  Render();  // a texture to render with
  std::ofstream(Path("kaputt.bmp")) << "no picture at all";
  QString text;
  VisitModal(
      "QMessageBox", [this] { form_->OpenMask(QString::fromStdString(Path("kaputt.bmp"))); },
      [&](QWidget* box) {
        text = static_cast<QMessageBox*>(box)->text();
        Reject(box);
      });
  EXPECT_TRUE(text.startsWith(QString::fromStdString(Path("kaputt.bmp")) + ": "))
      << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("keine Bilddatei"))) << text.toStdString();
  EXPECT_EQ(missed_.Lines(), "");
}

// A pair from the menu, the options page of the output, and the message of a missing picture.
TEST_F(GermanCoverageTest, StereoPairs) {
  Render();
  form_->findChild<QAction*>("OutputAnaglyph1")->trigger();
  ASSERT_EQ(form_->Engine().Params.OutputKind, 1);
  VisitModal(
      "OpsForm", [this] { form_->Options1Click(); },
      [](QWidget* dialog) {
        Child<QTabWidget>(dialog, "OptionsPages")->setCurrentIndex(2);
        CheckAccessKeys(dialog);
        Click(dialog, "CancelButton");
      });
  form_->Engine().Params.FonFileName = Path("gone.bmp");
  VisitModal(
      "QMessageBox", [this] { form_->SpRunClick(); }, Reject);
  EXPECT_EQ(missed_.Lines(), "");
}

TEST_F(GermanCoverageTest, EveryWizardPage) {
  VisitModal(
      "WizardForm", [this] { form_->Stereogramwizard1Click(); },
      [](QWidget* wizard) {
        auto* next = Child<QPushButton>(wizard, "NextButton");
        for (int step = 0; step < 20 && next->isEnabled() && next->isVisible(); ++step) {
          CheckAccessKeys(wizard);
          next->click();
        }
        CheckAccessKeys(wizard);
        Click(wizard, "CancelButton");
      });
  EXPECT_EQ(missed_.Lines(), "");
}

// The animation dialog: its file dialogs, the compression dialog, a sequence rendered into an AVI
// file that is then read back, and a load error.
TEST_F(GermanCoverageTest, AnimationDialog) {
  TStereoParams& p = form_->Engine().Params;
  p.Randm = true, p.CustomRez = true, p.PWidth = 80, p.PHeight = 80;
  for (const char* frame : {"shot0000.bmp", "shot0001.bmp"})
    fs::copy_file(dir_ / "sphere_ring.bmp", dir_ / frame);
  TAnimForm dialog(*form_);
  clashes_.Check(&dialog);
  VisitModal(
      "MediaOpenDialog", [&] { Click(&dialog, "LoadButton"); }, Reject);
  fs::copy_file(dir_ / "sphere_ring.bmp", dir_ / "one0000.bmp");
  dialog.LoadInput(QString::fromStdString(Path("one0000.bmp")));
  EXPECT_TRUE(dialog.findChild<QLabel*>("InfoLabel")->text().endsWith(", 1 Bild"));
  dialog.LoadInput(QString::fromStdString(Path("shot0000.bmp")));
  VisitModal(
      "CompressionDialog", [&] { Click(&dialog, "CompressionButton"); }, Reject);
  VisitModal(
      "MediaSaveDialog", [&] { Click(&dialog, "RenderButton"); }, Reject);
  dialog.RenderTo(QString::fromStdString(Path("out.avi")));
  dialog.LoadInput(QString::fromStdString(Path("out.avi")));
  // The texts of the other video types, and one that is no video.
  dialog.LoadInput(QString::fromStdString(Path("shot0000.bmp")));
  dialog.RenderTo(QString::fromStdString(Path("out.gif")));
  EXPECT_EQ(dialog.findChild<QLabel*>("StatusLabel")->text(),
            "Die GIF-Datei wurde erfolgreich berechnet.");
  dialog.LoadInput(QString::fromStdString(Path("out.gif")));
  std::ofstream(Path("junk.webm")) << "not a video";
  VisitModal(
      "QMessageBox", [&] { dialog.LoadInput(QString::fromStdString(Path("junk.webm"))); },
      [](QWidget* box) {
        EXPECT_TRUE(qobject_cast<QMessageBox*>(box)->text().endsWith(
            "kann nicht als Video vom Typ WebM gelesen werden"));
        Reject(box);
      });
  VisitModal(
      "QMessageBox", [&] { dialog.LoadInput(QString::fromStdString(Path("sphere_ring.bmp"))); },
      Reject);
  EXPECT_EQ(missed_.Lines(), "");
}

// Dotweave's video dialogs show the compression dialog through the window's translation.
TEST_F(GermanCoverageTest, CompressionDialogWithEveryCodec) {
  TCompressionDialog dialog(TCompressOptions{}, 64, 48, form_.get(),
                            [this](const std::string& text) { return form_->Localize(text); });
  auto* codecs = Child<QComboBox>(&dialog, "CodecBox");
  for (int i = 0; i < codecs->count(); ++i) codecs->setCurrentIndex(i);
  EXPECT_EQ(missed_.Lines(), "");
}

}  // namespace
