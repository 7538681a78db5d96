/*
 * Shows the video compression settings from a TCompressOptions record and writes the controls back
 * into a new record. The constructor builds and lays out the controls, then LoadOptions fills them
 * from options_. CodecChanged runs on codec and checkbox changes and enables only what the chosen
 * codec uses. Options copies options_, overwrites the edited fields and rebuilds the codec format
 * and parameters. ChooseCompression and CompressionButtonSteps run the dialog for a TVideoWriter.
 */
#include "shared/ui/compression_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "shared/video/avi_video.h"
#include "shared/video/video_codecs.h"

namespace {

// Sets the object name and returns the widget, so a widget is made and named in one expression.
template <typename T>
T* Named(T* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

}  // namespace

TCompressionDialog::TCompressionDialog(const TCompressOptions& options, int width, int height,
                                       QWidget* parent, TLocalizeText localize)
    : QDialog(parent),
      localize_(std::move(localize)),
      options_(options),
      width_(width),
      height_(height) {
  setObjectName(QStringLiteral("CompressionDialog"));
  setWindowTitle(L("Video Compression"));
  BuildControls();
  LoadOptions();
}

QString TCompressionDialog::L(const char* text) const {
  return QString::fromStdString(localize_ ? localize_(text) : std::string(text));
}

void TCompressionDialog::BuildControls() {
  CodecBox = Named(new QComboBox, "CodecBox");
  // Each item's data is the codec's fourcc; the uncompressed item carries 0, which Options treats
  // as no codec.
  CodecBox->addItem(L("Full Frames (Uncompressed)"), 0u);
  // Only the codecs AvailableCodecs reports for this width and height are listed.
  for (const TVideoCodec* codec : AvailableCodecs(width_, height_))
    CodecBox->addItem(QString::fromLatin1(codec->shortName), codec->fourcc);
  CodecInfo = Named(new QLabel, "CodecInfo");
  QualitySlider = Named(new QSlider(Qt::Horizontal), "QualitySlider");
  QualitySlider->setRange(1, 100);
  QualityLabel = Named(new QLabel, "QualityLabel");
  KeyFrameCheck = Named(new QCheckBox(L("&Key Frame Every")), "KeyFrameCheck");
  KeyFrameEdit = Named(new QSpinBox, "KeyFrameEdit");
  KeyFrameEdit->setRange(1, 9999);
  KeyFrameEdit->setSuffix(L(" frames"));
  DataRateCheck = Named(new QCheckBox(L("&Data Rate")), "DataRateCheck");
  DataRateEdit = Named(new QSpinBox, "DataRateEdit");
  DataRateEdit->setRange(1, 2000000);
  DataRateEdit->setSuffix(L(" KB/sec"));
  PresetBox = Named(new QComboBox, "PresetBox");
  for (const std::string& preset : EncoderPresets())
    PresetBox->addItem(preset.empty() ? L("Default") : QString::fromStdString(preset));
  LayOut();
}

void TCompressionDialog::LayOut() {
  auto* form = new QFormLayout;
  form->addRow(L("&Compressor:"), CodecBox);
  form->addRow(QString(), CodecInfo);
  auto* quality = new QHBoxLayout;
  quality->addWidget(QualitySlider);
  quality->addWidget(QualityLabel);
  // A row of a layout gets no buddy by itself; without one the access key shows as "&".
  auto* qualityCaption = new QLabel(L("Compression &Quality:"));
  qualityCaption->setBuddy(QualitySlider);
  form->addRow(qualityCaption, quality);
  form->addRow(KeyFrameCheck, KeyFrameEdit);
  form->addRow(DataRateCheck, DataRateEdit);
  form->addRow(L("&Speed:"), PresetBox);
  auto* buttons =
      Named(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel), "ButtonBox");
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKButton"));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelButton"));
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);

  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // currentIndexChanged and toggled carry an argument CodecChanged does not take; Qt drops extra
  // signal arguments.
  connect(CodecBox, &QComboBox::currentIndexChanged, this, &TCompressionDialog::CodecChanged);
  connect(QualitySlider, &QSlider::valueChanged, this,
          [this](int value) { QualityLabel->setText(QString::number(value)); });
  connect(KeyFrameCheck, &QCheckBox::toggled, this, &TCompressionDialog::CodecChanged);
  connect(DataRateCheck, &QCheckBox::toggled, this, &TCompressionDialog::CodecChanged);
}

void TCompressionDialog::LoadOptions() {
  // A handler that is not in the list, such as an unset one, selects the uncompressed item at
  // index 0.
  const int index = CodecBox->findData(options_.fccHandler);
  CodecBox->setCurrentIndex(index < 0 ? 0 : index);
  // Options stores the slider value times 100, so 75 is kept as 7500; QualityPercent brings it
  // back to the 1 to 100 scale.
  QualitySlider->setValue(QualityPercent(options_.dwQuality));
  // Set explicitly, because valueChanged does not fire when the slider already holds this value.
  QualityLabel->setText(QString::number(QualitySlider->value()));
  KeyFrameCheck->setChecked(options_.dwFlags & kCompressKeyFrames);
  // Zero or less counts as unset, and 15 frames is offered.
  KeyFrameEdit->setValue(options_.dwKeyFrameEvery > 0 ? options_.dwKeyFrameEvery : 15);
  DataRateCheck->setChecked(options_.dwFlags & kCompressDataRate);
  // Stored in bytes per second and shown in KB: 307200 shows as 300, and unset also gives 300.
  DataRateEdit->setValue(options_.dwBytesPerSecond > 0 ? options_.dwBytesPerSecond / 1024 : 300);
  PresetBox->setCurrentIndex(PresetFromParms(options_.parms, options_.fccHandler));
  // Called directly, because selecting the index that is already current emits no signal.
  CodecChanged();
}

// Each choice is open only where the chosen codec has a use for it.
void TCompressionDialog::CodecChanged() {
  // A null codec leaves every option below disabled.
  const TVideoCodec* codec = FindAvailableCodec(CodecBox->currentData().toUInt());
  const bool lossy = codec && codec->kind == TCodecKind::kLossy;
  CodecInfo->setText(codec ? L(codec->description) : QString());
  // Quality and data rate exclude each other: checking Data Rate greys out the slider.
  QualitySlider->setEnabled(lossy && !DataRateCheck->isChecked());
  KeyFrameCheck->setEnabled(codec && codec->interFrames);
  // The interval edit needs both a codec with inter frames and the check.
  KeyFrameEdit->setEnabled(KeyFrameCheck->isEnabled() && KeyFrameCheck->isChecked());
  DataRateCheck->setEnabled(lossy);
  DataRateEdit->setEnabled(lossy && DataRateCheck->isChecked());
  PresetBox->setEnabled(codec && codec->hasPreset);
}

TCompressOptions TCompressionDialog::Options() const {
  // Starting from the loaded options keeps the fields the dialog does not show.
  TCompressOptions o = options_;
  o.fccHandler = CodecBox->currentData().toUInt();
  // Slider 75 is stored as 7500.
  o.dwQuality = QualitySlider->value() * 100;
  o.dwKeyFrameEvery = KeyFrameEdit->value();
  // KB to bytes: 300 becomes 307200.
  o.dwBytesPerSecond = DataRateEdit->value() * 1024;
  // kCompressValid is always set, the other flags only when checked, while the values above are
  // written either way.
  o.dwFlags = kCompressValid | (KeyFrameCheck->isChecked() ? kCompressKeyFrames : 0) |
              (DataRateCheck->isChecked() ? kCompressDataRate : 0);
  // Cleared first, so uncompressed output carries no format or parameters left from another codec.
  o.format.clear();
  o.parms.clear();
  if (o.fccHandler != 0) {
    o.format = MakeCodecFormat(o.fccHandler, width_, height_);
    o.parms = MakeCodecParms(o.fccHandler, PresetBox->currentIndex());
  }
  return o;
}

int ChooseCompression(TVideoWriter& writer, const TLocalizeText& localize) {
  // Without a QApplication no widget can be made, so -1 is returned before the writer is touched.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return -1;
  // Any std::exception from the writer or the dialog ends as -1.
  try {
    TCompressOptions options;
    writer.GetCompressOptions(options);
    TCompressionDialog dialog(options, writer.OutputWidth(), writer.OutputHeight(), nullptr,
                              localize);
    // On cancel the writer's options stay as they were.
    if (dialog.exec() != QDialog::Accepted) return 0;
    writer.SetCompressOptions(dialog.Options());
    return 1;
  } catch (const std::exception&) {
    return -1;
  }
}

std::string CompressionButtonSteps(TVideoWriter& writer, const TDIB* picture,
                                   const TLocalizeText& localize) {
  // A folder of our own (mode 0700, a fresh name): a fixed name in the shared temporary folder
  // could be a link planted by another user, or the file of a second running program.
  const QTemporaryDir folder;
  // If the folder cannot be made, no output is opened, and the dialog offers every codec.
  if (folder.isValid()) writer.OpenOutput(picture, folder.filePath("~TMP1.AVI").toStdString());
  ChooseCompression(writer, localize);
  // The file is dropped here, and the QTemporaryDir removes its folder when it goes out of scope
  // at the return.
  writer.DiscardOutput();
  std::string name;
  // Read after the dialog, so the name is the one just confirmed, or the unchanged one after a
  // cancel.
  writer.CodecName(name);
  return name;
}
