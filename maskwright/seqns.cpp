/*
 * Builds and runs the animation export dialog: turns per cycle about each axis, BMP-sequence or
 * AVI mode, frame rate, frame count, codec and scaling axes. The constructor loads the saved
 * export and compression settings into the controls. It then sets the core's ExportOpen flag,
 * prepares the box with GetMaxBox and asks for a fresh mask. The destructor saves everything back
 * and clears the flag, so the flag lasts exactly as long as the dialog. The video writer belongs
 * to the dialog and holds the compression options between presses of Compression.
 */
#include "maskwright/seqns.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "maskwright/core/mask_core.h"
#include "maskwright/core/mask_host.h"
#include "maskwright/core/placement.h"
#include "maskwright/file_dialogs.h"
#include "shared/video/avi_video.h"
#include "shared/video/video_codecs.h"
#include "shared/video/compress_options.h"
#include "shared/ui/compression_dialog.h"
#include "shared/ui/key_rules.h"

namespace {

// A named spin box with a closed range; QSpinBox clamps any value outside low..high.
QSpinBox* NewSpin(QWidget* parent, const char* name, int low, int high) {
  auto* spin = new QSpinBox(parent);
  spin->setObjectName(QString::fromLatin1(name));
  spin->setRange(low, high);
  return spin;
}

}  // namespace

TSeqForm::TSeqForm(TSeqContext context, QWidget* parent)
    : QDialog(parent), context_(std::move(context)), writer_(std::make_unique<TVideoWriter>()) {
  setObjectName(QStringLiteral("SeqForm"));
  setWindowTitle(L("Animation Settings"));
  // The default output chooser; it is a member, so it can be replaced after construction.
  ChooseOutput = [this](bool avi) { return DefaultChooseOutput(avi); };
  BuildControls();
  // The controls must exist before LoadControls fills them, which is why BuildControls runs first.
  const TExportSettings settings = LoadExportSettings(*context_.Settings);
  saveAviDir_ = QString::fromStdString(settings.SaveAVIDir);
  LoadControls(settings);
  writer_->SetCompressOptions(LoadCompressOptions(*context_.Settings, context_.CodecStatePath));
  writer_->SetDefaultQuality(kDefaultMaskQualityPercent);  // a grey level is a depth
  // While the dialog exists the rasterizer keeps the box prepared here and by each export.
  context_.Core->ExportOpen = true;
  // The box is prepared with the scaling boxes as they were loaded, so the first mask already
  // matches them.
  GetMaxBox(*context_.Core, ByX->isChecked(), ByY->isChecked(), ByZ->isChecked());
  if (context_.RenderMask) context_.RenderMask();
  ShowCodecName();
  // nullptr is passed, so no button is made the Enter button.
  SetEnterButton(this, nullptr);
  setFixedSize(sizeHint());
}

// Undoes the constructor's loading. It saves the writer's compression options, then the control
// values together with the folder of aviFileName_, with a flag that says whether aviFileName_ is
// set.
TSeqForm::~TSeqForm() {
  TCompressOptions options;
  writer_->GetCompressOptions(options);
  SaveCompressOptions(*context_.Settings, context_.CodecStatePath, options);
  TExportSettings settings = ControlSettings();
  settings.SaveAVIDir = FolderOf(aviFileName_).toStdString();
  SaveExportSettings(*context_.Settings, settings, !aviFileName_.isEmpty());
  // ExportOpen is cleared only after the settings are stored.
  context_.Core->ExportOpen = false;
}

QString TSeqForm::L(const char* text) const {
  // Translation goes through the host, so the host must outlive the dialog.
  return QString::fromStdString(context_.Host->Localize(text));
}

void TSeqForm::SetHint(QWidget* widget, const char* hint) {
  // With hints off, no tooltip is set at all.
  if (context_.Hints) widget->setToolTip(L(hint));
}

QWidget* TSeqForm::BuildRotationGroup() {
  auto* group = new QGroupBox(L("Rotation Parameters"), controls_);
  SetHint(group, "Rotation parameters of 3D object");
  auto* grid = new QGridLayout(group);
  const char* names[3] = {"XUpDown", "YUpDown", "ZUpDown"};
  const char* labels[3] = {"X evolutions per cycle", "Y evolutions per cycle",
                           "Z evolutions per cycle"};
  QSpinBox** spins[3] = {&XUpDown, &YUpDown, &ZUpDown};
  for (int i = 0; i < 3; ++i) {
    *spins[i] = NewSpin(group, names[i], -kMaxTurns, kMaxTurns);
    grid->addWidget(*spins[i], i, 0);
    grid->addWidget(new QLabel(L(labels[i]), group), i, 1);
  }
  return group;
}

QWidget* TSeqForm::BuildAviGroup() {
  auto* group = new QGroupBox(L("AVI Parameters"), controls_);
  auto* grid = new QGridLayout(group);
  FPSUpDown = NewSpin(group, "FPSUpDown", kMinFrameRate, kMaxFrameRate);
  SetHint(FPSUpDown, "Number of frames per second in AVI file");
  FPSLabel = new QLabel(L("Frame rate (fps)"), group);
  CompressButton = new QPushButton(L("Com&pression"), group);
  CompressButton->setObjectName(QStringLiteral("CompressButton"));
  SetHint(CompressButton, "This button calls compression dialog");
  CodecLabel = new QLabel(group);
  CodecLabel->setObjectName(QStringLiteral("CodecLabel"));
  grid->addWidget(FPSUpDown, 0, 0);
  grid->addWidget(FPSLabel, 0, 1);
  grid->addWidget(CompressButton, 1, 0);
  grid->addWidget(CodecLabel, 1, 1);
  connect(FPSUpDown, &QSpinBox::valueChanged, this, &TSeqForm::FPSEditChange);
  connect(CompressButton, &QPushButton::clicked, this, &TSeqForm::CompressButtonClick);
  return group;
}

QWidget* TSeqForm::BuildScalingGroup() {
  auto* group = new QGroupBox(L("Scaling Mode"), controls_);
  SetHint(group, "Check one or more boxes to select scaling mode");
  auto* row = new QHBoxLayout(group);
  QCheckBox** boxes[3] = {&ByX, &ByY, &ByZ};
  const char* names[3] = {"ByX", "ByY", "ByZ"};
  const char* captions[3] = {"by X", "by Y", "by Z"};
  for (int i = 0; i < 3; ++i) {
    *boxes[i] = new QCheckBox(L(captions[i]), group);
    (*boxes[i])->setObjectName(QString::fromLatin1(names[i]));
    row->addWidget(*boxes[i]);
  }
  return group;
}

QWidget* TSeqForm::BuildModeGroup() {
  auto* group = new QGroupBox(L("Export Mode"), controls_);
  group->setObjectName(QStringLiteral("ExportRadioGroup"));
  SetHint(group, "Export mode");
  auto* layout = new QVBoxLayout(group);
  ExportRadioGroup = new QButtonGroup(group);
  const char* modes[2] = {"In BMP sequence", "In AVI file"};
  for (int i = 0; i < 2; ++i) {
    auto* radio = new QRadioButton(L(modes[i]), group);
    // Each button's id is its loop index, so checkedId() and button(id) work directly with the
    // export-mode constants, which must therefore be 0 and 1.
    radio->setObjectName(i == kExportAvi ? QStringLiteral("AviRadio") : QStringLiteral("BmpRadio"));
    ExportRadioGroup->addButton(radio, i);
    layout->addWidget(radio);
  }
  connect(ExportRadioGroup, &QButtonGroup::idClicked, this, &TSeqForm::ExportRadioGroupClick);
  return group;
}

QWidget* TSeqForm::BuildLengthBox() {
  auto* box = new QWidget(controls_);
  auto* grid = new QGridLayout(box);
  LengthUpDown = NewSpin(box, "LengthUpDown", kMinFrames, kMaxFrames);
  SetHint(LengthUpDown, "The length of AVI file in frames");
  LengthLabel = new QLabel(box);
  LengthLabel->setObjectName(QStringLiteral("LengthLabel"));
  grid->addWidget(LengthUpDown, 0, 0);
  grid->addWidget(new QLabel(L("Number of frames"), box), 0, 1);
  grid->addWidget(LengthLabel, 1, 0, 1, 2);
  // The frame count goes to the same slot as the frame rate, because the length label depends on
  // both.
  connect(LengthUpDown, &QSpinBox::valueChanged, this, &TSeqForm::FPSEditChange);
  return box;
}

QLayout* TSeqForm::BuildButtons() {
  NextButton = new QPushButton(L("&Render"), this);
  NextButton->setObjectName(QStringLiteral("NextButton"));
  SetHint(NextButton, "Export AVI or BMP sequence");
  ExitButton = new QPushButton(L("E&xit"), this);
  ExitButton->setObjectName(QStringLiteral("ExitButton"));
  CancelButton = new QPushButton(L("&Cancel"), this);
  CancelButton->setObjectName(QStringLiteral("CancelButton"));
  // Cancel starts disabled.
  CancelButton->setEnabled(false);
  connect(NextButton, &QPushButton::clicked, this, &TSeqForm::NextButtonClick);
  connect(ExitButton, &QPushButton::clicked, this, &TSeqForm::reject);
  connect(CancelButton, &QPushButton::clicked, this, &TSeqForm::CancelButtonClick);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(NextButton);
  buttons->addWidget(ExitButton);
  buttons->addWidget(CancelButton);
  return buttons;
}

void TSeqForm::BuildControls() {
  controls_ = new QWidget(this);
  auto* grid = new QGridLayout(controls_);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->addWidget(BuildRotationGroup(), 0, 0);
  grid->addWidget(BuildModeGroup(), 0, 1);
  grid->addWidget(BuildAviGroup(), 1, 0);
  grid->addWidget(BuildLengthBox(), 1, 1);
  // The scaling group spans both columns of the third row.
  grid->addWidget(BuildScalingGroup(), 2, 0, 1, 2);
  ProgressBar = new QProgressBar(this);
  ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
  ProgressBar->setTextVisible(false);
  StatusLabel = new QLabel(this);
  StatusLabel->setObjectName(QStringLiteral("StatusLabel"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(controls_);
  layout->addWidget(ProgressBar);
  layout->addWidget(StatusLabel);
  layout->addLayout(BuildButtons());
}

void TSeqForm::LoadControls(const TExportSettings& s) {
  XUpDown->setValue(s.XCyrcle);
  YUpDown->setValue(s.YCyrcle);
  ZUpDown->setValue(s.ZCyrcle);
  ExportRadioGroup->button(s.ExportMode)->setChecked(true);
  FPSUpDown->setValue(s.FrameRate);
  LengthUpDown->setValue(s.NumFrames);
  ByX->setChecked(s.XScale);
  ByY->setChecked(s.YScale);
  ByZ->setChecked(s.ZScale);
  // setChecked does not emit idClicked, so the mode handler is called directly to set the AVI
  // controls' enabled state. FPSEditChange is called too, because setValue emits nothing when the
  // value is unchanged, and the label would then stay empty.
  ExportRadioGroupClick();
  FPSEditChange();
}

TExportSettings TSeqForm::ControlSettings() const {
  TExportSettings s;
  // Any id other than the BMP one, including -1 when no button is checked, is stored as AVI mode.
  s.ExportMode =
      ExportRadioGroup->checkedId() == kExportBmpSequence ? kExportBmpSequence : kExportAvi;
  s.FrameRate = FPSUpDown->value();
  s.NumFrames = LengthUpDown->value();
  s.XCyrcle = XUpDown->value();
  s.YCyrcle = YUpDown->value();
  s.ZCyrcle = ZUpDown->value();
  s.XScale = ByX->isChecked();
  s.YScale = ByY->isChecked();
  s.ZScale = ByZ->isChecked();
  return s;
}

void TSeqForm::ExportRadioGroupClick() {
  const bool avi = ExportRadioGroup->checkedId() == kExportAvi;
  // Frame rate, compression and codec apply only to AVI, so they are disabled in BMP mode.
  for (QWidget* w : {static_cast<QWidget*>(FPSUpDown), static_cast<QWidget*>(FPSLabel),
                     static_cast<QWidget*>(CompressButton), static_cast<QWidget*>(CodecLabel)})
    w->setEnabled(avi);
}

void TSeqForm::FPSEditChange() {
  // The template is localized before LengthLabelText fills it, so a translation must keep its
  // %8.2f field.
  LengthLabel->setText(
      QString::fromStdString(LengthLabelText(context_.Host->Localize("AVI file length: %8.2f s"),
                                             LengthUpDown->value(), FPSUpDown->value())));
}

void TSeqForm::CompressButtonClick() {
  const auto localize = [this](const std::string& text) { return context_.Host->Localize(text); };
  // The chosen options stay in the writer, which the destructor reads when saving; the returned
  // name replaces the label text.
  const std::string name = CompressionButtonSteps(*writer_, &context_.Core->Mask, localize);
  // The \r is stripped, so the name shows with plain line breaks.
  CodecLabel->setText(QString::fromStdString(name).remove('\r'));
}

void TSeqForm::ShowCodecName() {
  std::string name;
  writer_->CodecName(name);
  CodecLabel->setText(QString::fromStdString(name).remove('\r'));
  // Unlike SetHint, this tooltip is set even when hints are off.
  CodecLabel->setToolTip(L(kCodecAppliesNote));
}
