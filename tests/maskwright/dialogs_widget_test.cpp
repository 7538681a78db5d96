/*
 * Widget tests for the main window's options dialog and export dialog. Each modal dialog is driven
 * by object name through ActOnModal, registered before the button that opens it is clicked. The
 * options tests check that a colour tried live is undone on Cancel, and that Apply stores the
 * colours, the single-instance flag and the file association. The export tests choose BMP or video
 * output, a frame count and a file through ChooseOutput, then run the export. They check the
 * status text, the files written, the stored Video settings, and the cancel and error paths.
 */
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <filesystem>

#include "../shared/ui/dialog_sizes.h"
#include "main_form_fixture.h"
#include "maskwright/ops_form.h"
#include "maskwright/seqns.h"
#include "platform/bmp.h"
#include "platform/file_association.h"
#include "platform/ini_file.h"
#include "shared/video/avi_video.h"
#include "shared/video/compress_options.h"

namespace {

namespace fs = std::filesystem;

using OptionsDialogTest = MaskwrightWindowTest;
using ExportDialogTest = MaskwrightWindowTest;

// Looks a widget up by object name and records a non-fatal failure naming it, so a renamed widget
// shows up by name.
template <class T>
T* Child(QWidget* dialog, const char* name) {
  T* found = dialog->findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(found, nullptr) << name;
  return found;
}

// Colour applied to the mesh, with components from 0 to 1: red 255 shows as 1.
TVector3 ModelColour(TMainForm& form) { return form.Core().View.MeshBuilder->Color(); }

TEST_F(OptionsDialogTest, CancelRestoresTheStoredColoursAfterATrial) {
  TMainForm& form = OpenShown();
  form.OpenModel(Model("torus.3ds"));
  const TVector3 stored = ModelColour(form);
  TVector3 tried;
  // The handler is registered first because OpsButtonClick blocks while the dialog is modal; the
  // lambda runs inside that call.
  ActOnModal("TOpsForm", [&](QWidget* dialog) {
    // Passing true applies the model colour at once, so the trial can be read from the mesh before
    // the dialog closes.
    static_cast<TOpsForm*>(dialog)->ShapeColorChosen(true, QColor(255, 0, 0));
    tried = ModelColour(form);
    Child<QPushButton>(dialog, "CancelButton")->click();
  });
  form.OpsButtonClick();
  EXPECT_EQ(tried, (TVector3{1, 0, 0})) << "tried live";
  EXPECT_EQ(ModelColour(form), stored);
  // After Cancel, both the mesh and the stored ObjColor are back to the default 16777113.
  EXPECT_EQ(form.Core().ObjColor, 16777113u);
}

TEST_F(OptionsDialogTest, ApplyKeepsColoursSingleInstanceAndMakesTheAssociation) {
  TMainForm& form = OpenShown();
  ActOnModal("TOpsForm", [&](QWidget* dialog) {
    EXPECT_FALSE(Child<QCheckBox>(dialog, "Associate")->isChecked());
    Child<QCheckBox>(dialog, "Associate")->setChecked(true);
    Child<QCheckBox>(dialog, "SingleBox")->setChecked(true);
    static_cast<TOpsForm*>(dialog)->ShapeColorChosen(false, QColor(10, 20, 30));
    Child<QPushButton>(dialog, "ApplyButton")->click();
  });
  form.OpsButtonClick();
  const TIniFile ini(Cfg());
  EXPECT_EQ(ini.ReadInteger("Props", "SingleInstance", 0), 1);
  // LightColor is stored with red in the low byte: 10 + 20*256 + 30*65536.
  EXPECT_EQ(ini.ReadInteger("Props", "LightColor", 0), 10 + 20 * 256 + 30 * 65536);
  const std::string program = QCoreApplication::applicationFilePath().toStdString();
  // The association is checked against the test's own executable and written to mimeapps.list
  // under the fixture's xdg-config folder.
  EXPECT_TRUE(IsAssociated(TMainForm::Association(), program));
  EXPECT_TRUE(fs::exists(Path("xdg-config/mimeapps.list")));

  // Unchecked again: the open command goes.
  ActOnModal("TOpsForm", [&](QWidget* dialog) {
    // The checkbox reflects the association made by the previous Apply.
    EXPECT_TRUE(Child<QCheckBox>(dialog, "Associate")->isChecked());
    Child<QCheckBox>(dialog, "Associate")->setChecked(false);
    Child<QPushButton>(dialog, "ApplyButton")->click();
  });
  form.OpsButtonClick();
  EXPECT_FALSE(IsAssociated(TMainForm::Association(), program));
}

// Neither dialog changes its size while its values change.
TEST_F(OptionsDialogTest, DialogsKeepTheirSizeAsValuesChange) {
  TMainForm& form = OpenShown();
  form.OpenModel(Model("torus.3ds"));
  ActOnModal("TOpsForm", [&](QWidget* dialog) {
    // ExpectSizeKept checks the dialog keeps its size; for the export dialog, setting the
    // cancelled status text is the change applied.
    ExpectSizeKept(static_cast<QDialog*>(dialog));
    Child<QPushButton>(dialog, "CancelButton")->click();
  });
  form.OpsButtonClick();
  ActOnModal("TSeqForm", [&](QWidget* dialog) {
    ExpectSizeKept(static_cast<QDialog*>(dialog), [dialog] {
      Child<QLabel>(dialog, "StatusLabel")->setText("Rendering of BMP sequence canceled.");
    });
    Child<QPushButton>(dialog, "ExitButton")->click();
  });
  form.ExportBMPSequence1Click();
}

// Opens the export dialog on a loaded model and runs `act` in it.
void RunExport(TMainForm& form, std::function<void(TSeqForm*)> act) {
  // act is captured by value because the lambda runs later, when the modal opens inside
  // ExportBMPSequence1Click; clicking Exit closes the dialog so that call returns.
  ActOnModal("TSeqForm", [act](QWidget* dialog) {
    auto* seq = static_cast<TSeqForm*>(dialog);
    act(seq);
    Child<QPushButton>(dialog, "ExitButton")->click();
  });
  form.ExportBMPSequence1Click();
}

// ChooseOutput is replaced so the file name comes back without a save dialog; the radio picks the
// mode and LengthUpDown the frame count.
void Choose(TSeqForm* seq, bool avi, int frames, const std::string& file) {
  Child<QRadioButton>(seq, avi ? "AviRadio" : "BmpRadio")->click();
  Child<QSpinBox>(seq, "LengthUpDown")->setValue(frames);
  seq->ChooseOutput = [file](bool) { return QString::fromStdString(file); };
}

QString StatusOf(TSeqForm* seq) { return Child<QLabel>(seq, "StatusLabel")->text(); }

TEST_F(ExportDialogTest, BmpSequenceTurnsBackToTheFirstMask) {
  TMainForm& form = OpenShown();
  form.OpenModel(Model("pyramid.3ds"));
  TDIB first;
  QString status;
  RunExport(form, [&](TSeqForm* seq) {
    // The mask from the dialog's opening is the starting pose. The last of four frames must differ
    // from it in fewer than Width*Height/200 pixels, that is under 0.5%.
    first = form.Core().Mask;  // rendered when the dialog opened
    EXPECT_TRUE(form.Core().ExportOpen);
    Choose(seq, false, 4, Path("turn.bmp"));
    Child<QPushButton>(seq, "NextButton")->click();
    status = StatusOf(seq);
  });
  EXPECT_EQ(status, QStringLiteral("Rendering of BMP sequence finished."));
  EXPECT_FALSE(form.Core().ExportOpen);
  // Frames are named from the chosen file with a four-digit index: turn0000.bmp to turn0003.bmp
  // and nothing beyond.
  for (int i = 0; i < 4; ++i)
    EXPECT_TRUE(fs::exists(Path("turn000" + std::to_string(i) + ".bmp")));
  EXPECT_FALSE(fs::exists(Path("turn0004.bmp")));
  const TDIB last = ReadBmp(Path("turn0003.bmp"));
  ASSERT_EQ(last.Width(), first.Width());
  int differing = 0;
  for (int y = 0; y < last.Height(); ++y)
    for (int x = 0; x < last.Width(); ++x) differing += last.ScanLine(y)[x] != first.ScanLine(y)[x];
  EXPECT_LT(differing, last.Width() * last.Height() / 200) << "the last frame is the start again";
  const TIniFile ini(Cfg());
  // ExportMode 0 is the BMP sequence, and SaveAVIDir is written only when a video file was chosen.
  EXPECT_EQ(ini.ReadInteger("Video", "ExportMode", -1), 0);
  EXPECT_EQ(ini.ReadInteger("Video", "NumFrames", -1), 4);
  EXPECT_FALSE(ini.ValueExists("Video", "SaveAVIDir")) << "no AVI file was chosen";
}

// The status names the type written where it says AVI for an AVI file.
TEST_F(ExportDialogTest, StatusNamesTheVideoType) {
  const std::pair<const char*, const char*> cases[] = {{"turn.gif", "GIF"}, {"turn.mp4", "MP4"}};
  // Each case gets a fresh window and model, and reading the written file back checks that it
  // holds 3 frames.
  for (const auto& [file, type] : cases) {
    SCOPED_TRACE(file);
    TMainForm& form = OpenShown();
    form.OpenModel(Model("torus.3ds"));
    QString status;
    RunExport(form, [&](TSeqForm* seq) {
      Choose(seq, true, 3, Path(file));
      Child<QPushButton>(seq, "NextButton")->click();
      status = StatusOf(seq);
    });
    EXPECT_EQ(status, QString::fromLatin1(type) + " file was rendered successfully.");
    TVideoWriter reader;
    ASSERT_TRUE(reader.OpenInput(Path(file)));
    EXPECT_EQ(reader.InputLength(), 3);
  }
}

TEST_F(ExportDialogTest, AviFileHoldsEveryFrame) {
  TMainForm& form = OpenShown();
  form.OpenModel(Model("torus.3ds"));
  QString status, length;
  RunExport(form, [&](TSeqForm* seq) {
    Choose(seq, true, 5, Path("turn.avi"));
    Child<QSpinBox>(seq, "FPSUpDown")->setValue(10);
    // The label is read after FPS is set: 5 frames at 10 fps give 0.50 s in the eight-character
    // field.
    length = Child<QLabel>(seq, "LengthLabel")->text();
    Child<QPushButton>(seq, "NextButton")->click();
    status = StatusOf(seq);
  });
  EXPECT_EQ(length, QStringLiteral("AVI file length:     0.50 s"));
  EXPECT_EQ(status, QStringLiteral("AVI file was rendered successfully."));
  TVideoWriter reader;
  ASSERT_TRUE(reader.OpenInput(Path("turn.avi")));
  EXPECT_EQ(reader.InputLength(), 5);
  TDIB frame;
  ASSERT_TRUE(reader.ReadFrame(4, frame));
  // The frame width equals the default PicWidth of 640.
  EXPECT_EQ(frame.Width(), 640);
  reader.CloseInput();
  // Saving a video stores its folder, the test directory, as SaveAVIDir.
  EXPECT_EQ(TIniFile(Cfg()).ReadString("Video", "SaveAVIDir", ""), dir_.string());
}

TEST_F(ExportDialogTest, CancelKeepsTheFramesWrittenSoFar) {
  TMainForm& form = OpenShown();
  form.OpenModel(Model("torus.3ds"));
  QString status;
  RunExport(form, [&](TSeqForm* seq) {
    Choose(seq, false, 50, Path("turn.bmp"));
    // singleShot(0) queues the Cancel click so it fires from the event loop while the export
    // started by NextButton processes messages, not before the export begins.
    QTimer::singleShot(0, seq, [seq] { Child<QPushButton>(seq, "CancelButton")->click(); });
    Child<QPushButton>(seq, "NextButton")->click();
    status = StatusOf(seq);
    // When the click returns the run is over: Exporting is false and Next is enabled again.
    EXPECT_FALSE(seq->Exporting());
    EXPECT_TRUE(Child<QPushButton>(seq, "NextButton")->isEnabled());
  });
  EXPECT_EQ(status, QStringLiteral("Rendering of BMP sequence canceled."));
  EXPECT_TRUE(fs::exists(Path("turn0000.bmp"))) << "the frame in work is finished first";
  EXPECT_FALSE(fs::exists(Path("turn0049.bmp")));
  // CancelRequested is cleared after the cancel, so the next export does not start cancelled.
  EXPECT_FALSE(form.Core().CancelRequested);
}

TEST_F(ExportDialogTest, UnwritableFolderEndsTheExportWithAMessage) {
  TMainForm& form = OpenShown();
  form.OpenModel(Model("torus.3ds"));
  QString message;
  RunExport(form, [&](TSeqForm* seq) {
    Choose(seq, false, 3, Path("no/such/folder/turn.bmp"));
    // The error box is modal inside the export, so its handler is registered before Next is
    // clicked; the message must name the first frame's file.
    ActOnModal("QMessageBox", [&message](QWidget* box) {
      message = static_cast<QMessageBox*>(box)->text();
      static_cast<QMessageBox*>(box)->accept();
    });
    Child<QPushButton>(seq, "NextButton")->click();
    EXPECT_TRUE(Child<QPushButton>(seq, "ExitButton")->isEnabled());
  });
  EXPECT_TRUE(message.contains(QStringLiteral("turn0000.bmp"))) << message.toStdString();
}

TEST_F(ExportDialogTest, AviThatCannotBeMadeReportsTheFirstFrame) {
  TMainForm& form = OpenShown();
  form.OpenModel(Model("torus.3ds"));
  QString status;
  RunExport(form, [&](TSeqForm* seq) {
    Choose(seq, true, 3, Path("no/such/folder/turn.avi"));
    Child<QPushButton>(seq, "NextButton")->click();
    status = StatusOf(seq);
  });
  // For a video, the failure to open the output shows in the status label together with the
  // writer's error text.
  EXPECT_EQ(status.toStdString(), "Error writing rendered frame: Error opening file");
}

TEST_F(ExportDialogTest, CompressionChoiceShowsInTheCodecLabelAndIsKept) {
  TMainForm& form = OpenShown();
  form.OpenModel(Model("torus.3ds"));
  QString label;
  RunExport(form, [&](TSeqForm* seq) {
    // FFV1 is picked by comparing each item's data with its FourCC. The label must then start with
    // FFV1, fccHandler must hold the FourCC as an int, and comprd2.dat must appear in the test
    // directory.
    ActOnModal("TCompressionDialog", [](QWidget* dialog) {
      auto* codecs = Child<QComboBox>(dialog, "CodecBox");
      for (int i = 0; i < codecs->count(); ++i)
        if (codecs->itemData(i).toUInt() == MakeFourCC('F', 'F', 'V', '1'))
          codecs->setCurrentIndex(i);
      Child<QPushButton>(dialog, "OKButton")->click();
    });
    Child<QPushButton>(seq, "CompressButton")->click();
    label = Child<QLabel>(seq, "CodecLabel")->text();
  });
  EXPECT_TRUE(label.startsWith(QStringLiteral("FFV1"))) << label.toStdString();
  EXPECT_EQ(TIniFile(Cfg()).ReadInteger("Video", "fccHandler", 0),
            static_cast<int>(MakeFourCC('F', 'F', 'V', '1')));
  EXPECT_TRUE(fs::exists(Path("comprd2.dat")));
}

TEST_F(ExportDialogTest, ModeEnablesTheAviControlsAndSettingsComeBack) {
  TMainForm& form = OpenShown();
  form.OpenModel(Model("torus.3ds"));
  RunExport(form, [&](TSeqForm* seq) {
    // AVI is the starting mode: the compress button is enabled and the codec label reads
    // UNCOMPRESSED. Choosing BMP disables the AVI-only controls.
    EXPECT_TRUE(Child<QPushButton>(seq, "CompressButton")->isEnabled());
    EXPECT_EQ(Child<QLabel>(seq, "CodecLabel")->text(), QStringLiteral("UNCOMPRESSED"));
    Child<QRadioButton>(seq, "BmpRadio")->click();
    EXPECT_FALSE(Child<QPushButton>(seq, "CompressButton")->isEnabled());
    EXPECT_FALSE(Child<QSpinBox>(seq, "FPSUpDown")->isEnabled());
    Child<QSpinBox>(seq, "ZUpDown")->setValue(-3);
    Child<QCheckBox>(seq, "ByY")->setChecked(true);
  });
  RunExport(form, [&](TSeqForm* seq) {
    // The mode, Z value and ByY set in the first run must come back when the dialog opens again.
    EXPECT_TRUE(Child<QRadioButton>(seq, "BmpRadio")->isChecked());
    EXPECT_EQ(Child<QSpinBox>(seq, "ZUpDown")->value(), -3);
    EXPECT_TRUE(Child<QCheckBox>(seq, "ByY")->isChecked());
  });
}

}  // namespace
