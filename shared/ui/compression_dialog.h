#pragma once
// The video compression dialog: the codecs that can take the output picture, their quality, key
// frame interval, data rate and speed preset. It only edits a TCompressOptions record.
#include <QDialog>
#include <string>

#include "shared/video/compress_options.h"
#include "shared/core/localizer.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QSlider;
class QSpinBox;
class TDIB;
class TVideoWriter;

class TCompressionDialog : public QDialog {
  Q_OBJECT

 public:
  // Offers the codecs that accept a width x height picture (all of them when width is 0).
  TCompressionDialog(const TCompressOptions& options, int width, int height,
                     QWidget* parent = nullptr, TLocalizeText localize = {});
  // The options as the controls show them; fields the dialog does not edit are kept.
  TCompressOptions Options() const;

 private:
  void BuildControls();
  void LayOut();
  void LoadOptions();
  void CodecChanged();
  QString L(const char* text) const;

  TLocalizeText localize_;
  TCompressOptions options_;
  int width_, height_;
  QComboBox* CodecBox = nullptr;
  QLabel* CodecInfo = nullptr;
  QSlider* QualitySlider = nullptr;
  QLabel* QualityLabel = nullptr;
  QCheckBox* KeyFrameCheck = nullptr;
  QSpinBox* KeyFrameEdit = nullptr;
  QCheckBox* DataRateCheck = nullptr;
  QSpinBox* DataRateEdit = nullptr;
  QComboBox* PresetBox = nullptr;
};

// Shows the compression dialog for the writer's open output (offering the codecs that take its
// picture; all of them when none is open) and keeps what the user confirms in the writer: 1 when
// confirmed, 0 when cancelled, -1 on error (no QApplication included).
int ChooseCompression(TVideoWriter& writer, const TLocalizeText& localize = {});

// What the codec choice means for each output type: both animation dialogs show it beside their
// codec label.
inline constexpr char kCodecAppliesNote[] =
    "The codec applies to .avi files; .mp4 and .webm take its quality, key frames and data "
    "rate; .mkv and .gif are always lossless.";

// The steps of an animation dialog's "Com&pression" button: open a temporary "~TMP1.AVI" in a
// private folder made for it in the system's temporary folder, show the compression dialog, drop
// the file and the folder. Returns the codec name for the dialog's codec label.
std::string CompressionButtonSteps(TVideoWriter& writer, const TDIB* picture,
                                   const TLocalizeText& localize = {});
