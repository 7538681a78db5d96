#pragma once
// TBlendForm: lays a colour effect over the finished stereogram with a TBlender, with a live
// preview on a reduced copy. "&Apply" blends the real picture in place (progress in the main
// window) and stores the six values in section "Blending"; "&Cancel" leaves both untouched.
#include <QDialog>

#include "dotweave/dialog_host.h"
#include "engine/stereogram/blender.h"
#include "engine/core/host.h"
#include "platform/dib.h"
#include "platform/ini_file.h"

class QCheckBox;
class QFrame;
class QPushButton;
class QSlider;
class TDXPaintBox;
class TRadioGroup;

class TBlendForm : public QDialog {
  Q_OBJECT

 public:
  // `output` is the picture to blend (8 or 24 bits); `window` shows status and progress.
  TBlendForm(TDIB& output, TIniFile& settings, TRenderHost& window, const TDialogHost& host,
             QWidget* parent = nullptr);

  // The preview as last drawn, and the blender with the controls' values.
  const TDIB& Preview() const;
  const TBlender& Blender() const { return blender_; }

  // Handlers (public so that tests can run them).
  void ModeClick();
  void ColorButtonClick();
  void ApplyButtonClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void reject() override;

 private:
  void BuildControls();
  QWidget* BuildCenterArea();
  void LayOut();
  void SetHints();
  void LoadControls();
  void MakePreviewSource();
  void ReadControls();
  void ShowColor();

  TDIB& output_;
  TIniFile& settings_;
  TRenderHost& window_;
  TDialogHost host_;
  TBlender blender_;
  TDIB source_;            // the reduced copy of the picture
  TColor lastChosen_ = 0;  // where the colour chooser starts: black at first
  bool applying_ = false;
  bool loaded_ = false;  // the controls hold the stored values; changes from here are the user's
  TDXPaintBox* PreviewBox = nullptr;
  TRadioGroup* Mode = nullptr;
  QSlider* HorBar = nullptr;
  QSlider* VertBar = nullptr;
  QSlider* Parametr = nullptr;
  QCheckBox* InverseBox = nullptr;
  QFrame* ColorShape = nullptr;
  QPushButton* ColorButton = nullptr;
  QPushButton* ApplyButton = nullptr;
  QPushButton* CancelButton = nullptr;
};
