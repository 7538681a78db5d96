#pragma once
// TSeqForm, "Animation Settings": exports the loaded model turning about an axis, one depth mask
// per frame, as a numbered BMP sequence or as the frames of an AVI file. The depth range is fixed
// for the whole turn (GetMaxBox), and the last frame is back at the starting orientation, so the
// animation loops. Settings live in section "Video" of the settings file.
#include <QDialog>
#include <functional>
#include <memory>
#include <string>

#include "maskwright/core/export_settings.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLayout;
class QProgressBar;
class QPushButton;
class QSpinBox;
class TIniFile;
class TVideoWriter;
struct TMaskCore;
struct TMaskHost;

struct TSeqContext {
  TMaskCore* Core = nullptr;
  TMaskHost* Host = nullptr;
  TIniFile* Settings = nullptr;
  std::string CodecStatePath;
  QString SaveDir;  // where the BMP sequence's save dialog starts
  bool Hints = true;
  std::function<void()> RenderMask;  // the main window's Render command
};

class TSeqForm : public QDialog {
  Q_OBJECT

 public:
  TSeqForm(TSeqContext context, QWidget* parent = nullptr);
  ~TSeqForm() override;

  void NextButtonClick();    // "&Render": the export
  void CancelButtonClick();  // "&Cancel"
  bool Exporting() const { return exporting_; }

  // Chooses the output: the BMP save dialog, or the AVI one when `avi`; empty when cancelled.
  // Tests replace it.
  std::function<QString(bool avi)> ChooseOutput;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void BuildControls();
  QWidget* BuildRotationGroup();
  QWidget* BuildAviGroup();
  QWidget* BuildScalingGroup();
  QWidget* BuildModeGroup();
  QWidget* BuildLengthBox();
  QLayout* BuildButtons();
  void LoadControls(const TExportSettings& s);
  TExportSettings ControlSettings() const;
  QString DefaultChooseOutput(bool avi);
  bool RunExport(const std::function<void()>& exportFrames);
  void ExportBmp(const QString& file);
  void ExportAvi(const QString& file);
  bool StartExport(const std::string& status);  // translated
  void SetExporting(bool on);
  void Finish(const std::string& status);
  void ExportRadioGroupClick();
  void FPSEditChange();
  void CompressButtonClick();
  void ShowCodecName();
  void SetHint(QWidget* widget, const char* hint);
  QString L(const char* text) const;

  TSeqContext context_;
  std::unique_ptr<TVideoWriter> writer_;
  QString aviFileName_;  // the AVI save dialog's file name, for "SaveAVIDir"
  QString saveAviDir_;
  bool exporting_ = false;

  QSpinBox* XUpDown = nullptr;
  QSpinBox* YUpDown = nullptr;
  QSpinBox* ZUpDown = nullptr;
  QButtonGroup* ExportRadioGroup = nullptr;
  QSpinBox* FPSUpDown = nullptr;
  QLabel* FPSLabel = nullptr;
  QPushButton* CompressButton = nullptr;
  QLabel* CodecLabel = nullptr;
  QSpinBox* LengthUpDown = nullptr;
  QLabel* LengthLabel = nullptr;
  QCheckBox* ByX = nullptr;
  QCheckBox* ByY = nullptr;
  QCheckBox* ByZ = nullptr;
  QProgressBar* ProgressBar = nullptr;
  QLabel* StatusLabel = nullptr;
  QPushButton* NextButton = nullptr;
  QPushButton* ExitButton = nullptr;
  QPushButton* CancelButton = nullptr;
  QWidget* controls_ = nullptr;
};
