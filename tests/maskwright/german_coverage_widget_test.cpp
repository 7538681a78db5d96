// The shipped German file translates every text Maskwright shows: each window and dialog is opened
// in German, its commands run where they show texts, and no text may miss the language file.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QMenu>
#include <QPushButton>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <fstream>

#include "../shared/ui/missed_texts.h"
#include "main_form_fixture.h"
#include "maskwright/seqns.h"
#include "shared/ui/html_help.h"

namespace {

namespace fs = std::filesystem;

template <class T>
T* Child(QWidget* parent, const char* name) {
  T* found = parent->findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(found, nullptr) << name;
  return found;
}

class GermanCoverageTest : public MaskwrightWindowTest {
 protected:
  void SetUp() override {
    MaskwrightWindowTest::SetUp();
    fs::copy_file(std::string(DW_SOURCE_DIR) + "/assets/lang/Deutsch.dsmth.lang",
                  Path("Deutsch.dsmth.lang"));
    std::ofstream(Cfg()) << "[Props]\nlanguage=Deutsch\n";
    std::ofstream(Path("broken.3ds")) << "not a model";
    OpenShown();
    ASSERT_EQ(Find<QMenu>("File1")->title(), "&Datei");  // else nothing could be missed
  }
  static void Reject(QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); }
  static void Click(QWidget* dialog, const char* button) {
    Child<QPushButton>(dialog, button)->click();
  }

  void TearDown() override {
    EXPECT_EQ(clashes_.Lines(), "");
    MaskwrightWindowTest::TearDown();
  }

  TMissedTexts missed_;
  // Every window the tests show: no access key that two of its texts share in German only.
  TAccessKeyClashes clashes_{std::string(DW_SOURCE_DIR) + "/assets/lang/Deutsch.dsmth.lang"};
};

TEST_F(GermanCoverageTest, MainWindowAndItsMessages) {
  TMainForm& form = *form_;
  clashes_.Check(&form);
  VisitModal(
      "QMessageBox", [&] { form.OpenModel(Model("broken.3ds")); }, Reject);
  form.OpenModel(Model("torus.3ds"));
  form.TestButtonClick();
  VisitModal(
      "QFileDialog", [&] { form.DXDrawClick(); }, Reject);
  VisitModal(
      "QFileDialog", [&] { form.Save1Click(); }, Reject);
  VisitModal(
      "QFileDialog", [&] { form.SaveViewAsPicture1Click(); }, Reject);
  VisitModal(
      "QMessageBox", [&] { form.SaveMask(QString::fromStdString(Path("none/mask.bmp"))); }, Reject);
  // Make stereogram: without the stereogram program, with one that fails to start, and done.
  const testsupport::TEnvVar path("PATH", Path("no-programs"));
  VisitModal(
      "QMessageBox", [&] { form.MakeStereogramClick(); }, Reject);
  std::ofstream(Path("Dotweave")) << "#!/bin/sh\n";
  fs::permissions(Path("Dotweave"), fs::perms::owner_all);
  bool starts = false;
  form.StartProgram = [&starts](const QString&, const QStringList&) { return starts; };
  VisitModal(
      "QMessageBox", [&] { form.MakeStereogramClick(); }, Reject);
  starts = true;
  form.MakeStereogramClick();
  EXPECT_EQ(missed_.Lines(), "");
}

TEST_F(GermanCoverageTest, OptionsAndAboutBox) {
  VisitModal(
      "TOpsForm", [this] { form_->OpsButtonClick(); },
      [](QWidget* dialog) {
        // F1 is a shortcut of the dialog's window: it fires once the window is active, which a
        // busy machine may delay.
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        QTest::keyClick(dialog, Qt::Key_F1);  // its topic, in the help window beside it
        ASSERT_NE(HelpWindow(), nullptr);
        HelpWindow()->close();
        Click(dialog, "CancelButton");
      });
  VisitModal(
      "AboutBox", [this] { Find<QAction>("About1")->trigger(); },
      [](QWidget* box) { QTest::keyClick(box, Qt::Key_Escape); });
  Find<QAction>("FormHelp")->trigger();  // no help file here: the window says so
  ASSERT_NE(HelpWindow(), nullptr);
  HelpWindow()->close();
  EXPECT_EQ(missed_.Lines(), "");
}

// The export dialog in both modes, its compression dialog with every codec, and the end of an
// export.
TEST_F(GermanCoverageTest, ExportDialog) {
  form_->OpenModel(Model("torus.3ds"));
  VisitModal(
      "TSeqForm", [this] { form_->ExportBMPSequence1Click(); },
      [this](QWidget* dialog) {
        auto* seq = static_cast<TSeqForm*>(dialog);
        Child<QRadioButton>(seq, "AviRadio")->click();
        VisitModal(
            "CompressionDialog", [seq] { Click(seq, "CompressButton"); },
            [](QWidget* compression) {
              auto* codecs = Child<QComboBox>(compression, "CodecBox");
              for (int i = 0; i < codecs->count(); ++i) codecs->setCurrentIndex(i);
              Reject(compression);
            });
        Child<QRadioButton>(seq, "BmpRadio")->click();
        Child<QSpinBox>(seq, "LengthUpDown")->setValue(2);
        const std::string file = Path("turn.bmp");
        seq->ChooseOutput = [file](bool) { return QString::fromStdString(file); };
        Click(seq, "NextButton");
        // A video of another type than AVI is named by its type.
        Child<QRadioButton>(seq, "AviRadio")->click();
        const std::string gif = Path("turn.gif");
        seq->ChooseOutput = [gif](bool) { return QString::fromStdString(gif); };
        Click(seq, "NextButton");
        EXPECT_EQ(Child<QLabel>(seq, "StatusLabel")->text(),
                  "Die GIF-Datei wurde erfolgreich berechnet.");
        Click(seq, "ExitButton");
      });
  EXPECT_EQ(missed_.Lines(), "");
}

}  // namespace
