/*
 * Builds the "Import of Animated Mask" dialog, restores its state from the main window's settings,
 * and writes that state back when the dialog is destroyed. The constructor runs FormCreate.
 * FormCreate builds the widgets and lays them out, then loads the writer's compression options
 * from a file beside the settings file, the anim and blending settings, and fills the labels and
 * the preview. The destructor saves the same compression file and the anim settings. Between these
 * two, the writer, the spin box and the check box hold the live state. L and Localizer pass every
 * text through the main window's Localize.
 */
#include "dotweave/anim.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "dotweave/dialog_parts.h"
#include "dotweave/main_form.h"
#include "shared/video/compress_options.h"
#include "shared/ui/key_rules.h"
#include "shared/ui/compression_dialog.h"
#include "shared/ui/preview_box.h"
#include "shared/ui/window_parts.h"

namespace {

// The folder of a chosen file with its trailing separator, as "OpenDir" and "SaveDir" keep it.
std::string FolderWithSeparator(const QString& path) {
  // absolutePath has no trailing separator and always uses '/', so "/home/u/clip.avi" gives
  // "/home/u/".
  return (QFileInfo(path).absolutePath() + QLatin1Char('/')).toStdString();
}

}  // namespace

// The main window is both the Qt parent and the source of settings, engine and localization, so it
// must outlive the dialog.
TAnimForm::TAnimForm(TMainForm& main) : QDialog(&main), main_(main) { FormCreate(); }

// FormDestroy: the compression options and the dialog's own keys; never section "Blending".
TAnimForm::~TAnimForm() {
  TIniFile& ini = main_.Settings();
  TIniFile::TBatch batch(ini);
  TCompressOptions options;
  // The options are read back from the writer, so a codec picked with the Compression button in
  // this session is saved to the same codecStatePath_ that FormCreate loaded from.
  writer_.GetCompressOptions(options);
  SaveCompressOptions(ini, codecStatePath_, options);
  settings_.FrameRate = RateEdit->value();
  // When no file was chosen this session, the folder loaded in FormCreate is kept and saved
  // unchanged.
  if (!openFileName_.isEmpty()) settings_.OpenDir = FolderWithSeparator(openFileName_);
  if (!saveFileName_.isEmpty()) settings_.SaveDir = FolderWithSeparator(saveFileName_);
  settings_.UseBlending = BlendingBox->isChecked();
  // Only the anim settings are written; blender_ is loaded in FormCreate but never saved here.
  SaveAnimSettings(ini, settings_);
}

void TAnimForm::FormCreate() {
  setObjectName(QStringLiteral("AnimForm"));
  setWindowTitle(L("Import of Animated Mask"));
  setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
  // BuildControls must run first, because LayOut and everything below dereference the widget
  // pointers it creates.
  BuildControls();
  LayOut();
  SetEnterButton(this, nullptr);
  TIniFile& ini = main_.Settings();
  // The codec state sits in the folder of the settings file, so a settings file "/cfg/dw.ini"
  // gives "/cfg/comprd1.dat".
  codecStatePath_ =
      (QFileInfo(QString::fromStdString(ini.FileName())).absolutePath() + "/comprd1.dat")
          .toStdString();
  // This must come before CodecName below, so the label names the loaded codec rather than the
  // writer's initial one.
  writer_.SetCompressOptions(LoadCompressOptions(ini, codecStatePath_));
  settings_ = LoadAnimSettings(ini);
  // This replaces the placeholder 25 set in BuildControls. The spin box clamps a stored rate
  // outside 1 to 100.
  RateEdit->setValue(settings_.FrameRate);
  BlendingBox->setChecked(settings_.UseBlending);
  LoadBlending(ini, blender_);
  blender_.Preview = false;  // no progress bar is set: it shows none
  std::string codec;
  writer_.CodecName(codec);
  // Carriage returns are stripped from the codec name so the label keeps only plain line breaks.
  CodecLabel->setText(QString::fromStdString(codec).remove(QLatin1Char('\r')));
  StatusLabel->clear();
  OnHelpKey(this, [this] { main_.ShowHelp("Animated_stereograms.htm"); });
  // This fills LengthLabel from input_, which holds no input yet.
  RateEditChange();
  ApplyHints();
  // With no input loaded, this only clears the preview to black.
  DrawPreview();
}

void TAnimForm::BuildControls() {
  Panel = Named(new QWidget(this), "Panel");
  RateEdit = Named(new QSpinBox, "RateEdit");
  RateEdit->setRange(1, 100);
  RateEdit->setValue(25);
  CompressionButton = Named(new QPushButton(L("Com&pression")), "CompressionButton");
  CodecLabel = Named(new QLabel(L("Codec")), "CodecLabel");
  CodecLabel->setToolTip(L(kCodecAppliesNote));  // always: it tells what the codec is for
  LengthLabel = Named(new QLabel(L("Length")), "LengthLabel");
  PreviewBox = Named(new TDXPaintBox, "PreviewBox");
  PreviewBox->setFixedSize(kPreviewWidth, kPreviewHeight);
  InfoLabel = Named(new QLabel(L("Depth mask is not loaded")), "InfoLabel");
  BlendingBox = Named(new QCheckBox(L("Use blending")), "BlendingBox");
  LoadButton = Named(new QPushButton(L("&Load")), "LoadButton");
  StatusLabel = Named(new QLabel, "StatusLabel");
  ProgressBar = Named(new QProgressBar, "ProgressBar");
  // The range starts at 0 to 100. SetRunProgress later replaces the maximum with the run's own
  // count.
  ProgressBar->setRange(0, 100);
  ProgressBar->setValue(0);
  CancelButton = Named(new QPushButton(L("&Cancel")), "CancelButton");
  CancelButton->setEnabled(false);
  ExitButton = Named(new QPushButton(L("E&xit")), "ExitButton");
  RenderButton = Named(new QPushButton(L("&Render")), "RenderButton");
  // Render stays disabled until LoadInput succeeds. Cancel is enabled only by SetRunning during a
  // run.
  RenderButton->setEnabled(false);
  connect(LoadButton, &QPushButton::clicked, this, &TAnimForm::LoadButtonClick);
  connect(RateEdit, &QSpinBox::valueChanged, this, &TAnimForm::RateEditChange);
  connect(CompressionButton, &QPushButton::clicked, this, &TAnimForm::CompressionButtonClick);
  connect(RenderButton, &QPushButton::clicked, this, &TAnimForm::RenderButtonClick);
  connect(CancelButton, &QPushButton::clicked, this, &TAnimForm::CancelButtonClick);
  connect(ExitButton, &QPushButton::clicked, this, &TAnimForm::ExitButtonClick);
}

void TAnimForm::LayOut() {
  auto* output = Named(new QGroupBox(L("Output AVI Parameters")), "OutputBox");
  auto* rateLabel = Named(new QLabel(L("Frame Rate (fps)")), "RateLabel");
  rateLabel->setBuddy(RateEdit);
  auto* rate = new QHBoxLayout;
  rate->addWidget(rateLabel);
  rate->addWidget(RateEdit);
  rate->addStretch();
  rate->addWidget(CompressionButton);
  auto* outputLayout = new QVBoxLayout(output);
  outputLayout->addLayout(rate);
  outputLayout->addWidget(CodecLabel);
  outputLayout->addWidget(LengthLabel);
  auto* inputBox = Named(new QGroupBox(L("Input Parameters")), "InputBox");
  auto* inputLayout = new QVBoxLayout(inputBox);
  InfoLabel->setMinimumWidth(260);
  HoldLines(InfoLabel, 3);  // a long file name wraps
  HoldLines(CodecLabel, 2);
  HoldLines(LengthLabel, 1);
  HoldLines(StatusLabel, 2);
  inputLayout->addWidget(InfoLabel);
  QFrame* frame = SunkenPanel(PreviewBox, "PreviewFrame");
  auto* top = new QHBoxLayout;
  // The preview frame keeps its fixed size at the top. The output group box takes the extra width
  // with stretch 1.
  top->addWidget(frame, 0, Qt::AlignTop);
  top->addWidget(output, 1);
  auto* loadRow = new QHBoxLayout;
  loadRow->addWidget(BlendingBox);
  loadRow->addStretch();
  loadRow->addWidget(LoadButton);
  auto* panelLayout = new QVBoxLayout(Panel);
  panelLayout->setContentsMargins(0, 0, 0, 0);
  panelLayout->addLayout(top);
  panelLayout->addWidget(inputBox);
  panelLayout->addLayout(loadRow);
  panelLayout->addWidget(StatusLabel);
  panelLayout->addWidget(ProgressBar);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (QPushButton* b : {RenderButton, CancelButton, ExitButton}) buttons->addWidget(b);
  auto* all = new QVBoxLayout(this);
  all->addWidget(Panel);
  all->addLayout(buttons);
  // The dialog's size follows the layout's size hint, so the user cannot resize it.
  all->setSizeConstraint(QLayout::SetFixedSize);
}

void TAnimForm::ApplyHints() {
  const bool show = main_.WindowOptions().Showhints;
  const std::pair<QWidget*, QString> hints[] = {
      {RateEdit, L("AVI file frame rate")},
      {CompressionButton, L("AVI compression changing")},
      {PreviewBox, L("Depth mask preview")},
      {BlendingBox, L("Use blending options dialog") + "\n" + L("to set up blending settings")},
      {LoadButton, L("Load input AVI file") + "\n" + L("or BMP sequence")},
      {CancelButton, L("Cancel rendering")},
      {ExitButton, L("Exit dialog")},
      {RenderButton, L("Render output AVI")},
  };
  ShowToolTips(hints, show);
  // RateLabel is not a member, so it is found by the object name LayOut gave it. With hints off,
  // its tooltip is cleared like the others.
  if (auto* label = findChild<QLabel*>(QStringLiteral("RateLabel")))
    label->setToolTip(show ? L("AVI file frame rate") : QString());
}

QString TAnimForm::L(const char* text) const {
  return QString::fromStdString(main_.Localize(text));
}

TLocalizeText TAnimForm::Localizer() const {
  // The function captures this, so it must not be kept beyond the dialog's life.
  return [this](const std::string& text) { return main_.Localize(text); };
}
