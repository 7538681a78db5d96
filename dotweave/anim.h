#pragma once
// TAnimForm: the dialog "Import of Animated Mask". It loads an animated depth mask (an AVI file or
// a BMP sequence), shows its first frame, and has the engine's animation renderer write an AVI of
// stereograms with the main window's settings, optionally blended. The dialog only shows the run;
// the frame loop lives in engine/animation.
#include <QDialog>
#include <QString>

#include "engine/animation/anim_settings.h"
#include "engine/animation/animation.h"
#include "engine/stereogram/blender.h"
#include "platform/errors.h"
#include "shared/core/localizer.h"
#include "shared/video/avi_video.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class TDXPaintBox;
class TMainForm;

class TAnimForm : public QDialog, private TAnimRunHost {
  Q_OBJECT

 public:
  static constexpr int kPreviewWidth = 143;
  static constexpr int kPreviewHeight = 111;

  explicit TAnimForm(TMainForm& main);
  ~TAnimForm() override;  // saves the settings

  // What the open dialog's OK does; what the save dialog's OK does (tests call these).
  void LoadInput(const QString& path);
  void RenderTo(const QString& path);

  const TAnimInput& Input() const { return input_; }
  bool Running() const { return running_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void reject() override;

 private:
  void FormCreate();
  void BuildControls();
  void LayOut();
  void ApplyHints();
  void LoadButtonClick();
  void RateEditChange();
  void CompressionButtonClick();
  void RenderButtonClick();
  void CancelButtonClick();
  void ExitButtonClick();
  void ShowLoadError(const TFileError& error);
  bool RenderFirstFrame();
  void SetRunning(bool running);
  void DrawPreview();
  void SetRunProgress(int position, int maximum) override;
  void FrameLoaded() override;
  QString L(const char* text) const;
  TLocalizeText Localizer() const;

  TMainForm& main_;
  TVideoWriter writer_;
  TVideoPortOf<TVideoWriter> video_{writer_};
  TBlender blender_;
  TAnimSettings settings_;
  TAnimInput input_;
  std::string codecStatePath_;
  QString openFileName_;  // the last file the open dialog gave
  QString saveFileName_;  // the last file the save dialog gave
  bool running_ = false;
  bool closePending_ = false;

  QWidget* Panel = nullptr;
  QSpinBox* RateEdit = nullptr;
  QPushButton* CompressionButton = nullptr;
  QLabel* CodecLabel = nullptr;
  QLabel* LengthLabel = nullptr;
  TDXPaintBox* PreviewBox = nullptr;
  QLabel* InfoLabel = nullptr;
  QCheckBox* BlendingBox = nullptr;
  QPushButton* LoadButton = nullptr;
  QLabel* StatusLabel = nullptr;
  QProgressBar* ProgressBar = nullptr;
  QPushButton* CancelButton = nullptr;
  QPushButton* ExitButton = nullptr;
  QPushButton* RenderButton = nullptr;
};
